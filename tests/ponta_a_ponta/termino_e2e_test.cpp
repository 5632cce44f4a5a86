// Asked to end (SIGTERM) before its main window exists, the program ends by
// itself within 5 s, without that window and without ever connecting to the
// controller: while it waits at the login window (a wrong password keeps it
// there), and while the migrations at login are held by a lock that another
// session keeps on the table the last version alters (that version is then
// not recorded).
#include "programa.h"
#include "simuladorcatraca.h"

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
    bool migracaoPresa;
};

void PrintTo(const CasoTermino& c, std::ostream* os) { *os << c.nome; }

class TerminoAntesDaJanelaPrincipal : public ::testing::TestWithParam<CasoTermino> {};

TEST_P(TerminoAntesDaJanelaPrincipal, SigtermEncerraEmCincoSegundosSemAJanela) {
    const CasoTermino& c = GetParam();
    BancoTestePg banco(QStringLiteral("e2e_termino_%1").arg(c.nome), "base_migrada.sql");
    banco.executaArquivo(PastaFonte() + "/db/demo.sql");
    SimuladorCatraca simulador;
    ASSERT_TRUE(simulador.Escuta());
    banco.executa(QStringLiteral("UPDATE configuracao2 SET torvex_ip = '127.0.0.1', torvex_porta = %1;")
                      .arg(simulador.Porta()));

    // The last version (it alters configuracao2) waits for this session's
    // lock for as long as the test keeps it.
    QSqlDatabase trava;
    if (c.migracaoPresa) {
        banco.executa("UPDATE configuracao SET versaobanco = '1762';");
        trava = banco.abreConexao(QStringLiteral("trava_termino"));
        QSqlQuery q(trava);
        ASSERT_TRUE(trava.transaction() && q.exec("LOCK TABLE configuracao2 IN ACCESS SHARE MODE"))
            << q.lastError().text().toStdString();
    }

    ProgramaEmTeste programa(ProgramaEmTeste::IniPara(banco, "demo", c.senha));
    programa.Inicia();
    if (c.migracaoPresa) {
        const QString presa = QStringLiteral(
                                  "select count(*) from pg_stat_activity where datname = '%1' and "
                                  "application_name = 'PavikAtualizacao' and wait_event_type = 'Lock'")
                                  .arg(banco.nome());
        QDeadlineTimer prazo(40000);
        while (banco.consulta(presa) != "1" && !prazo.hasExpired() && programa.EmExecucao()) QThread::msleep(100);
        ASSERT_EQ(banco.consulta(presa), "1") << programa.Saida().toStdString();
    } else {
        ASSERT_TRUE(programa.AguardaDialogo("Senha ou Usuário incorreto, por favor tente novamente.", 30000))
            << programa.Saida().toStdString();
    }

    ASSERT_EQ(::kill(static_cast<pid_t>(programa.Pid()), SIGTERM), 0);
    EXPECT_TRUE(programa.AguardaFim(5000)) << "o programa não terminou em 5 s depois do SIGTERM";
    EXPECT_EQ(programa.CodigoSaida(), 0) << programa.Saida().toStdString();
    if (c.migracaoPresa) {
        trava.rollback();
        EXPECT_EQ(banco.consulta("select versaobanco from configuracao"), "1762");
    }
    // Gone before the main window: the controller never heard of it (a
    // program still running would connect within the wait).
    EXPECT_FALSE(simulador.AguardaConexao(programa.EmExecucao() ? 8000 : 500));
    programa.Encerra();
}

const CasoTermino CasosTermino[] = {
    {"login", "errada", false},
    {"migracoes", "demo", true},
};

INSTANTIATE_TEST_SUITE_P(Momentos, TerminoAntesDaJanelaPrincipal, ::testing::ValuesIn(CasosTermino),
                         [](const ::testing::TestParamInfo<CasoTermino>& i) { return std::string(i.param.nome); });

}  // namespace
