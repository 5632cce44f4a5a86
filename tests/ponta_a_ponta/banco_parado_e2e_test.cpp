// The real program when its database stops answering: the connection stays
// up but nothing comes back (a relay between the program and PostgreSQL that
// holds every byte). A card must then get no answer at all, never a late
// one, and the program must answer again once the database does.
#include "programa.h"
#include "proxypausavel.h"
#include "simuladorcatraca.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>

namespace {

const QString Liberado = QStringLiteral("01+REON+00+6]5]Acesso liberado]");

QByteArray Requisicao(const QString& codigo) { return stringToBytes(SimuladorCatraca::TextoRequisicao(codigo)); }

TEST(BancoParadoPontaAPonta, CartaoSemRespostaNuncaLiberacaoAtrasadaEVoltaAResponder) {
    BancoTestePg banco("e2e_parado", "base_migrada.sql");
    SimuladorCatraca simulador;
    ASSERT_TRUE(simulador.Escuta());
    banco.executaArquivo(PastaFonte() + "/db/demo.sql");
    {
        QFile f(PastaFonte() + "/db/demo_catraca.sql");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        banco.executa(QString::fromUtf8(f.readAll()).replace(":porta_catraca", QString::number(simulador.Porta())));
    }
    ProxyPausavel proxy(banco.servidor().host, banco.servidor().porta);
    ASSERT_TRUE(proxy.Escuta());
    auto ini = ProgramaEmTeste::IniPara(banco, "demo", "demo");
    ini["bd/host"] = "127.0.0.1";
    ini["dadosbanco/porta"] = QString::number(proxy.Porta());
    ProgramaEmTeste programa(ini);
    programa.Inicia();
    ASSERT_TRUE(simulador.AguardaConexao(40000)) << programa.Saida().toStdString();

    simulador.EnviaBytes(Requisicao("123"));
    ASSERT_TRUE(simulador.AguardaRecebidos(1, 5000));
    EXPECT_EQ(simulador.Recebidos(), QStringList{Liberado});

    // The database stalls for 10 s while three cards of a free tab come in;
    // the controller waits 3 s for each. None may be answered, not even when
    // the database wakes up.
    proxy.Pausa();
    simulador.LimpaRecebidos();
    QElapsedTimer relogio;
    relogio.start();
    for (int k = 0; k < 3; ++k) {
        simulador.EnviaBytes(Requisicao("123"));
        simulador.Aguarda([] { return false; }, 500);
    }
    simulador.Aguarda([&] { return relogio.elapsed() >= 10000; }, 12000);
    EXPECT_TRUE(simulador.Recebidos().isEmpty()) << "respostas com o banco parado: "
                                                 << simulador.Recebidos().join(", ").toStdString();
    proxy.Retoma();
    simulador.Aguarda([] { return false; }, 3000);
    EXPECT_TRUE(simulador.Recebidos().isEmpty()) << "respostas atrasadas: "
                                                 << simulador.Recebidos().join(", ").toStdString();

    // The database answers again: so does the program, on a new session.
    simulador.LimpaRecebidos();
    simulador.EnviaBytes(Requisicao("123"));
    EXPECT_TRUE(simulador.AguardaRecebidos(1, 8000)) << programa.Saida().toStdString();
    EXPECT_EQ(simulador.Recebidos(), QStringList{Liberado});
    EXPECT_TRUE(programa.EmExecucao());
}

}  // namespace
