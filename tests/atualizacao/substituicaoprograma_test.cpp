// The roads of the update entry that rewrite or replace the running program,
// in a temporary program folder on real databases: the executable store
// (SincronizaExecutavel), the offline migration run, and a checked archive
// from the program check unpacked and started. The "program" is a shell
// script named like the test executable, so nothing touches the real one.
#include "apoio/bancoteste.h"
#include "apoio/gravadordialogos.h"
#include "atualizacao/atualizasistema.h"
#include "atualizacao/versaoinfo.h"
#include "apoio/espera.h"
#include "plataforma/arquivoini.h"
#include "plataforma/padroes.h"
#include "apoio/criazip.h"
#include "apoio/servidorhttpteste.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>


namespace {

const QDateTime DataArquivo(QDate(2024, 1, 1), QTime(10, 0, 0));

QByteArray Programa(const char* marca) {
    return QByteArray("#!/bin/sh\necho ") + marca + " > iniciado\nexit 0\n";
}

QByteArray LeArquivo(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Swallows and counts the application's end requests (a queued quit), which
// would otherwise end every later event loop of the test process.
class PedidosDeFim : public QObject {
public:
    PedidosDeFim() { QCoreApplication::instance()->installEventFilter(this); }
    ~PedidosDeFim() override { QCoreApplication::instance()->removeEventFilter(this); }
    int quantos = 0;

protected:
    bool eventFilter(QObject* alvo, QEvent* e) override {
        if (alvo == QCoreApplication::instance() && e->type() == QEvent::MetaCall) {
            ++quantos;
            return true;
        }
        return false;
    }
};

// The program folder: the running "program" (a script that leaves a mark
// when started), arquivo.ini and padroes.ini, on a database with the
// executable store.
class SubstituicaoPrograma : public ::testing::Test {
protected:
    void SetUp() override {
        DefinePastaPrograma(dir.path());
        nome = QFileInfo(CaminhoExecutavel()).fileName();
        programa = dir.filePath(nome);
        CriaArquivo(programa, Programa("antigo"), DataArquivo);
        banco = std::make_unique<BancoTestePg>("substituicao", QString());
        banco->executa(
            "create table configuracao (codconfiguracao serial primary key, versaobanco varchar(20));"
            "create table executavel (codexecutavel serial primary key, nome varchar(50), data timestamp, "
            "pausar boolean default false, exe bytea);");
        const EnderecoServidor s = banco->servidor();
        dados = {s.host, s.porta, s.usuario, s.senha, banco->nome()};
    }
    void TearDown() override {
        Espera([] { return false; }, 20);
        DefinePastaPrograma(QString());
    }

    static void CriaArquivo(const QString& caminho, const QByteArray& conteudo, const QDateTime& data) {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(conteudo);
        f.flush();
        ASSERT_TRUE(f.setFileTime(data, QFileDevice::FileModificationTime));
        f.close();
        QFile::setPermissions(caminho, QFile::permissions(caminho) | QFileDevice::ExeOwner);
    }
    void GravaLinha(const QString& nomeLinha, const QString& data, bool pausar, const QByteArray& exe) {
        banco->executa(QStringLiteral("insert into executavel (nome, data, pausar, exe) values ('%1', '%2', %3, "
                                      "decode('%4', 'hex'));")
                           .arg(nomeLinha, data, pausar ? "true" : "false", QString::fromLatin1(exe.toHex())));
    }
    QString Linha(const QString& nomeLinha) const {
        return banco->consulta(QStringLiteral("select to_char(data, 'YYYY-MM-DD HH24:MI:SS') || '|' || "
                                              "encode(exe, 'hex') from executavel where nome = '%1'")
                                   .arg(nomeLinha));
    }
    QStringList Arquivos() const { return QDir(dir.path()).entryList(QDir::Files, QDir::Name); }
    // The mark the started program leaves ("" when nothing was started).
    QString Iniciado(int ms) const {
        // The script creates the file before it writes its mark in it.
        Espera([&] { return !LeArquivo(dir.filePath("iniciado")).trimmed().isEmpty(); }, ms);
        return QString::fromLatin1(LeArquivo(dir.filePath("iniciado"))).trimmed();
    }

    QTemporaryDir dir;
    QString nome;
    QString programa;
    std::unique_ptr<BancoTestePg> banco;
    TDadosConexaoBanco dados;
};

}  // namespace

// A stored row newer than the file replaces the running program: the file is
// kept under its date, the stored bytes take its place with its permissions,
// the new program is started and the caller is told to end.
TEST_F(SubstituicaoPrograma, LinhaMaisNovaSubstituiEReiniciaOPrograma) {
    GravaLinha(nome, "2025-03-04 05:06:07", false, Programa("novo"));
    GravadorDialogos dialogos;
    IniciaAtualizacao(dados, 0);
    EXPECT_FALSE(SincronizaExecutavel());
    // the row's date, then the file's
    EXPECT_EQ(dialogos.textos(), (QStringList{"04/03/2025 05:06:07", "01/01/2024 10:00:00"}));
    EXPECT_EQ(LeArquivo(programa), Programa("novo"));
    EXPECT_EQ(LeArquivo(programa + "_01-01-2024_10-00-00"), Programa("antigo"));
    EXPECT_TRUE(QFileInfo(programa).isExecutable());
    EXPECT_EQ(Iniciado(5000), "novo");
    EXPECT_EQ(Linha(nome), "2025-03-04 05:06:07|" + QString::fromLatin1(Programa("novo").toHex()));
}

// A file newer than its row, or without a row, is stored; a paused row stops
// everything. The program is never replaced or started on these roads, and a
// newer PavikPDV beside it is stored under its own name.
TEST_F(SubstituicaoPrograma, ArquivoMaisNovoSemLinhaOuPausadoNaoSubstitui) {
    const QString armazenado = "2024-01-01 10:00:00|" + QString::fromLatin1(Programa("antigo").toHex());
    struct Caso {
        const char* nome;
        const char* dataLinha;  // nullptr: no row
        bool pausar;
        int mensagens;
        QString linhaDepois;
    } casos[] = {
        {"arquivo_mais_novo", "2023-05-05 00:00:00", false, 2, armazenado},
        {"sem_linha", nullptr, false, 0, armazenado},
        // paused: nothing compared, nothing stored, even with a newer row
        {"pausado", "2025-01-01 00:00:00", true, 0,
         "2025-01-01 00:00:00|" + QString::fromLatin1(Programa("novo").toHex())},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        banco->executa("delete from executavel;");
        QFile::remove(dir.filePath("PavikPDV"));
        if (c.dataLinha)
            GravaLinha(nome, c.dataLinha, c.pausar, c.pausar ? Programa("novo") : QByteArray("velho"));
        CriaArquivo(dir.filePath("PavikPDV"), "pdv", QDateTime(QDate(2024, 2, 2), QTime(2, 2, 2)));
        GravadorDialogos dialogos;
        IniciaAtualizacao(dados, 0);

        EXPECT_TRUE(SincronizaExecutavel());

        EXPECT_EQ(dialogos.pedidos().size(), c.mensagens);
        EXPECT_EQ(Linha(nome), c.linhaDepois);
        EXPECT_EQ(Linha("PavikPDV"), c.pausar ? QString() : "2024-02-02 02:02:02|" + QString::fromLatin1(QByteArray("pdv").toHex()));
        EXPECT_EQ(LeArquivo(programa), Programa("antigo"));
        EXPECT_EQ(Arquivos(), (QStringList{"PavikPDV", nome}));
        EXPECT_EQ(Iniciado(300), "");
    }
}

// The entry with the executable store on: the migrations run on the company
// database and, with [PDVOFFLINE] OPERAOFFLINE=SIM, once more on the local
// (offline) database from the version arquivo.ini records, which each applied
// version then advances. The offline run needs a company server other than
// the local one. A replaced program runs no migration and ends the caller.
TEST_F(SubstituicaoPrograma, VarianteOfflineMigraOBancoLocalPelaVersaoDoArquivoIni) {
    TAtualizacaoBanco lista;
    lista.ListaAtualizacoes.Add().SetSQL({"create table registro (origem text, n serial);"});
    lista.ListaAtualizacoes.Add().SetSQL({"insert into registro (origem) values ('v1');"});
    lista.ListaAtualizacoes.Add().SetSQL({"insert into registro (origem) values ('v2');"});
    DefineListaMigracoes(&lista);
    struct Caso {
        const char* nome;
        const char* servidor;
        const char* operaOffline;
        bool linhaMaisNova;
        QString registros;     // rows the migrations inserted, in order
        QString versaoIni;     // [PDVOFFLINE] VERSAOBANCO afterwards
        int pedidosDeFim;
    } casos[] = {
        {"offline", "localhost", "SIM", false, "v1,v2,v1,v2", "2", 0},
        {"sem_offline", "localhost", "NAO", false, "v1,v2", "0", 0},
        {"servidor_local", "127.0.0.1", "SIM", false, "v1,v2", "0", 0},
        {"programa_substituido", "localhost", "SIM", true, "", "0", 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        banco->executa("delete from configuracao; delete from executavel; drop table if exists registro;");
        QFile::remove(dir.filePath("iniciado"));
        CriaArquivo(programa, Programa("antigo"), DataArquivo);
        if (c.linhaMaisNova) GravaLinha(nome, "2025-01-01 00:00:00", false, Programa("novo"));
        TIniFile ini(CaminhoArquivoIni());
        ini.WriteString("PDVOFFLINE", "OPERAOFFLINE", c.operaOffline);
        ini.WriteString("PDVOFFLINE", "VERSAOBANCO", "0");
        TDadosConexaoBanco d = dados;
        d.servidor = c.servidor;
        GravadorDialogos dialogos;
        PedidosDeFim fim;

        AtualizaSistema(d, 0, true, false, true);
        Espera([] { return false; }, 50);

        const bool semTabela = banco->consulta("select to_regclass('registro') is null") == "t";
        EXPECT_EQ(semTabela ? QString() : banco->consulta("select string_agg(origem, ',' order by n) from registro"),
                  c.registros);
        EXPECT_EQ(TIniFile(CaminhoArquivoIni()).ReadString("PDVOFFLINE", "VERSAOBANCO", ""), c.versaoIni);
        EXPECT_EQ(fim.quantos, c.pedidosDeFim);
        EXPECT_EQ(Iniciado(c.linhaMaisNova ? 5000 : 100), c.linhaMaisNova ? "novo" : "");
    }
    DefineListaMigracoes(nullptr);
}

// The program check finds a newer version in the central list: the archive is
// fetched, unpacked over the program only when its SHA-256 is the configured
// one, the new program started and the caller told to end (no migrations).
// A wrong checksum leaves the program in place, marks "do not try again" and
// goes on to the migrations.
TEST_F(SubstituicaoPrograma, ArquivoConferidoEDescompactadoEIniciado) {
    BancoTesteMy nuvem("nuvem_substituicao");
    nuvem.executa(
        "create table listaprograma (codlistaprograma bigint primary key, nomecomercial varchar(255), "
        "nomeexecutavel varchar(255), versao int, caminho varchar(255), marcador tinyint(1))");
    ServidorHttpTeste http;
    const QByteArray novo = Programa("novo") + MontaBlocoVersao({{"ProductName", "Programa"}, {"FileVersion", "9.0"}});
    const QByteArray pacote = MontaZipTeste({{nome.toUtf8(), novo, 0}, {"leiame.txt", "versao 9", 0}});
    http.define("/arq/programa.zip", {200, pacote});
    nuvem.executa(QStringLiteral("insert into listaprograma values (1, 'Programa', '%1.exe', 9, '%2/arq/programa.zip', 0)")
                      .arg(nome, http.base()));
    TAtualizacaoBanco lista;
    lista.ListaAtualizacoes.Add().SetSQL({"create table t (a int);"});
    DefineListaMigracoes(&lista);
    const EnderecoServidor my = nuvem.servidor();
    const QString somaCerta = QString::fromLatin1(QCryptographicHash::hash(pacote, QCryptographicHash::Sha256).toHex());

    struct Caso {
        const char* nome;
        QString soma;
        bool substitui;
    } casos[] = {{"soma_diferente", QString(64, u'0'), false}, {"soma_certa", somaCerta, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        QFile padroes(dir.filePath("padroes.ini"));
        ASSERT_TRUE(padroes.open(QIODevice::WriteOnly | QIODevice::Truncate));
        padroes.write(QStringLiteral("[nuvem]\nservidor=%1\nporta=%2\nusuario=%3\nsenha=%4\nbanco=%5\nsha256programa=%6\n")
                          .arg(my.host)
                          .arg(my.porta)
                          .arg(my.usuario, my.senha, nuvem.nome(), c.soma)
                          .toUtf8());
        padroes.close();
        GravaNaoTentarAtualizar(false);
        banco->executa("delete from configuracao;");
        GravadorDialogos dialogos;
        PedidosDeFim fim;

        AtualizaSistema(dados, 5, false, false, false);
        Espera([] { return false; }, 50);

        EXPECT_FALSE(QFile::exists(dir.filePath(nome + ".zip")));
        EXPECT_TRUE(dialogos.pedidos().isEmpty()) << dialogos.textos().join(" | ").toStdString();
        if (c.substitui) {
            EXPECT_EQ(LeArquivo(programa), novo);
            EXPECT_TRUE(QFileInfo(programa).isExecutable());
            EXPECT_EQ(LeArquivo(programa + "_5"), Programa("antigo"));
            EXPECT_EQ(LeArquivo(dir.filePath("leiame.txt")), "versao 9");
            EXPECT_EQ(Iniciado(5000), "novo");
            EXPECT_EQ(fim.quantos, 1);
            EXPECT_FALSE(LeNaoTentarAtualizar());
            EXPECT_EQ(banco->consulta("select count(*) from configuracao"), "0");  // no migrations
        } else {
            EXPECT_EQ(LeArquivo(programa), Programa("antigo"));
            EXPECT_FALSE(QFile::exists(programa + "_5"));
            EXPECT_EQ(Iniciado(300), "");
            EXPECT_EQ(fim.quantos, 0);
            EXPECT_TRUE(LeNaoTentarAtualizar());
            EXPECT_EQ(banco->consulta("select versaobanco from configuracao"), "0");
        }
    }
    DefineListaMigracoes(nullptr);
}
