// The real program against a real PostgreSQL and the controller simulator:
// automatic login, link, decision and answer frames, end to end.
#include "programa.h"
#include "simuladorcatraca.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QTcpServer>
#include <QThread>

#include <set>

namespace {

const QString Liberado = QStringLiteral("01+REON+00+6]5]Acesso liberado]");
const QString Negado = QStringLiteral("01+REON+00+30]5]Acesso Negado]");

// Demo rows plus the controller's address pointing at the simulator.
void PreparaBanco(const BancoTestePg& banco, quint16 porta) {
    banco.executaArquivo(PastaFonte() + "/db/demo.sql");
    QFile f(PastaFonte() + "/db/demo_catraca.sql");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    banco.executa(QString::fromUtf8(f.readAll()).replace(":porta_catraca", QString::number(porta)));
    banco.executa(
        "INSERT INTO mesa (nome, status) VALUES ('L1', 'livre'), ('1234567890', 'LIVRE'), ('E1', ''), "
        "('0', 'LIVRE'), ('11912322', 'LIVRE');");
}

class CatracaPontaAPonta : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        banco = new BancoTestePg("e2e_catraca", "base_migrada.sql");
        simulador = new SimuladorCatraca;
        ASSERT_TRUE(simulador->Escuta());
        PreparaBanco(*banco, simulador->Porta());
        auto ini = ProgramaEmTeste::IniPara(*banco, "demo", "demo");
        ini.insert("catraca/linhasstatus", QString::number(LinhasStatus));
        programa = new ProgramaEmTeste(ini);
        programa->Inicia();
        // Login after 3 s, migrations, then the link after 3 s more.
        conectou = simulador->AguardaConexao(40000);
    }
    static void TearDownTestSuite() {
        delete programa;
        delete simulador;
        delete banco;
    }
    void SetUp() override {
        ASSERT_TRUE(conectou) << "o programa não conectou ao simulador\n"
                              << programa->Saida().toStdString();
        simulador->LimpaRecebidos();
    }

    // Sends the bytes and returns the answers that arrive within the time.
    static QStringList Respostas(const QByteArray& bytes, qsizetype esperadas, int ms = 5000) {
        simulador->LimpaRecebidos();
        simulador->EnviaBytes(bytes);
        simulador->AguardaRecebidos(esperadas, ms);
        // Give a wrong extra answer the chance to show up.
        simulador->Aguarda([] { return false; }, 150);
        return simulador->Recebidos();
    }
    static QByteArray Requisicao(const QString& codigo) {
        return stringToBytes(SimuladorCatraca::TextoRequisicao(codigo));
    }
    // Sends the cards in writes of `porEscrita` requests and waits for the
    // answer to each write (of cards read together only the newest is
    // answered); false when one is missing.
    static bool Cartoes(int quantos, int porEscrita) {
        for (int feitos = 0; feitos < quantos; feitos += porEscrita) {
            QByteArray bytes;
            for (int i = feitos; i < feitos + porEscrita && i < quantos; ++i)
                bytes += Requisicao(i % 2 ? QStringLiteral("123") : QStringLiteral("456"));
            simulador->LimpaRecebidos();
            simulador->EnviaBytes(bytes);
            if (!simulador->AguardaRecebidos(1, 30000)) return false;
        }
        return true;
    }

    static constexpr int LinhasStatus = 200;

    static BancoTestePg* banco;
    static SimuladorCatraca* simulador;
    static ProgramaEmTeste* programa;
    static bool conectou;
};

BancoTestePg* CatracaPontaAPonta::banco = nullptr;
SimuladorCatraca* CatracaPontaAPonta::simulador = nullptr;
ProgramaEmTeste* CatracaPontaAPonta::programa = nullptr;
bool CatracaPontaAPonta::conectou = false;

TEST_F(CatracaPontaAPonta, DecisaoPorCartao) {
    struct Caso {
        const char* codigo;
        QString esperada;
    } casos[] = {
        {"123", Liberado},            // LIVRE
        {"456", Negado},              // OCUPADA
        {"999", Negado},              // no such tab
        {"000789", Liberado},         // leading zeros dropped
        {"000", Liberado},            // looked up as "0"
        {"L1", Negado},               // status in lower case
        {"E1", Negado},               // empty status
        {"12345678901X", Liberado},   // cut to the first 10 characters
        {"1'; drop table mesa; --", Negado},
        {"\\' or 1=1 --", Negado},
        {"a\\", Negado},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.codigo);
        EXPECT_EQ(Respostas(Requisicao(QString::fromUtf8(c.codigo)), 1), QStringList{c.esperada});
    }
    EXPECT_EQ(banco->consulta("select count(*) from mesa where nome = '123'"), "1");
}

TEST_F(CatracaPontaAPonta, MudancaDeStatusValeNoProximoCartao) {
    EXPECT_EQ(Respostas(Requisicao("456"), 1), QStringList{Negado});
    banco->executa("UPDATE mesa SET status = 'LIVRE' WHERE nome = '456';");
    EXPECT_EQ(Respostas(Requisicao("456"), 1), QStringList{Liberado});
    banco->executa("UPDATE mesa SET status = 'OCUPADA' WHERE nome = '456';");
}

TEST_F(CatracaPontaAPonta, TextosQueNaoSaoRequisicaoFicamSemResposta) {
    for (const QString& t : {QStringLiteral("01+reon+00+0]123]"), QStringLiteral("01+REON+00+0 sem campo"),
                             QStringLiteral("01+REON+00+0]   ]"), QStringLiteral("ab")}) {
        SCOPED_TRACE(t.toStdString());
        EXPECT_TRUE(Respostas(stringToBytes(t), 1, 600).isEmpty());
    }
    // The link is still answering afterwards.
    EXPECT_EQ(Respostas(Requisicao("123"), 1), QStringList{Liberado});
}

// The controller sends a card only once the one before was answered or
// given up: of two cards read together only the newer is still awaited,
// and it alone is answered.
TEST_F(CatracaPontaAPonta, DuasRequisicoesNumaEscritaTemUmaRespostaADaMaisNova) {
    EXPECT_EQ(Respostas(Requisicao("123") + Requisicao("456"), 1, 1000), (QStringList{Negado}));
    EXPECT_EQ(Respostas(Requisicao("456") + Requisicao("123"), 1, 1000), (QStringList{Liberado}));
}

TEST_F(CatracaPontaAPonta, QuadroPartidoEmDuasEscritasTemUmaResposta) {
    const QByteArray q = Requisicao("123");
    simulador->LimpaRecebidos();
    simulador->EnviaBytes(q.left(7));
    simulador->Aguarda([] { return false; }, 300);
    EXPECT_TRUE(simulador->Recebidos().isEmpty());
    simulador->EnviaBytes(q.mid(7));
    EXPECT_TRUE(simulador->AguardaRecebidos(1, 5000));
    simulador->Aguarda([] { return false; }, 150);
    EXPECT_EQ(simulador->Recebidos(), QStringList{Liberado});
}

TEST_F(CatracaPontaAPonta, LixoAntesDeUmQuadroNaoImpedeAResposta) {
    EXPECT_EQ(Respostas(QByteArray("\xff\x00lixo\x03", 7) + Requisicao("123"), 1), QStringList{Liberado});
}

// A frame whose end byte is wrong is not a frame: the good request after it
// gets exactly one answer, its own.
TEST_F(CatracaPontaAPonta, QuadroComFimErradoSeguidoDeRequisicaoBoaTemUmaResposta) {
    QByteArray ruim = Requisicao("123");
    ruim[ruim.size() - 1] = '\x04';
    EXPECT_EQ(Respostas(ruim + Requisicao("456"), 1, 5000), QStringList{Negado});
}

// A card code holding a NUL or another control character matches no tab:
// denied, never looked up ("119" NUL "12322" is not "11912322").
TEST_F(CatracaPontaAPonta, CodigoComCaractereDeControleENegado) {
    EXPECT_EQ(Respostas(Requisicao("11912322"), 1), QStringList{Liberado});
    const QString comNulo = QStringLiteral("119") + QChar(0) + QStringLiteral("12322");
    for (const QString& codigo : {comNulo, QStringLiteral("11912322\t"), QStringLiteral("\x01") + "11912322"}) {
        SCOPED_TRACE(codigo.toLatin1().toHex().toStdString());
        EXPECT_EQ(Respostas(Requisicao(codigo), 1), QStringList{Negado});
    }
}

// Any text the 16-bit count carries is read: a request of 65,535 characters
// is answered, and so is the one after it.
TEST_F(CatracaPontaAPonta, RequisicaoDoTamanhoMaximoDoQuadroEAtendida) {
    const QString pedido = SimuladorCatraca::TextoRequisicao("123");
    for (const int n : {1025, 0xFFFF}) {
        SCOPED_TRACE(n);
        const QString longo = pedido + QString(n - pedido.size(), QLatin1Char('x'));
        EXPECT_EQ(Respostas(stringToBytes(longo), 1, 10000), QStringList{Liberado});
        EXPECT_EQ(Respostas(Requisicao("456"), 1), QStringList{Negado});
    }
}

// Each answer leaves as soon as its card is decided, never held for a later
// one: 500 cards, each sent once the one before was answered (as the
// controller does), are each answered on their own.
TEST_F(CatracaPontaAPonta, CadaRespostaSaiAssimQueDecidida) {
    simulador->LimpaRecebidos();
    for (int i = 0; i < 500; ++i) {
        simulador->EnviaBytes(Requisicao(i % 2 ? "123" : "456"));
        ASSERT_TRUE(simulador->AguardaRecebidos(i + 1, 5000)) << "cartão " << i;
    }
    const auto& instantes = simulador->InstantesNs();
    const std::set<qint64> leituras(instantes.begin(), instantes.end());
    EXPECT_EQ(leituras.size(), 500u);
    EXPECT_EQ(simulador->Recebidos().first(), Negado);
    EXPECT_EQ(simulador->Recebidos().last(), Liberado);
}

// The status log keeps only its newest lines ([catraca] linhasstatus), so the
// program's memory does not grow with every card.
TEST_F(CatracaPontaAPonta, MemoriaNaoCresceComOsCartoes) {
    // In writes of 20 cards: each write's last card is still answered within
    // its deadline on a busy machine (a longer batch is the controller
    // misbehaving, which other tests cover).
    ASSERT_TRUE(Cartoes(2 * LinhasStatus + 1000, 20));  // the log is full from here on
    const qint64 antes = programa->MemoriaResidenteKB();
    ASSERT_GT(antes, 0);
    ASSERT_TRUE(Cartoes(10000, 20));
    const qint64 depois = programa->MemoriaResidenteKB();
    // Unbounded, the log grew by about 5 MB over these cards.
    EXPECT_LT(depois - antes, 2048) << antes << " KB -> " << depois << " KB";
}

TEST(LoginPontaAPonta, SenhaErradaMostraOAlertaENaoAbreAJanelaPrincipal) {
    BancoTestePg banco("e2e_login", "base_migrada.sql");
    SimuladorCatraca simulador;
    ASSERT_TRUE(simulador.Escuta());
    PreparaBanco(banco, simulador.Porta());
    ProgramaEmTeste programa(ProgramaEmTeste::IniPara(banco, "demo", "errada"));
    programa.Inicia();
    ASSERT_TRUE(programa.AguardaDialogo("Senha ou Usuário incorreto, por favor tente novamente.", 30000))
        << programa.Saida().toStdString();
    // The login waits for manual entry: no main window, no link.
    EXPECT_FALSE(simulador.AguardaConexao(4000));
    EXPECT_TRUE(programa.EmExecucao());
    int alertas = 0;
    for (const auto& d : programa.Dialogos())
        if (d.texto == "Senha ou Usuário incorreto, por favor tente novamente.") ++alertas;
    EXPECT_EQ(alertas, 1);
}

}  // namespace

namespace {

// The automatic login fires once: a chosen database without funcionario makes
// the credential check fail, which shows one error and is not repeated.
TEST(LoginPontaAPonta, BancoSemFuncionarioMostraUmErroSemRepetir) {
    BancoTestePg banco("e2e_semfunc", "base_migrada.sql");
    // With an issuing company, so that the login does not stop at its form.
    banco.executa(
        "INSERT INTO cidade (nomecidade, uf) VALUES ('X', 'PR');"
        "INSERT INTO regimetributario (nomeregime) VALUES ('R');"
        "INSERT INTO emitente (codcidade, codregime, razaosocial) VALUES (1, 1, 'E');"
        "INSERT INTO vcrtemitente (codemitente) VALUES (1);"
        "DROP TABLE funcionario CASCADE;");
    ProgramaEmTeste programa(ProgramaEmTeste::IniPara(banco, "demo", "demo"));
    programa.Inicia();
    QDeadlineTimer prazo(30000);
    while (programa.ContaDialogos("ErroPadrao") == 0 && !prazo.hasExpired()) QThread::msleep(50);
    ASSERT_EQ(programa.ContaDialogos("ErroPadrao"), 1) << programa.Saida().toStdString();
    // Two more periods of the 3 s timer: nothing comes back.
    QThread::msleep(7000);
    EXPECT_EQ(programa.ContaDialogos("ErroPadrao"), 1);
    for (const auto& d : programa.Dialogos()) EXPECT_EQ(d.origem, "ErroPadrao") << d.texto.toStdString();
    EXPECT_TRUE(programa.Dialogos().value(0).texto.contains("funcionario"));
    EXPECT_TRUE(programa.EmExecucao());
}

// [dadosbanco] porta=-1 is a whole number, so it is the port as written: the
// connection fails with the two alerts and the program ends, even with the
// library's default port (PGPORT) pointing at a live server.
TEST(LoginPontaAPonta, PortaMenosUmFalhaComOsDoisAlertas) {
    BancoTestePg banco("e2e_porta", "base_migrada.sql");
    auto ini = ProgramaEmTeste::IniPara(banco, "demo", "demo");
    ini.insert("dadosbanco/porta", "-1");
    ProgramaEmTeste programa(ini);
    programa.DefineAmbiente("PGPORT", QString::number(banco.servidor().porta));
    programa.Inicia();
    ASSERT_TRUE(programa.AguardaFim(30000)) << programa.Saida().toStdString();
    const auto dialogos = programa.Dialogos();
    ASSERT_EQ(dialogos.size(), 2);
    EXPECT_EQ(dialogos[1].texto, "Não foi possivel Conectar ao Banco de Dados.");
    EXPECT_EQ(dialogos[0].tipo, dialogos[1].tipo);
}

// Qt's own texts read in Portuguese: the controller's port refuses the
// connection and the socket error shown says so in Portuguese.
TEST(CatracaPontaAPontaSemControlador, ErroDeSocketEmPortugues) {
    BancoTestePg banco("e2e_recusa", "base_migrada.sql");
    quint16 fechada = 0;
    {
        QTcpServer livre;
        ASSERT_TRUE(livre.listen(QHostAddress::LocalHost));
        fechada = livre.serverPort();
    }
    PreparaBanco(banco, fechada);
    ProgramaEmTeste programa(ProgramaEmTeste::IniPara(banco, "demo", "demo"));
    programa.Inicia();
    ASSERT_TRUE(programa.AguardaDialogo("A catraca recusou a conexão.", 30000))
        << programa.Saida().toStdString() << [&] {
               QString t;
               for (const auto& d : programa.Dialogos()) t += d.origem + ": " + d.texto + "\n";
               return t.toStdString();
           }();
}

}  // namespace
