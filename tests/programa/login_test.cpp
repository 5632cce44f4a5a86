// The login window in the test process: arquivo.ini reading, the company
// list on a real server, and the credential check.
#include "TerminoPorSinal.h"
#include "ULogin.h"
#include "atualizacao/atualizasistema.h"
#include "atualizacao/listamigracoes.h"
#include "apoio/bancoteste.h"
#include "apoio/espera.h"
#include "apoio/proxypausavel.h"
#include "dados/UDM1.h"
#include "dados/dbDMConexao.h"
#include "dados/dbDMListasBancos.h"
#include "gravadordialogos.h"
#include "roteiromodal.h"
#include "componentes/dbeditc.h"
#include "componentes/dblookupcomboboxc.h"
#include "plataforma/padroes.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>
#include <QTemporaryDir>
#include <QStringEncoder>
#include <QTextStream>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <functional>
#include <unistd.h>

namespace {

class PastaComIni {
public:
    explicit PastaComIni(const QString& conteudo) {
        QFile f(pasta.path() + "/arquivo.ini");
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream(&f) << conteudo;
        f.close();
        QFile p(pasta.path() + "/padroes.ini");
        EXPECT_TRUE(p.open(QIODevice::WriteOnly | QIODevice::Text));
        QTextStream(&p) << "[dadosbanco]\nsenha=senha_do_arquivo_padrao\n";
        p.close();
        DefinePastaPrograma(pasta.path());
    }
    ~PastaComIni() { DefinePastaPrograma(QString()); }
    QTemporaryDir pasta;
};

QString IniServidor(const EnderecoServidor& s, const QString& nome, const QString& senha = QString()) {
    return QStringLiteral("[bd]\nhost=%1\nnome=%2\n[dadosbanco]\nlogin=%3\nsenha=%4\nporta=%5\n")
        .arg(s.host, nome, s.usuario, senha.isEmpty() ? s.senha : senha)
        .arg(s.porta);
}

struct Modulos {
    Modulos() {
        DM1 = new TDM1;
        DMListaBancos = new TDMListaBancos;
        DMConexao = new TDMConexao;
    }
    ~Modulos() {
        delete DMListaBancos;
        delete DMConexao;
        delete DM1;
    }
};

QStringList ItensDe(QComboBox* c) {
    QStringList l;
    for (int i = 0; i < c->count(); ++i) l << c->itemData(i).toString() + "=" + c->itemText(i);
    return l;
}

TEST(ConfiguracaoBanco, PadroesEPortaInvalida) {
    {
        PastaComIni pasta{QString()};
        QFile::remove(pasta.pasta.path() + "/arquivo.ini");
        const ConfiguracaoBanco c = LeConfiguracaoBanco();
        EXPECT_EQ(c.host, "127.0.0.1");
        EXPECT_EQ(c.nome, "pavik");
        EXPECT_EQ(c.login, "postgres");
        EXPECT_EQ(c.senha, "senha_do_arquivo_padrao");
        EXPECT_EQ(c.porta, 5432);
    }
    for (const char* porta : {"abc", "", "54 32", "5432.5"}) {
        PastaComIni pasta(QStringLiteral("[dadosbanco]\nporta=%1\nsenha=outra\n").arg(porta));
        EXPECT_EQ(LeConfiguracaoBanco().porta, 5432) << porta;
        EXPECT_EQ(LeConfiguracaoBanco().senha, "outra");
    }
    PastaComIni pasta("[DadosBanco]\nPORTA=6543\n");
    EXPECT_EQ(LeConfiguracaoBanco().porta, 6543);
}

// An arquivo.ini that is not text (a picture another program left in its
// place, with NUL bytes) beside the program: the shown login says the file
// cannot be read and where it is, writes so in the error log, and ends as
// when the server cannot be reached, without a word of the defaults'
// server; the file stays byte for byte as it was.
TEST(ConfiguracaoBanco, ArquivoQueNaoETextoEDitoEFicaComoEstava) {
    PastaComIni pasta{QString()};
    const QString caminho = pasta.pasta.path() + "/arquivo.ini";
    const char binario[] = "\x89PNG\r\n\x1A\n\0\0\0\rIHDR\0\0\x01\0[bd]\nhost=10.0.0.9\n";
    const QByteArray bytes(binario, sizeof binario - 1);
    {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }
    const QDateTime antes = QFileInfo(caminho).lastModified();
    const QString mensagem =
        QStringLiteral("O arquivo de configuração %1 não pode ser lido: o arquivo não é de texto.").arg(CaminhoArquivoIni());
    Modulos m;
    GravadorDialogos dialogos;
    {
        TFLogin login;
        login.show();
        ASSERT_TRUE(Espera([&] { return login.TerminarAplicacao(); }, 30000)) << dialogos.textos().join(" | ").toStdString();
        EXPECT_EQ(login.result(), QDialog::Rejected);
        EXPECT_FALSE(login.isVisible());
    }
    EXPECT_EQ(dialogos.textos(), (QStringList{mensagem, "Não foi possivel Conectar ao Banco de Dados."}));
    EXPECT_EQ(dialogos.pedidos().value(0).tipo, 2);
    EXPECT_FALSE(dialogos.textos().join(" ").contains("127.0.0.1"));
    EXPECT_FALSE(DMConexao->DBPostgres->Connected());
    QString log;
    for (const QFileInfo& f : QDir(pasta.pasta.path()).entryInfoList({"*.log"}, QDir::Files)) {
        QFile arq(f.filePath());
        if (arq.open(QIODevice::ReadOnly)) log += QString::fromUtf8(arq.readAll());
    }
    EXPECT_EQ(log.count(mensagem), 1) << log.toStdString();
    EXPECT_TRUE(log.contains("ConexaoBanco")) << log.toStdString();
    EXPECT_TRUE(log.contains("CarregaListaEmpresas")) << log.toStdString();
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
    EXPECT_EQ(QFileInfo(caminho).lastModified(), antes);
}

TEST(ListaEmpresas, TextoDaConsulta) {
    EXPECT_EQ(ParteListaEmpresas("O'REILLY", "pavik"),
              " select cast('O''REILLY' as varchar(100)) as empresa,cast('pavik' as varchar(100)) as banco");
    EXPECT_EQ(FiltroListaBancos(),
              "database_name not in ('postgres','template0','template1')and database_name <> ''");
}

class ListaEmpresasNoServidor : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // LATIN1: a user or password with a character it cannot hold is tried
        // where the server would refuse it.
        comEmitente = new BancoTestePg("login_emit", "base.sql", CodificacaoTeste::Latin1);
        comEmitente->executa(
            "INSERT INTO cidade (nomecidade, uf) VALUES ('X', 'PR');"
            "INSERT INTO regimetributario (nomeregime) VALUES ('R');"
            "INSERT INTO emitente (codcidade, codregime, razaosocial) VALUES (1, 1, 'BAR D''OESTE LTDA');"
            "INSERT INTO vcrtemitente (codemitente) VALUES (1);"
            "INSERT INTO funcionario (nome, usuario, senha) VALUES ('ANA', 'ana', 's3nha');");
        semEmitente = new BancoTestePg("login_sem");
        recusa = new BancoTestePg("zz_recusa");  // sorts last: the list is read after a refusal
        recusa->executa("SELECT 1;");
        semTabela = new BancoTestePg("login_vazio", QString());
        BancoTestePg::executaNoServidor(
            QStringLiteral("ALTER DATABASE \"%1\" ALLOW_CONNECTIONS false").arg(recusa->nome()));
    }
    static void TearDownTestSuite() {
        delete comEmitente;
        delete semEmitente;
        delete recusa;
        delete semTabela;
    }
    static BancoTestePg* comEmitente;
    static BancoTestePg* semEmitente;
    static BancoTestePg* recusa;
    static BancoTestePg* semTabela;
};
BancoTestePg* ListaEmpresasNoServidor::comEmitente = nullptr;
BancoTestePg* ListaEmpresasNoServidor::semEmitente = nullptr;
BancoTestePg* ListaEmpresasNoServidor::recusa = nullptr;
BancoTestePg* ListaEmpresasNoServidor::semTabela = nullptr;

TEST_F(ListaEmpresasNoServidor, ListaSoOsBancosQueRespondemEPreSeleciona) {
    PastaComIni pasta(IniServidor(comEmitente->servidor(), semEmitente->nome()));
    Modulos m;
    GravadorDialogos dialogos;
    TFLogin login;
    login.CarregaListaEmpresas();
    ASSERT_FALSE(login.TerminarAplicacao()) << dialogos.textos().join(" | ").toStdString();
    const QStringList itens = ItensDe(login.DBLookupComboBox1);
    EXPECT_TRUE(itens.contains(comEmitente->nome() + "=BAR D'OESTE LTDA")) << itens.join(", ").toStdString();
    EXPECT_TRUE(itens.contains(semEmitente->nome() + "=CADASTRAR EMITENTE"));
    for (const QString& i : itens) {
        EXPECT_FALSE(i.startsWith(recusa->nome() + "="));
        EXPECT_FALSE(i.startsWith(semTabela->nome() + "="));
        EXPECT_FALSE(i.startsWith("postgres=") || i.startsWith("template"));
    }
    EXPECT_EQ(login.DBLookupComboBox1->currentText(), "CADASTRAR EMITENTE");
    EXPECT_TRUE(dialogos.pedidos().isEmpty());
}

TEST_F(ListaEmpresasNoServidor, BancoPreSelecionadoAusenteDeixaAEscolhaVazia) {
    PastaComIni pasta(IniServidor(comEmitente->servidor(), "nao_existe"));
    Modulos m;
    GravadorDialogos dialogos;
    TFLogin login;
    login.CarregaListaEmpresas();
    EXPECT_EQ(login.DBLookupComboBox1->currentIndex(), -1);
    EXPECT_TRUE(login.DBLookupComboBox1->currentText().isEmpty());
}

// A server that refuses the login, and one that is not running: the first
// of the two alerts names the server and what failed (never the password),
// the second is the login's own fixed text, the same whatever failed.
TEST_F(ListaEmpresasNoServidor, ServidorRecusandoMostraOsDoisAlertasETermina) {
    EnderecoServidor parado = comEmitente->servidor();
    {
        QTcpServer livre;  // a port nothing listens on once it is closed
        ASSERT_TRUE(livre.listen(QHostAddress::LocalHost));
        parado.porta = livre.serverPort();
    }
    const struct {
        EnderecoServidor servidor;
        QString senha;
    } casos[] = {{comEmitente->servidor(), "senha_errada"}, {parado, QString()}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.servidor.porta);
        PastaComIni pasta(IniServidor(c.servidor, "pavik", c.senha));
        Modulos m;
        GravadorDialogos dialogos;
        TFLogin login;
        login.CarregaListaEmpresas();
        EXPECT_TRUE(login.TerminarAplicacao());
        ASSERT_EQ(dialogos.pedidos().size(), 2);
        const QString primeiro = dialogos.pedidos()[0].texto;
        const QString servidor = QStringLiteral("Servidor %1:%2: ").arg(c.servidor.host).arg(c.servidor.porta);
        EXPECT_TRUE(primeiro.startsWith(servidor)) << primeiro.toStdString();
        EXPECT_GT(primeiro.size(), servidor.size() + 5) << primeiro.toStdString();  // the cause
        EXPECT_FALSE(primeiro.contains("senha_errada")) << primeiro.toStdString();
        EXPECT_FALSE(primeiro.contains(c.servidor.senha)) << primeiro.toStdString();
        EXPECT_EQ(dialogos.pedidos()[0].tipo, 2);
        EXPECT_EQ(dialogos.pedidos()[1].texto, "Não foi possivel Conectar ao Banco de Dados.");
        EXPECT_EQ(dialogos.pedidos()[1].tipo, 2);
    }
}

// A port written as -1 is a whole number, so it is the port: the connection
// fails with the two alerts, even where the library would find a server on
// its default port (PGPORT points at the test server here).
TEST_F(ListaEmpresasNoServidor, PortaMenosUmEAPortaComoEscritaEFalha) {
    const EnderecoServidor s = comEmitente->servidor();
    const QByteArray pgportAntes = qgetenv("PGPORT");
    qputenv("PGPORT", QByteArray::number(s.porta));
    PastaComIni pasta(QStringLiteral("[bd]\nhost=%1\nnome=%2\n[dadosbanco]\nlogin=%3\nsenha=%4\nporta=-1\n")
                          .arg(s.host, comEmitente->nome(), s.usuario, s.senha));
    EXPECT_EQ(LeConfiguracaoBanco().porta, -1);
    Modulos m;
    GravadorDialogos dialogos;
    TFLogin login;
    login.CarregaListaEmpresas();
    if (pgportAntes.isNull())
        qunsetenv("PGPORT");
    else
        qputenv("PGPORT", pgportAntes);
    EXPECT_TRUE(login.TerminarAplicacao());
    ASSERT_EQ(dialogos.pedidos().size(), 2) << dialogos.textos().join(" | ").toStdString();
    EXPECT_TRUE(dialogos.pedidos()[0].texto.startsWith(QStringLiteral("Servidor %1:-1: ").arg(s.host)))
        << dialogos.pedidos()[0].texto.toStdString();
    EXPECT_EQ(dialogos.pedidos()[1].texto, "Não foi possivel Conectar ao Banco de Dados.");
    EXPECT_FALSE(DMConexao->DBPostgres->Connected());
}

TEST_F(ListaEmpresasNoServidor, ConfereUsuarioESenha) {
    PastaComIni pasta(IniServidor(comEmitente->servidor(), comEmitente->nome()));
    Modulos m;
    GravadorDialogos dialogos;
    TFLogin login;
    login.CarregaListaEmpresas();
    ASSERT_EQ(login.DBLookupComboBox1->currentData().toString(), comEmitente->nome());

    // (a character no LATIN1 or WIN1252 database holds is as wrong as any)
    for (const QString& errada : {QStringLiteral("' or '1'='1"), QStringLiteral("s3nh\u0101\u1680")}) {
        SCOPED_TRACE(errada.toStdString());
        login.EdtUsuario->setText("ana");
        login.EdtSenha->setText(errada);
        dialogos.limpa();
        login.BtnConfirmarClick();
        EXPECT_EQ(dialogos.textos(), QStringList{"Senha ou Usuário incorreto, por favor tente novamente."});
        EXPECT_TRUE(login.EdtUsuario->text().isEmpty());
        EXPECT_TRUE(login.EdtSenha->text().isEmpty());
        EXPECT_NE(login.result(), QDialog::Accepted);
    }

    login.EdtUsuario->setText("ana");
    login.EdtSenha->setText("s3nha");
    login.BtnConfirmarClick();
    EXPECT_EQ(login.result(), QDialog::Accepted);
    EXPECT_EQ(DMConexao->DBPostgres->Database(), comEmitente->nome());
    EXPECT_EQ(DMConexao->QFuncionarioLogado->FieldByName("nomefuncionario").AsString(), "ANA");
    EXPECT_FALSE(DMListaBancos->DBLogin->Connected());
    EXPECT_EQ(DMConexao->TabEmitente->FieldByName("razaosocial").AsString(), "BAR D'OESTE LTDA");
}

// An arquivo.ini a Windows editor saved in its code page (Windows-1252), in
// UTF-8 with a byte-order mark, or as "Unicode" (UTF-16 with its mark, either
// byte order), with an accented user name and password: the automatic login
// fills them in as written and enters.
TEST_F(ListaEmpresasNoServidor, LoginAutomaticoComArquivoDoWindows) {
    comEmitente->executa("INSERT INTO funcionario (nome, usuario, senha) VALUES ('JOÃO', 'joão', 'pão1');");
    const EnderecoServidor s = comEmitente->servidor();
    const QString texto = QStringLiteral("[bd]\r\nhost=%1\r\nnome=%2\r\nusuario=joão\r\nsenha=pão1\r\n"
                                         "[dadosbanco]\r\nlogin=%3\r\nsenha=%4\r\nporta=%5\r\n")
                              .arg(s.host, comEmitente->nome(), s.usuario, s.senha)
                              .arg(s.porta);
    const struct {
        const char* nome;
        QByteArray marca;
        const char* codificacao;
    } casos[] = {
        {"windows-1252", "", "windows-1252"},
        {"utf-8 BOM", "\xEF\xBB\xBF", "UTF-8"},
        {"utf-16 LE", "\xFF\xFE", "UTF-16LE"},
        {"utf-16 BE", "\xFE\xFF", "UTF-16BE"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        PastaComIni pasta{QString()};
        {
            QStringEncoder codifica(c.codificacao);
            ASSERT_TRUE(codifica.isValid());
            QFile f(pasta.pasta.path() + "/arquivo.ini");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(c.marca + QByteArray(codifica(texto)));
        }
        Modulos m;
        GravadorDialogos dialogos;
        TFLogin login;
        login.FormShow();
        ASSERT_FALSE(login.TerminarAplicacao()) << dialogos.textos().join(" | ").toStdString();
        EXPECT_EQ(login.usuarioini, QStringLiteral("joão"));
        // The automatic login confirms once its timer fires.
        ASSERT_TRUE(
            Espera([&] { return login.result() == QDialog::Accepted || !dialogos.textos().isEmpty(); }, 30000));
        EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join(" | ").toStdString();
        EXPECT_EQ(login.result(), QDialog::Accepted);
        EXPECT_EQ(DMConexao->QFuncionarioLogado->FieldByName("nomefuncionario").AsString(), QStringLiteral("JOÃO"));
    }
    comEmitente->executa("DELETE FROM funcionario WHERE usuario = 'joão';");
}

// A LATIN1 database an earlier version migrated lacks remove_acento (its
// script failed there and its position never runs again): the login creates
// it with this version's script and writes so in the error log, once; the
// next login finds it and writes nothing.
TEST_F(ListaEmpresasNoServidor, RemoveAcentoQueFaltaECriadoNoLogin) {
    BancoTestePg banco("login_acento", "base_migrada.sql", CodificacaoTeste::Latin1);
    banco.executa(
        "DROP FUNCTION remove_acento(text);"
        "INSERT INTO cidade (nomecidade, uf) VALUES ('X', 'PR');"
        "INSERT INTO regimetributario (nomeregime) VALUES ('R');"
        "INSERT INTO emitente (codcidade, codregime, razaosocial) VALUES (1, 1, 'BAR');"
        "INSERT INTO vcrtemitente (codemitente) VALUES (1);"
        "INSERT INTO funcionario (nome, usuario, senha) VALUES ('ANA', 'ana', 's3nha');");
    PastaComIni pasta(IniServidor(banco.servidor(), banco.nome()));
    GravadorDialogos dialogos;
    const auto log = [&] {
        QString todo;
        for (const QFileInfo& f : QDir(pasta.pasta.path()).entryInfoList({"*.log"}, QDir::Files)) {
            QFile arq(f.filePath());
            if (arq.open(QIODevice::ReadOnly)) todo += QString::fromUtf8(arq.readAll());
        }
        return todo;
    };
    const QString aviso = QStringLiteral("A função remove_acento não existia no banco %1 (versão do esquema além da "
                                         "posição 5): foi criada com o script desta versão.")
                              .arg(banco.nome());
    for (int entrada = 0; entrada < 2; ++entrada) {
        SCOPED_TRACE(entrada);
        Modulos m;
        TFLogin login;
        login.CarregaListaEmpresas();
        ASSERT_EQ(login.DBLookupComboBox1->currentData().toString(), banco.nome());
        login.EdtUsuario->setText("ana");
        login.EdtSenha->setText("s3nha");
        login.BtnConfirmarClick();
        EXPECT_EQ(login.result(), QDialog::Accepted);
        EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join(" | ").toStdString();
        EXPECT_EQ(banco.consulta("select remove_acento('SÃO João')"), "SAO Joao");
        EXPECT_EQ(log().count(aviso), 1) << log().toStdString();
    }
}

// The function missing and the server refusing to create it: the login
// goes on, and the error log says it could not be created (never that it
// was), with the server's reason.
TEST_F(ListaEmpresasNoServidor, RemoveAcentoQueNaoPodeSerCriadoFicaNoLog) {
    BancoTestePg banco("login_acento_recusa", "base_migrada.sql", CodificacaoTeste::Latin1);
    banco.executa(
        "DROP FUNCTION remove_acento(text);"
        "INSERT INTO cidade (nomecidade, uf) VALUES ('X', 'PR');"
        "INSERT INTO regimetributario (nomeregime) VALUES ('R');"
        "INSERT INTO emitente (codcidade, codregime, razaosocial) VALUES (1, 1, 'BAR');"
        "INSERT INTO vcrtemitente (codemitente) VALUES (1);"
        "INSERT INTO funcionario (nome, usuario, senha) VALUES ('ANA', 'ana', 's3nha');"
        "CREATE FUNCTION recusa_funcao() RETURNS event_trigger LANGUAGE plpgsql AS "
        "$$ BEGIN RAISE EXCEPTION 'funções não podem ser criadas aqui'; END $$;"
        "CREATE EVENT TRIGGER recusa_funcao ON ddl_command_start WHEN TAG IN ('CREATE FUNCTION') "
        "EXECUTE FUNCTION recusa_funcao();");
    PastaComIni pasta(IniServidor(banco.servidor(), banco.nome()));
    GravadorDialogos dialogos;
    Modulos m;
    TFLogin login;
    login.CarregaListaEmpresas();
    ASSERT_EQ(login.DBLookupComboBox1->currentData().toString(), banco.nome());
    login.EdtUsuario->setText("ana");
    login.EdtSenha->setText("s3nha");
    login.BtnConfirmarClick();
    EXPECT_EQ(login.result(), QDialog::Accepted);
    EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join(" | ").toStdString();
    EXPECT_EQ(banco.consulta("select to_regprocedure('remove_acento(text)') is not null"), "f");
    QString log;
    for (const QFileInfo& f : QDir(pasta.pasta.path()).entryInfoList({"*.log"}, QDir::Files)) {
        QFile arq(f.filePath());
        if (arq.open(QIODevice::ReadOnly)) log += QString::fromUtf8(arq.readAll());
    }
    EXPECT_FALSE(log.contains("foi criada")) << log.toStdString();
    const QString aviso =
        QStringLiteral("A função remove_acento não existe no banco %1 e não pôde ser criada: ").arg(banco.nome());
    ASSERT_EQ(log.count(aviso), 1) << log.toStdString();
    EXPECT_TRUE(log.mid(log.indexOf(aviso)).contains("funções não podem ser criadas aqui")) << log.toStdString();
    banco.executa("DROP EVENT TRIGGER recusa_funcao;");
}

// A company database without an issuing company: the login opens the
// issuing-company form; what is confirmed there is found at the next login,
// which opens no form.
TEST_F(ListaEmpresasNoServidor, SemEmitenteAbreOFormularioEAProximaEntradaOEncontra) {
    BancoTestePg novo("login_novo");
    novo.executa(
        "INSERT INTO cidade (nomecidade, uf) VALUES ('MARINGA', 'PR');"
        "INSERT INTO regimetributario (nomeregime) VALUES ('SIMPLES');"
        "INSERT INTO funcionario (nome, usuario, senha) VALUES ('ANA', 'ana', 's3nha');");
    PastaComIni pasta(IniServidor(novo.servidor(), novo.nome()));
    GravadorDialogos dialogos;
    auto entra = [&](const QString& empresa) {
        Modulos m;
        TFLogin login;
        login.CarregaListaEmpresas();
        EXPECT_EQ(login.DBLookupComboBox1->currentText(), empresa);
        login.EdtUsuario->setText("ana");
        login.EdtSenha->setText("s3nha");
        login.BtnConfirmarClick();
        EXPECT_EQ(login.result(), QDialog::Accepted);
        return DMConexao->TabEmitente->RecordCount();
    };
    {
        RoteiroModal roteiro;
        roteiro.espera("FEmitente", [](QDialog* f) {
            const char* valores[] = {"BAR NOVO LTDA", "BAR NOVO", "RUA A", "1", "", "CENTRO", "87000-000",
                                     "4432323232", "", "", "ANA", "", "", "11222333000181"};
            for (int i = 0; i < 14; ++i) {
                if (!*valores[i]) continue;
                auto* e = Filho<TDBEditC>(f, QStringLiteral("DBEditC%1").arg(i + 1));
                e->setFocus();
                QTest::keyClicks(e, valores[i]);
            }
            for (const char* nome : {"DBLCidade", "DBLRegimeTributario"}) {
                auto* l = Filho<TDBLookupComboBoxC>(f, nome);
                l->setFocus();
                QTest::keyClick(l, Qt::Key_Down);
            }
            QTest::mouseClick(Filho<QPushButton>(f, "BtnConfirmar"), Qt::LeftButton);
        });
        EXPECT_EQ(entra("CADASTRAR EMITENTE"), 1);
        EXPECT_FALSE(roteiro.pendente());
    }
    EXPECT_EQ(dialogos.textos(), QStringList{"Operação realizada com sucesso!"});
    EXPECT_EQ(novo.consulta("SELECT razaosocial || '|' || cnpjcpf || '|' || telefone FROM emitente"),
              "BAR NOVO LTDA|11.222.333/0001-81|(44)3232-3232");
    RoteiroModal nenhum;  // an unexpected form fails the test
    EXPECT_EQ(entra("BAR NOVO LTDA"), 1);
}

// Sends this process a SIGTERM from `vigia` (every 50 ms) once the
// migration's session of `banco` waits on a lock and `pronto` says so too.
void SigtermQuandoMigracaoPresa(QTimer& vigia, const BancoTestePg& banco, std::function<bool()> pronto) {
    vigia.setInterval(50);
    QObject::connect(&vigia, &QTimer::timeout, [&vigia, &banco, pronto = std::move(pronto)] {
        const QString presa =
            QStringLiteral("select count(*) from pg_stat_activity where datname = '%1' and "
                           "application_name = 'PavikAtualizacao' and wait_event_type = 'Lock'")
                .arg(banco.nome());
        if (banco.consulta(presa) != "1" || !pronto()) return;
        vigia.stop();
        ::kill(::getpid(), SIGTERM);
    });
    vigia.start();
}

// Another station keeps configuracao locked (its own migrations): the
// login's migrations wait for it with the progress window shown, and a stop
// signal then ends the login before the lock is gone (it is kept for half
// a minute): the waiting statement is cancelled on the server, the version is
// not recorded and nothing else of the login reads the database.
TEST(MigracoesComSigterm, LoginEsperandoTravaDeConfiguracaoMostraAJanelaEPara) {
    BancoTestePg banco("login_trava_config", "base_migrada.sql");
    banco.executa(
        "INSERT INTO cidade (nomecidade, uf) VALUES ('X', 'PR');"
        "INSERT INTO regimetributario (nomeregime) VALUES ('R');"
        "INSERT INTO emitente (codcidade, codregime, razaosocial) VALUES (1, 1, 'BAR');"
        "INSERT INTO vcrtemitente (codemitente) VALUES (1);"
        "INSERT INTO funcionario (nome, usuario, senha) VALUES ('ANA', 'ana', 's3nha');"
        "UPDATE configuracao SET versaobanco = '1762';");
    PastaComIni pasta(IniServidor(banco.servidor(), banco.nome()));
    Modulos m;
    GravadorDialogos dialogos;
    TFLogin login;
    login.CarregaListaEmpresas();
    ASSERT_EQ(login.DBLookupComboBox1->currentData().toString(), banco.nome());
    login.EdtUsuario->setText("ana");
    login.EdtSenha->setText("s3nha");

    QSqlDatabase trava = banco.abreConexao(QStringLiteral("trava_configuracao"));
    {
        QSqlQuery q(trava);
        ASSERT_TRUE(q.exec("set idle_in_transaction_session_timeout = '30s'") && trava.transaction() &&
                    q.exec("lock table configuracao in access exclusive mode"))
            << q.lastError().text().toStdString();
    }
    const QString travada = "select count(*) from pg_locks where relation = 'configuracao'::regclass and "
                            "mode = 'AccessExclusiveLock' and granted";
    bool sinal = false;
    InstalaTerminoPorSinal([&sinal] {
        sinal = true;
        QCoreApplication::exit(0);
    });
    // Once the migration's session waits on the lock with the window shown,
    // the signal comes (without the window, after 15 s of waiting all the
    // same, so that the test says what failed).
    bool janelaVista = false;
    QElapsedTimer presaHa;
    QTimer vigia;
    SigtermQuandoMigracaoPresa(vigia, banco, [&] {
        if (!presaHa.isValid()) presaHa.start();
        const TFStatusAtualizacao* janela = EstadoAtualizacao().status;
        janelaVista = janela && janela->isVisible();
        return janelaVista || presaHa.elapsed() >= 15000;
    });
    login.BtnConfirmarClick();
    vigia.stop();
    InstalaTerminoPorSinal([] { QCoreApplication::exit(0); });
    EXPECT_TRUE(sinal);
    EXPECT_TRUE(janelaVista);
    EXPECT_EQ(EstadoAtualizacao().status->LbStatus->text(), "Atualizando Banco de Dados");
    // Ended while the lock was still held, and without the login going on.
    EXPECT_EQ(banco.consulta(travada), "1");
    EXPECT_NE(login.result(), QDialog::Accepted);
    EXPECT_FALSE(DMConexao->QConfiguracao->Active());
    EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join(" | ").toStdString();
    trava.rollback();
    EXPECT_EQ(banco.consulta("select versaobanco from configuracao"), "1762");
    // The migration's session is gone, not left waiting to run later.
    EXPECT_TRUE(Espera([&] {
        return banco.consulta("select count(*) from pg_stat_activity where datname = '" + banco.nome() +
                              "' and application_name = 'PavikAtualizacao'") == "0";
    }));
}

// A SIGTERM while the migrations run stops the script under way before its
// next statement: the statement the server holds (waiting for a lock another
// session keeps) is cancelled, the statements after it never run, and the
// version is not recorded; the statements before it stay, as after a power
// cut. The program reaches the server through a relay that keeps what it
// sends: a statement sent after the stop shows there even when the
// cancellations the stop repeats until the run ends cut it short on the
// server.
TEST(MigracoesComSigterm, ScriptParaAntesDoProximoComando) {
    BancoTestePg banco("mig_sigterm", QString());
    banco.executa("create table configuracao (codconfiguracao serial primary key, versaobanco varchar(20));"
                  "insert into configuracao (versaobanco) values ('0');"
                  "create table trava (x int);");
    TAtualizacaoBanco lista;
    lista.ListaAtualizacoes.Add();
    lista.ListaAtualizacoes.Add().SetSQL(
        {"create table antes (a int);", "insert into trava values (1);", "create table depois (a int);"});
    DefineListaMigracoes(&lista);
    QSqlDatabase trava = banco.abreConexao(QStringLiteral("trava_sigterm"));
    {
        QSqlQuery q(trava);
        ASSERT_TRUE(trava.transaction() && q.exec("lock table trava in access exclusive mode"))
            << q.lastError().text().toStdString();
    }
    // The program's own answer to SIGTERM (main): every event loop ends.
    bool sinal = false;
    InstalaTerminoPorSinal([&sinal] {
        sinal = true;
        QCoreApplication::exit(0);
    });
    // Once the migration's session waits on the lock, the signal comes.
    QTimer vigia;
    SigtermQuandoMigracaoPresa(vigia, banco, [] { return true; });
    // The relay runs on a thread of its own: the wait for the run's end
    // after the signal runs no event loop here.
    const EnderecoServidor s = banco.servidor();
    QThread linhaRelay;
    linhaRelay.start();
    QObject contexto;
    contexto.moveToThread(&linhaRelay);
    ProxyPausavel* relay = nullptr;
    QMetaObject::invokeMethod(
        &contexto, [&] {
            relay = new ProxyPausavel(s.host, static_cast<quint16>(s.porta));
            relay->Escuta();
        },
        Qt::BlockingQueuedConnection);
    EXPECT_NE(relay->Porta(), 0);
    QTemporaryDir pasta;
    DefinePastaPrograma(pasta.path());
    AtualizaSistema({s.host, relay->Porta(), s.usuario, s.senha, banco.nome()}, 0, true, false, false);
    const QByteArray enviados = relay->Enviados();
    QMetaObject::invokeMethod(&contexto, [&] { delete relay; }, Qt::BlockingQueuedConnection);
    linhaRelay.quit();
    linhaRelay.wait();
    EXPECT_TRUE(enviados.contains("insert into trava values (1)"));
    EXPECT_FALSE(enviados.contains("create table depois"));
    DefinePastaPrograma(QString());
    DefineListaMigracoes(nullptr);
    InstalaTerminoPorSinal([] { QCoreApplication::exit(0); });
    EXPECT_TRUE(sinal);
    trava.rollback();
    EXPECT_EQ(banco.consulta("select to_regclass('antes') is not null"), "t");
    EXPECT_EQ(banco.consulta("select count(*) from trava"), "0");
    EXPECT_EQ(banco.consulta("select to_regclass('depois') is not null"), "f");
    EXPECT_EQ(banco.consulta("select versaobanco from configuracao"), "0");
}

}  // namespace
