// The real program answers every card in time whatever its window is doing:
// cards come every 100 ms from the controller simulator while the window
// opens the city list over 100,000 cities, prints a report of 10,000 rows,
// or sends a suggestion to a mail server that accepts and then stays silent;
// and while the whole program is stopped, or its link's database session is
// ended by the server.
#include "programa.h"
#include "simuladorcatraca.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QFile>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

namespace {

const QString Liberado = QStringLiteral("01+REON+00+6]5]Acesso liberado]");
const QString Negado = QStringLiteral("01+REON+00+30]5]Acesso Negado]");
constexpr int PrazoMs = 2000;  // [catraca] prazoconsulta
// How long the window's work may take. Under the thread sanitizer the
// program runs many times slower; the cards' deadline does not change.
#if defined(__SANITIZE_THREAD__)
constexpr int LimiteTrabalhoMs = 150000;
#else
constexpr int LimiteTrabalhoMs = 30000;
#endif

class JanelaOcupadaPontaAPonta : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        banco = new BancoTestePg("e2e_ocupada", "base_migrada.sql");
        simulador = new SimuladorCatraca;
        ASSERT_TRUE(simulador->Escuta());
        banco->executaArquivo(PastaFonte() + "/db/demo.sql");
        QFile f(PastaFonte() + "/db/demo_catraca.sql");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        banco->executa(QString::fromUtf8(f.readAll()).replace(":porta_catraca", QString::number(simulador->Porta())));
        banco->executa(
            "INSERT INTO cidade (nomecidade, uf) SELECT 'Cidade ' || g, 'PR' FROM generate_series(1, 100000) g;");
        // A mail server that takes the connection and never says a word.
        mudo = new QTcpServer;
        ASSERT_TRUE(mudo->listen(QHostAddress::LocalHost));
        auto ini = ProgramaEmTeste::IniPara(*banco, "demo", "demo");
        ini.insert("email/servidor", "127.0.0.1");
        ini.insert("email/porta", QString::number(mudo->serverPort()));
        ini.insert("email/conta", "conta@fabricante.test");
        ini.insert("email/senha", "x");
        ini.insert("email/para", "suporte@fabricante.test");
        ini.insert("email/tempoconexao", "4");
        ini.insert("email/tempototal", "5");
        programa = new ProgramaEmTeste(ini);
        programa->DefineAmbiente("PAVIK_TESTE_JANELA", pasta->path());
        programa->Inicia();
        conectou = simulador->AguardaConexao(60000);
    }
    static void TearDownTestSuite() {
        delete programa;
        delete mudo;
        delete simulador;
        delete banco;
    }
    void SetUp() override {
        ASSERT_TRUE(conectou) << programa->Saida().toStdString();
        ASSERT_TRUE(programa->EmExecucao()) << programa->Saida().toStdString();
        // Whatever came late from an earlier test is not counted here: the
        // program has answered all it will once nothing came for a while.
        QDeadlineTimer quieto(20000);
        for (qsizetype antes = -1; antes != simulador->Recebidos().size() && !quieto.hasExpired();) {
            antes = simulador->Recebidos().size();
            simulador->Aguarda([] { return false; }, 500);
        }
        simulador->LimpaRecebidos();
    }

    struct Resultado {
        int cartoes = 0;
        int durante = 0;             // cards sent while the window was busy
        qint64 ocupadaMs = -1;       // as the program measured it
        QStringList erros;           // cards answered wrong, late or not at all
        double maiorMs = 0;
    };

    // Presents a card every 100 ms (free and taken tabs in turn) from before
    // the window's work starts until after it ends, and checks each answer.
    static Resultado CartoesDurante(const QString& trabalho) {
        Resultado r;
        QFile::remove(pasta->filePath("feito"));
        QStringList esperadas;
        std::vector<qint64> enviados;
        auto envia = [&] {
            const bool livre = r.cartoes % 2 == 0;
            enviados.push_back(simulador->AgoraNs());
            simulador->EnviaRequisicao(livre ? QStringLiteral("123") : QStringLiteral("456"));
            esperadas << (livre ? Liberado : Negado);
            ++r.cartoes;
            simulador->Aguarda([] { return false; }, 100);
        };
        simulador->LimpaRecebidos();
        for (int i = 0; i < 3; ++i) envia();
        {
            QFile pedido(pasta->filePath("pedido.tmp"));
            EXPECT_TRUE(pedido.open(QIODevice::WriteOnly));
            pedido.write(trabalho.toUtf8());
            pedido.close();
            QFile::rename(pasta->filePath("pedido.tmp"), pasta->filePath("pedido"));
        }
        QDeadlineTimer limite(LimiteTrabalhoMs);
        while (!QFile::exists(pasta->filePath("feito")) && !limite.hasExpired()) {
            envia();
            if (QFile::exists(pasta->filePath("pedido"))) continue;  // not taken yet
            ++r.durante;
        }
        QFile feito(pasta->filePath("feito"));
        if (feito.open(QIODevice::ReadOnly)) r.ocupadaMs = feito.readAll().toLongLong();
        for (int i = 0; i < 3; ++i) envia();
        simulador->AguardaRecebidos(r.cartoes, PrazoMs + 1000);
        const QStringList recebidas = simulador->Recebidos();
        const auto& instantes = simulador->InstantesNs();
        for (int i = 0; i < r.cartoes; ++i) {
            if (i >= recebidas.size()) {
                r.erros << QStringLiteral("cartão %1 sem resposta").arg(i);
                continue;
            }
            const double ms = static_cast<double>(instantes[static_cast<size_t>(i)] - enviados[static_cast<size_t>(i)]) / 1e6;
            r.maiorMs = std::max(r.maiorMs, ms);
            if (recebidas[i] != esperadas[i]) r.erros << QStringLiteral("cartão %1 com a resposta errada").arg(i);
            if (ms >= PrazoMs) r.erros << QStringLiteral("cartão %1 respondido em %2 ms").arg(i).arg(ms);
        }
        if (recebidas.size() > r.cartoes) r.erros << QStringLiteral("%1 respostas a mais").arg(recebidas.size() - r.cartoes);
        return r;
    }

    static BancoTestePg* banco;
    static SimuladorCatraca* simulador;
    static ProgramaEmTeste* programa;
    static QTcpServer* mudo;
    static QTemporaryDir* pasta;
    static bool conectou;
};

BancoTestePg* JanelaOcupadaPontaAPonta::banco = nullptr;
SimuladorCatraca* JanelaOcupadaPontaAPonta::simulador = nullptr;
ProgramaEmTeste* JanelaOcupadaPontaAPonta::programa = nullptr;
QTcpServer* JanelaOcupadaPontaAPonta::mudo = nullptr;
QTemporaryDir* JanelaOcupadaPontaAPonta::pasta = new QTemporaryDir;
bool JanelaOcupadaPontaAPonta::conectou = false;

TEST_F(JanelaOcupadaPontaAPonta, CadaCartaoERespondidoNoPrazoComAJanelaOcupada) {
    struct Caso {
        const char* trabalho;
        qint64 minimoMs;  // the window was really busy this long at least
    } casos[] = {
        {"cidade 3", 100},
        {"relatorio 1", 100},
        // The send gives up at the connect time limit (4 s).
        {"sugestao 1", 3000},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.trabalho);
        const Resultado r = CartoesDurante(QString::fromLatin1(c.trabalho));
        ASSERT_GE(r.ocupadaMs, c.minimoMs) << "a janela não fez o trabalho\n" << [] {
            QString t;
            for (const auto& d : programa->Dialogos()) t += d.origem + ": " + d.texto + "\n";
            return t.toStdString();
        }();
        EXPECT_GE(r.durante, 1);
        EXPECT_TRUE(r.erros.isEmpty()) << r.erros.join("; ").toStdString();
        std::printf("[ %s ] janela ocupada %lld ms, %d cartões (%d durante), maior espera %.1f ms\n", c.trabalho,
                    static_cast<long long>(r.ocupadaMs), r.cartoes, r.durante, r.maiorMs);
        ASSERT_TRUE(programa->EmExecucao()) << programa->Saida().toStdString();
    }
}

// The whole program stopped for 5 s while cards arrive: when it runs again
// none of those cards is answered (the controller gave up on them long
// ago); the next card is.
TEST_F(JanelaOcupadaPontaAPonta, CartoesQueEsperaramOProgramaParadoFicamSemResposta) {
    ASSERT_EQ(::kill(static_cast<pid_t>(programa->Pid()), SIGSTOP), 0);
    QDeadlineTimer parado(5000);
    int cartoes = 0;
    while (!parado.hasExpired()) {
        simulador->EnviaRequisicao(cartoes++ % 2 ? QStringLiteral("456") : QStringLiteral("123"));
        simulador->Aguarda([] { return false; }, 100);
    }
    ASSERT_EQ(::kill(static_cast<pid_t>(programa->Pid()), SIGCONT), 0);
    simulador->Aguarda([] { return false; }, 1500);
    EXPECT_TRUE(simulador->Recebidos().isEmpty())
        << simulador->Recebidos().size() << " de " << cartoes << " cartões respondidos depois do prazo";

    simulador->LimpaRecebidos();
    simulador->EnviaRequisicao(QStringLiteral("123"));
    ASSERT_TRUE(simulador->AguardaRecebidos(1, 5000));
    simulador->Aguarda([] { return false; }, 200);
    EXPECT_EQ(simulador->Recebidos(), QStringList{Liberado});
}

// The server ends the link's database session while cards arrive: the next
// card connects again, on the link's thread, and is answered.
TEST_F(JanelaOcupadaPontaAPonta, SessaoDoLinkEncerradaReconectaNoProximoCartao) {
    // The session's first card also reads the table's catalog, whose last
    // statement does not name the table; after the second card the session's
    // last statement is the lookup itself, which is how it is found below.
    simulador->EnviaRequisicao(QStringLiteral("123"));
    ASSERT_TRUE(simulador->AguardaRecebidos(1, 5000));
    simulador->EnviaRequisicao(QStringLiteral("123"));
    ASSERT_TRUE(simulador->AguardaRecebidos(2, 5000));
    const QString sessoes = QStringLiteral(
                                "SELECT count(pg_terminate_backend(pid)) FROM pg_stat_activity WHERE datname = '%1' "
                                "AND pid <> pg_backend_pid() AND query ILIKE '%mesa%'")
                                .arg(banco->nome());
    ASSERT_GE(banco->consulta(sessoes).toInt(), 1);
    // The card that meets the dead session may go unanswered; the one after
    // it finds the session connected again.
    simulador->LimpaRecebidos();
    simulador->EnviaRequisicao(QStringLiteral("456"));
    simulador->AguardaRecebidos(1, PrazoMs + 500);
    const QStringList primeira = simulador->Recebidos();
    EXPECT_TRUE(primeira.isEmpty() || primeira == QStringList{Negado}) << primeira.join(" | ").toStdString();
    simulador->LimpaRecebidos();
    simulador->EnviaRequisicao(QStringLiteral("123"));
    ASSERT_TRUE(simulador->AguardaRecebidos(1, 5000));
    EXPECT_EQ(simulador->Recebidos(), QStringList{Liberado});
}

}  // namespace
