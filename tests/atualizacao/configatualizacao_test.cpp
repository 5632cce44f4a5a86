// Settings of the update machinery (padroes.ini beside the executable,
// arquivo.ini over it), the check a downloaded archive must pass, and the
// central cloud database: connection attempt bounded, program check on a real
// MariaDB.
#include "apoio/bancoteste.h"
#include "apoio/gravadordialogos.h"
#include "atualizacao/atualizasistema.h"
#include "atualizacao/configatualizacao.h"
#include "plataforma/arquivoini.h"
#include "plataforma/padroes.h"
#include "apoio/servidorhttpteste.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>

namespace {

// Points the program folder at a temporary directory, where the settings readers look for
// padroes.ini and arquivo.ini. The destructor resets it, so later tests do not read a folder that
// is gone.
struct PastaDeTeste {
    QTemporaryDir dir;
    PastaDeTeste() { DefinePastaPrograma(dir.path()); }
    ~PastaDeTeste() { DefinePastaPrograma(QString()); }
    void grava(const QString& nome, const QByteArray& conteudo) const {
        QFile f(dir.filePath(nome));
        // ASSERT here returns only from grava; the test itself keeps running after the failure.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(conteudo);
    }
};

struct ListaDefinida {
    // Installs the migration list only for this scope and clears it afterwards, so no later test
    // sees a list that has gone out of scope.
    explicit ListaDefinida(const TAtualizacaoBanco* l) { DefineListaMigracoes(l); }
    ~ListaDefinida() { DefineListaMigracoes(nullptr); }
};

QByteArray sha256(const QByteArray& dados) {
    // Gives lowercase hex, which the cases then change to uppercase or pad with spaces.
    return QCryptographicHash::hash(dados, QCryptographicHash::Sha256).toHex();
}

}  // namespace

TEST(ConfigAtualizacao, SegredosVemDosPadroesEOArquivoIniSobrepoe) {
    struct Caso {
        const char* nome;
        QByteArray padroes, arquivo;
        // expected: cloud server, port, user, password, time limit; service host, port, user, password, hosts
        QString servidor;
        int porta;
        QString usuario, senha;
        int tempo;
        QString host;
        int portaServico;
        QString usuarioServico, senhaServico;
        QStringList hosts;
    };
    // In "so_padroes" the hosts " a.exemplo , ,b.exemplo" come out trimmed, with the empty entry
    // dropped. In "arquivo_ini_vence" an empty senha= in arquivo.ini still wins over padroes'
    // "sn". "tempo_grande" checks 60 → 3 s, porta=x → 3306 and an empty service port → 8084.
    // "tempo_zero" checks 0 → 1 s, and "tempo_texto" checks a word → the default 3 s.
    const Caso casos[] = {
        {"sem_arquivos", "", "", "", 3306, "", "", 3, "", 8084, "", "", {}},
        {"so_padroes",
         "[nuvem]\nservidor=nuvem.exemplo\nporta=3310\nusuario=un\nsenha=sn\ntempolimite=2\n"
         "[servicoatualizacao]\nhost=srv.exemplo\nporta=9000\nusuario=us\nsenha=ss\nhostsarquivos= a.exemplo , ,b.exemplo\n",
         "", "nuvem.exemplo", 3310, "un", "sn", 2, "srv.exemplo", 9000, "us", "ss", {"a.exemplo", "b.exemplo"}},
        {"arquivo_ini_vence",
         "[nuvem]\nservidor=nuvem.exemplo\nsenha=sn\n[servicoatualizacao]\nhost=srv.exemplo\nsenha=ss\n",
         "[nuvem]\nservidor=outra.exemplo\nsenha=\n[servicoatualizacao]\nsenha=local\n", "outra.exemplo", 3306, "",
         "", 3, "srv.exemplo", 8084, "", "local", {}},
        // the connect timeout never goes above 3 s, nor below 1 s
        {"tempo_grande", "[nuvem]\ntempolimite=60\nporta=x\n[servicoatualizacao]\nporta=\n", "", "", 3306, "", "", 3,
         "", 8084, "", "", {}},
        {"tempo_zero", "[nuvem]\ntempolimite=0\n", "", "", 3306, "", "", 1, "", 8084, "", "", {}},
        {"tempo_texto", "[nuvem]\ntempolimite=rapido\n", "", "", 3306, "", "", 3, "", 8084, "", "", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        // A new folder for each case keeps one case's files from reaching the next; an empty text
        // means no file at all.
        PastaDeTeste pasta;
        if (!c.padroes.isEmpty()) pasta.grava("padroes.ini", c.padroes);
        if (!c.arquivo.isEmpty()) pasta.grava("arquivo.ini", c.arquivo);
        const TConfigNuvem n = LeConfigNuvem();
        EXPECT_EQ(n.servidor, c.servidor);
        EXPECT_EQ(n.porta, c.porta);
        EXPECT_EQ(n.usuario, c.usuario);
        EXPECT_EQ(n.senha, c.senha);
        EXPECT_EQ(n.tempoLimiteSegundos, c.tempo);
        const TConfigServicoAtualizacao s = LeConfigServicoAtualizacao();
        EXPECT_EQ(s.host, c.host);
        EXPECT_EQ(s.porta, c.portaServico);
        EXPECT_EQ(s.usuario, c.usuarioServico);
        EXPECT_EQ(s.senha, c.senhaServico);
        EXPECT_EQ(s.hostsArquivos, c.hosts);
    }

    // The shipped defaults carry the service account; the hosts are left to
    // the installation.
    const TIniFile dist(QStringLiteral(PAVIK_DIR_FONTE "/dist/padroes.ini"));
    // Reads the shipped dist/padroes.ini itself; for the two checksums it checks only that the
    // keys exist, not their values.
    EXPECT_EQ(dist.ReadString("servicoatualizacao", "usuario", ""), "verarud");
    EXPECT_EQ(dist.ReadString("servicoatualizacao", "senha", ""), "verarud");
    EXPECT_EQ(dist.ReadString("servicoatualizacao", "porta", ""), "8084");
    EXPECT_EQ(dist.ReadString("nuvem", "porta", ""), "3306");
    EXPECT_TRUE(dist.ValueExists("servicoatualizacao", "sha256atualizador"));
    EXPECT_TRUE(dist.ValueExists("nuvem", "sha256programa"));
}

TEST(ConfigAtualizacao, ArquivoBaixadoSoPassaComSomaOuHttpsDeHostConfiavel) {
    QTemporaryDir dir;
    const QString arquivo = dir.filePath("pacote.zip");
    const QByteArray conteudo = "conteudo do pacote";
    {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
    }
    // The right checksum comes from the same bytes written to the file.
    const QString certa = QString::fromLatin1(sha256(conteudo));
    const QStringList confiaveis{"srv.exemplo", "cdn.exemplo"};
    struct Caso {
        const char* nome;
        QString url, arquivo, soma;
        bool aceito;
    };
    // A checksum decides whatever the scheme: a wrong one fails even over trusted https, and so
    // does a missing file. Without one, only https to a host equal to a trusted one passes, with
    // scheme and host compared case-insensitively. "srv.exemplo.mal" and the subdomain
    // "mal.srv.exemplo" both fail.
    const Caso casos[] = {
        {"soma_certa_http", "http://qualquer/p.zip", arquivo, certa, true},
        {"soma_maiuscula", "http://qualquer/p.zip", arquivo, certa.toUpper(), true},
        {"soma_com_brancos", "http://qualquer/p.zip", arquivo, "  " + certa + " ", true},
        {"soma_errada_mesmo_https", "https://srv.exemplo/p.zip", arquivo, QString(64, u'0'), false},
        {"soma_arquivo_ausente", "http://qualquer/p.zip", dir.filePath("nao_tem.zip"), certa, false},
        {"sem_soma_https_confiavel", "https://srv.exemplo/p.zip", arquivo, "", true},
        {"sem_soma_https_outro_confiavel", "HTTPS://CDN.exemplo/p.zip", arquivo, "", true},
        {"sem_soma_http", "http://srv.exemplo/p.zip", arquivo, "", false},
        {"sem_soma_https_desconhecido", "https://srv.exemplo.mal/p.zip", arquivo, "", false},
        {"sem_soma_https_host_parecido", "https://mal.srv.exemplo/p.zip", arquivo, "", false},
        {"sem_soma_sem_endereco", "", arquivo, "", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(ArquivoBaixadoConfiavel(c.url, c.arquivo, c.soma, confiaveis), c.aceito) << c.nome;
    // no trusted host configured (the shipped default): only a checksum passes
    EXPECT_FALSE(ArquivoBaixadoConfiavel("https://srv.exemplo/p.zip", arquivo, "", {QString()}));
}

TEST(NuvemCentral, ServidorMudoDesisteEmTresSegundos) {
    PastaDeTeste pasta;
    QTcpServer mudo;  // accepts the connection and never says a word
    ASSERT_TRUE(mudo.listen(QHostAddress::LocalHost, 0));
    // The file asks for 30 s; the check below expects the reader to cut that to 3 s.
    pasta.grava("padroes.ini", QStringLiteral("[nuvem]\nservidor=127.0.0.1\nporta=%1\nusuario=u\nsenha=segredo\n"
                                              "banco=b\ntempolimite=30\n")
                                   .arg(mudo.serverPort())
                                   .toUtf8());
    GravadorDialogos gravador;
    QElapsedTimer relogio;
    relogio.start();
    // Only this call is timed; ConnectNuvem below runs after the clock is read.
    IniciaAtualizacao(TDadosConexaoBanco{}, 0);
    const qint64 ms = relogio.elapsed();
    ASSERT_TRUE(EstadoAtualizacao().dm);
    EXPECT_EQ(EstadoAtualizacao().dm->Nuvem.tempoLimiteSegundos, 3);
    EXPECT_FALSE(EstadoAtualizacao().dm->ConnectNuvem().isOpen());
    // a 3 s limit, with room for a slow machine; without it the attempt
    // would wait for the server for good
    EXPECT_LT(ms, 7000);
    EXPECT_TRUE(gravador.pedidos().isEmpty());  // nothing shown
}

TEST(NuvemCentral, VerificacaoDoProgramaNoBancoCentral) {
    PastaDeTeste pasta;
    BancoTesteMy nuvem("nuvem_programas");
    nuvem.executa(
        "create table listaprograma (codlistaprograma bigint primary key, nomecomercial varchar(255), "
        "nomeexecutavel varchar(255), versao int, caminho varchar(255), marcador tinyint(1))");
    const EnderecoServidor my = nuvem.servidor();
    pasta.grava("padroes.ini", QStringLiteral("[nuvem]\nservidor=%1\nporta=%2\nusuario=%3\nsenha=%4\nbanco=%5\n")
                                   .arg(my.host)
                                   .arg(my.porta)
                                   .arg(my.usuario, my.senha, nuvem.nome())
                                   .toUtf8());
    // Offers the program archive over plain HTTP; the listaprograma row points at this server's
    // address.
    ServidorHttpTeste http;
    const QByteArray pacote = "PK\x05\x06" + QByteArray(18, '\0');  // an empty zip
    http.define("/arq/programa.zip", {200, pacote});

    BancoTestePg banco("nuvem_local", QString());
    banco.executa("create table configuracao (codconfiguracao serial primary key, versaobanco varchar(20));");
    TAtualizacaoBanco lista;
    // Two migrations: the first creates table t, the second has no SQL.
    lista.ListaAtualizacoes.Add().SetSQL({"create table t (a int);"});
    lista.ListaAtualizacoes.Add();
    ListaDefinida definida(&lista);
    const EnderecoServidor pg = banco.servidor();
    const TDadosConexaoBanco dados{pg.host, pg.porta, pg.usuario, pg.senha, banco.nome()};
    // The running test program's own file name; the row names it with ".exe" added.
    const QString programa = QFileInfo(CaminhoExecutavel()).fileName();

    struct Caso {
        const char* nome;
        int versaoLista;          // row of listaprograma (0: no row)
        bool naoTentarAntes;
        bool naoTentarDepois;
        int downloads;            // GETs of the program archive
    };
    const Caso casos[] = {
        // current version: a pending "do not try" is cleared, nothing fetched
        {"em_dia", 5, true, false, 0},
        {"sem_linha", 0, false, false, 0},
        // newer version while "do not try" is set: not fetched
        {"nao_tentar", 9, true, true, 0},
        // newer version: fetched over plain HTTP without a checksum, so it is
        // neither unpacked nor started; the program goes on to the migrations
        {"nao_verificado", 9, false, true, 1},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        nuvem.executa("delete from listaprograma");
        // versaoLista 0 leaves listaprograma empty.
        if (c.versaoLista > 0)
            nuvem.executa(QStringLiteral("insert into listaprograma values (1, 'Programa', '%1.exe', %2, "
                                         "'%3/arq/programa.zip', 0)")
                              .arg(programa)
                              .arg(c.versaoLista)
                              .arg(http.base()));
        // Clearing configuracao and dropping t makes every case start from before the migrations.
        banco.executa("delete from configuracao; drop table if exists t;");
        GravaNaoTentarAtualizar(c.naoTentarAntes);
        // The server keeps every request since it started, so only those after this count belong
        // to this case.
        const auto antes = http.pedidos().size();
        GravadorDialogos gravador;

        // 5 is the version the cases compare with: a row of 5 is "em_dia" and a row of 9 is newer.
        AtualizaSistema(dados, 5, false, false, false);

        ASSERT_TRUE(EstadoAtualizacao().dm);
        EXPECT_TRUE(EstadoAtualizacao().dm->ConnectNuvem().isOpen());
        EXPECT_EQ(LeNaoTentarAtualizar(), c.naoTentarDepois);
        int gets = 0;
        // Only GETs count, each being a download of the archive.
        for (qsizetype i = antes; i < http.pedidos().size(); ++i) gets += http.pedidos()[i].metodo == "GET";
        EXPECT_EQ(gets, c.downloads);
        EXPECT_EQ(banco.consulta("select versaobanco from configuracao"), "1");  // migrations still ran
        // No downloaded archive is left beside the program.
        EXPECT_FALSE(QFile::exists(pasta.dir.filePath(programa + ".zip")));
        EXPECT_TRUE(gravador.pedidos().isEmpty());
    }
    // After every case only the two settings files remain in the program folder, so nothing
    // fetched or unpacked stayed there.
    const QStringList sobra = QDir(pasta.dir.path()).entryList(QDir::Files);
    EXPECT_EQ(sobra, (QStringList{"arquivo.ini", "padroes.ini"}));
}
