// The real program against a real PostgreSQL and the controller simulator:
// automatic login, link, decision and answer frames, end to end.
#include "programa.h"
#include "simuladorcatraca.h"

#include <gtest/gtest.h>

#include <QFile>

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
        "('0', 'LIVRE');");
}

class CatracaPontaAPonta : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        banco = new BancoTestePg("e2e_catraca", "base_migrada.sql");
        simulador = new SimuladorCatraca;
        ASSERT_TRUE(simulador->Escuta());
        PreparaBanco(*banco, simulador->Porta());
        programa = new ProgramaEmTeste(ProgramaEmTeste::IniPara(*banco, "demo", "demo"));
        programa->Inicia();
        // Login after 3 s, migrations, then the link after 3 s more.
        conectou = simulador->AguardaConexao(60000);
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

TEST_F(CatracaPontaAPonta, DuasRequisicoesNumaEscritaTemDuasRespostasEmOrdem) {
    EXPECT_EQ(Respostas(Requisicao("123") + Requisicao("456"), 2), (QStringList{Liberado, Negado}));
    EXPECT_EQ(Respostas(Requisicao("999") + Requisicao("789"), 2), (QStringList{Negado, Liberado}));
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
