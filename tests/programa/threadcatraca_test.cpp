// The link thread on its own, with a controller on loopback and the link's
// own session on a real PostgreSQL: what happens to a lookup that a lock on
// mesa holds.
#include "ThreadCatraca.h"
#include "catraca/quadro.h"
#include "catraca/requisicao.h"
#include "apoio/bancoteste.h"
#include "espera.h"
#include "plataforma/conexao.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include <chrono>
#include <memory>

namespace {

using namespace std::chrono_literals;

// The link thread connected to a controller on loopback, deciding on a
// session of its own (named `nomeAplicacao`) to the test's database, and a
// session of the test's own that can hold mesa locked.
class LinkComMesaTravada : public ::testing::Test {
protected:
    static constexpr const char* NomeAplicacao = "catraca-trava-teste";

    void SetUp() override {
        banco = std::make_unique<BancoTestePg>("threadcatraca", "base_migrada.sql");
        banco->executa("INSERT INTO mesa (nome, status) VALUES ('61', 'LIVRE'), ('62', 'LIVRE');");
        ASSERT_TRUE(controlador.listen(QHostAddress::LocalHost));
        Conecta(trava, *banco);
    }
    void TearDown() override {
        if (trava.InTransaction()) trava.Rollback();
        if (link) link->Para();
    }
    // Starts the link thread with the card deadline `prazo`, connects it and
    // has a first card answered (its session is open and its lookup ready).
    void Inicia(std::chrono::milliseconds prazo) {
        link = std::make_unique<TThreadCatraca>(prazo, 100);
        TConexao modelo;
        Conecta(modelo, *banco);
        TConfigConexaoLink config = TConfigConexaoLink::De(modelo);
        config.nomeAplicacao = QString::fromLatin1(NomeAplicacao);
        link->Inicia();
        link->Conectar(QStringLiteral("127.0.0.1"), controlador.serverPort(), config);
        ASSERT_TRUE(controlador.waitForNewConnection(5000));
        par = controlador.nextPendingConnection();
        ASSERT_TRUE(Espera([&] { return link->Conectado(); }));
        par->write(stringToBytes("01+REON+00+0]61]"));
        ASSERT_TRUE(Espera([&] { return par->bytesAvailable() >= 36; }));
        ASSERT_EQ(par->readAll(), stringToBytes(catraca::TextoAcessoLiberado));
    }
    // Sessions of the link that wait on a lock, as the server sees them.
    QString SessoesDoLinkEsperandoTrava() const {
        return banco->consulta(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = '%1' AND "
                                              "application_name = '%2' AND wait_event_type = 'Lock'")
                                   .arg(banco->nome(), QString::fromLatin1(NomeAplicacao)));
    }
    QString SessoesDoLink() const {
        return banco->consulta(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = '%1' AND "
                                              "application_name = '%2'")
                                   .arg(banco->nome(), QString::fromLatin1(NomeAplicacao)));
    }
    // Locks mesa and presents a card: its lookup waits on the lock.
    void CartaoPresoNaTrava() {
        trava.StartTransaction();
        trava.Execute("LOCK TABLE mesa IN ACCESS EXCLUSIVE MODE");
        par->write(stringToBytes("01+REON+00+0]62]"));
        ASSERT_TRUE(par->waitForBytesWritten(5000));
        ASSERT_TRUE(Espera([&] { return SessoesDoLinkEsperandoTrava() == "1"; }, 5000))
            << "a consulta do cartão não chegou a esperar a trava";
    }

    std::unique_ptr<BancoTestePg> banco;
    TConexao trava;
    QTcpServer controlador;
    QTcpSocket* par = nullptr;
    std::unique_ptr<TThreadCatraca> link;
};

// Asked to stop while a card's lookup waits on the lock, the link thread
// gives the wait up at once: it has ended long before the card's deadline
// (5 s) would have ended the wait, and the card gets no answer.
TEST_F(LinkComMesaTravada, ParadaDuranteConsultaPresaTerminaAThreadSemEsperarOPrazo) {
    Inicia(5000ms);
    CartaoPresoNaTrava();
    QElapsedTimer t;
    t.start();
    const bool terminou = link->Para(500ms);
    const qint64 ms = t.elapsed();
    EXPECT_TRUE(terminou) << "a thread do link não terminou em 500 ms (prazo do cartão: 5 s)";
    EXPECT_TRUE(link->Encerrada());
    std::printf("[ parada com consulta presa ] thread encerrada em %lld ms\n", static_cast<long long>(ms));
    trava.Commit();
    EXPECT_FALSE(par->waitForReadyRead(300));
    EXPECT_EQ(par->bytesAvailable(), 0);
}

// The link's own session runs with the server's statement time limit at the
// card's deadline: a lookup given up at that deadline is also ended on the
// server, while the lock still holds (no session is left waiting for it),
// and the session is kept for the next card.
TEST_F(LinkComMesaTravada, ConsultaDesistidaTerminaNoServidorEASessaoFica) {
    Inicia(1000ms);
    CartaoPresoNaTrava();
    // The deadline, the server's own limit and a margin; the lock holds
    // all the while.
    EXPECT_TRUE(Espera([&] { return SessoesDoLinkEsperandoTrava() == "0"; }, 3000))
        << "a sessão do link continua esperando a trava depois do prazo do cartão";
    EXPECT_EQ(SessoesDoLink(), "1");
    EXPECT_EQ(par->bytesAvailable(), 0);
    trava.Commit();
    par->write(stringToBytes("01+REON+00+0]61]"));
    ASSERT_TRUE(Espera([&] { return par->bytesAvailable() >= 36; }));
    EXPECT_EQ(par->readAll(), stringToBytes(catraca::TextoAcessoLiberado));
    EXPECT_EQ(SessoesDoLink(), "1");
}

}  // namespace
