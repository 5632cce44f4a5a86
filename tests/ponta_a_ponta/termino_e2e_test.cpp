// Asked to end (SIGTERM, or SIGINT from a terminal) before its main window
// exists, the program ends by itself within 5 s, without that window and
// without ever connecting to the controller: while it waits at the login
// window (a wrong password keeps it there), and while the migrations at
// login are held by a lock that another session keeps for a minute, on the
// table the last version alters or on configuracao itself (another
// station's migrations): it is gone before the lock is, its waiting statement
// cancelled on the server, and the version is not recorded.
#include "programa.h"
#include "simuladorcatraca.h"
#include "apoio/espera.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <csignal>

namespace {

struct CasoTermino {
    const char* nome;
    const char* senha;
    const char* tabelaPresa;  // locked by another session, or none
    const char* modoTrava;
    int sinal;
};

void PrintTo(const CasoTermino& c, std::ostream* os) { *os << c.nome; }

class TerminoAntesDaJanelaPrincipal : public ::testing::TestWithParam<CasoTermino> {};

TEST_P(TerminoAntesDaJanelaPrincipal, SinalDeParadaEncerraEmCincoSegundosSemAJanela) {
    const CasoTermino& c = GetParam();
    BancoTestePg banco(QStringLiteral("e2e_termino_%1").arg(c.nome), "base_migrada.sql");
    banco.executaArquivo(PastaFonte() + "/db/demo.sql");
    SimuladorCatraca simulador;
    ASSERT_TRUE(simulador.Escuta());
    banco.executa(QStringLiteral("UPDATE configuracao2 SET torvex_ip = '127.0.0.1', torvex_porta = %1;")
                      .arg(simulador.Porta()));

    // The last version (it alters configuracao2), or the reading of the
    // version itself, waits for this session's lock for as long as the test
    // keeps it, a minute at most.
    QSqlDatabase trava;
    QString pidTrava;
    if (c.tabelaPresa) {
        banco.executa("UPDATE configuracao SET versaobanco = '1762';");
        trava = banco.abreConexao(QStringLiteral("trava_termino"));
        QSqlQuery q(trava);
        ASSERT_TRUE(q.exec("SET idle_in_transaction_session_timeout = '60s'") && trava.transaction() &&
                    q.exec(QStringLiteral("LOCK TABLE %1 IN %2 MODE").arg(c.tabelaPresa, c.modoTrava)) &&
                    q.exec("SELECT pg_backend_pid()") && q.next())
            << q.lastError().text().toStdString();
        pidTrava = q.value(0).toString();
    }
    const QString sessoesMigracao =
        QStringLiteral("select count(*) from pg_stat_activity where datname = '%1' and "
                       "application_name = 'PavikAtualizacao'")
            .arg(banco.nome());

    ProgramaEmTeste programa(ProgramaEmTeste::IniPara(banco, "demo", c.senha));
    programa.Inicia();
    if (c.tabelaPresa) {
        const QString presa = sessoesMigracao + " and wait_event_type = 'Lock'";
        QDeadlineTimer prazo(40000);
        while (banco.consulta(presa) != "1" && !prazo.hasExpired() && programa.EmExecucao()) QThread::msleep(100);
        ASSERT_EQ(banco.consulta(presa), "1") << programa.Saida().toStdString();
    } else {
        ASSERT_TRUE(programa.AguardaDialogo("Senha ou Usuário incorreto, por favor tente novamente.", 30000))
            << programa.Saida().toStdString();
    }

    ASSERT_EQ(::kill(static_cast<pid_t>(programa.Pid()), c.sinal), 0);
    EXPECT_TRUE(programa.AguardaFim(5000)) << "o programa não terminou em 5 s depois do sinal";
    EXPECT_EQ(programa.CodigoSaida(), 0) << programa.Saida().toStdString();
    if (c.tabelaPresa) {
        // Gone while the lock is still held, its waiting statement cancelled
        // (a session of a program that is gone would wait on and run it).
        EXPECT_EQ(banco.consulta(QStringLiteral("select count(*) from pg_locks where pid = %1 and relation = "
                                                "'%2'::regclass and granted")
                                     .arg(pidTrava, c.tabelaPresa)),
                  "1");
        EXPECT_TRUE(Espera([&] { return banco.consulta(sessoesMigracao) == "0"; }, 10000))
            << "a sessão das migrações ficou esperando a trava";
        trava.rollback();
        EXPECT_EQ(banco.consulta("select versaobanco from configuracao"), "1762");
    }
    // Gone before the main window: the controller never heard of it (a
    // program still running would connect within the wait).
    EXPECT_FALSE(simulador.AguardaConexao(programa.EmExecucao() ? 8000 : 500));
    programa.Encerra();
}

const CasoTermino CasosTermino[] = {
    {"login", "errada", nullptr, nullptr, SIGTERM},
    {"migracoes", "demo", "configuracao2", "ACCESS SHARE", SIGTERM},
    {"configuracao", "demo", "configuracao", "ACCESS EXCLUSIVE", SIGTERM},
    {"configuracao_sigint", "demo", "configuracao", "ACCESS EXCLUSIVE", SIGINT},
};

INSTANTIATE_TEST_SUITE_P(Momentos, TerminoAntesDaJanelaPrincipal, ::testing::ValuesIn(CasosTermino),
                         [](const ::testing::TestParamInfo<CasoTermino>& i) { return std::string(i.param.nome); });

}  // namespace
