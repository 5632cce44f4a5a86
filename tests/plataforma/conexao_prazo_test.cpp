// Statements the connection keeps prepared, and the deadline of a statement
// or a connection attempt, against the real PostgreSQL and against a
// listener that accepts and never answers.
#include "apoio/bancoteste.h"
#include "apoio/suitepg.h"
#include "espera.h"
#include "plataforma/conexao.h"
#include "plataforma/consulta.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTcpServer>

#include <thread>
#include <vector>

#include <libpq-fe.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// How often the wait looks at the watched descriptor in these cases (the
// link uses its own pace).
constexpr int IntervaloOlhadaMs = 50;

class ConexaoPrazo : public SuitePg<ConexaoPrazo> {
protected:
    static void SetUpTestSuite() { CriaBanco("conexao_prazo"); }

    int preparadasNoServidor() {
        TResultadoPg r = con_->ExecutaPreparadoPg("select count(*) from pg_prepared_statements where name like $1",
                                                 {QByteArray("pavik_p%")});
        return QByteArray(PQgetvalue(r.get(), 0, 0)).toInt();
    }
};

TEST_F(ConexaoPrazo, MesmoTextoPreparadoUmaVezEPreparadoDeNovoQuandoOServidorEsquece) {
    const QByteArray texto = "select $1::int + 1";
    for (int k = 0; k < 3; ++k) {
        TResultadoPg r = con_->ExecutaPreparadoPg(texto, {QByteArray::number(k)});
        EXPECT_EQ(QByteArray(PQgetvalue(r.get(), 0, 0)).toInt(), k + 1);
    }
    EXPECT_EQ(preparadasNoServidor(), 2);  // this one and the counting one
    EXPECT_EQ(con_->PreparadasPg(), 2);

    // The server drops them behind the program's back: the next run
    // prepares again instead of failing.
    con_->Execute("deallocate all");
    TResultadoPg r = con_->ExecutaPreparadoPg(texto, {QByteArray("41")});
    EXPECT_EQ(QByteArray(PQgetvalue(r.get(), 0, 0)).toInt(), 42);

    // A table changed under a prepared statement: prepared again too.
    con_->Execute("create table muda (a int)");
    con_->Execute("insert into muda values (1)");
    const QByteArray sel = "select * from muda where a = $1";
    EXPECT_EQ(PQnfields(con_->ExecutaPreparadoPg(sel, {QByteArray("1")}).get()), 1);
    con_->Execute("alter table muda add column b int default 7");
    TResultadoPg depois = con_->ExecutaPreparadoPg(sel, {QByteArray("1")});
    EXPECT_EQ(PQnfields(depois.get()), 2);
    // The stale plan went from the server too: what the session holds
    // prepared is exactly what the connection keeps (the counting one, the
    // sum and the new select).
    EXPECT_EQ(preparadasNoServidor(), 3);
    EXPECT_EQ(con_->PreparadasPg(), 3);

    // NULL values and a failing statement keep the session usable.
    EXPECT_TRUE(PQgetisnull(con_->ExecutaPreparadoPg("select $1::text", {std::nullopt}).get(), 0, 0));
    EXPECT_THROW(con_->ExecutaPreparadoPg("select 1 / $1::int", {QByteArray("0")}), EDatabaseError);
    EXPECT_EQ(QByteArray(PQgetvalue(con_->ExecutaPreparadoPg("select 1 / $1::int", {QByteArray("1")}).get(), 0, 0)),
              "1");
}

TEST_F(ConexaoPrazo, ComandoDemoradoDesisteNoPrazoEAProximaUsoReconecta) {
    QElapsedTimer t;
    t.start();
    {
        TPrazoConexao prazo(*con_, 300ms);
        EXPECT_THROW(con_->ExecutaPreparadoPg("select pg_sleep($1::float)", {QByteArray("5")}), EPrazoEsgotado);
    }
    EXPECT_LT(t.elapsed(), 2000);
    EXPECT_FALSE(con_->Connected());
    // No deadline now: the next statement connects again and runs.
    TResultadoPg r = con_->ExecutaPreparadoPg("select $1::int * 2", {QByteArray("21")});
    EXPECT_EQ(QByteArray(PQgetvalue(r.get(), 0, 0)).toInt(), 42);

    // Through a dataset the same.
    TConsulta q(con_.get());
    q.SetSQL("select pg_sleep(:s) as p");
    q.ParamByName("s").SetAsFloat(5);
    t.restart();
    {
        TPrazoConexao prazo(*con_, 300ms);
        EXPECT_THROW(q.Open(), EPrazoEsgotado);
    }
    EXPECT_LT(t.elapsed(), 2000);
    q.ParamByName("s").SetAsFloat(0);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 1);
}

// With a statement time limit on the session, a statement given up at its
// deadline (here one waiting on a lock another session holds) is left to the
// server, which ends it by that limit: the session is kept, no server
// backend is left behind for each attempt, and once the lock goes the next
// statement runs at once on the same session.
TEST_F(ConexaoPrazo, ComandoPresoNumBloqueioDesisteNoPrazoSemDeixarSessoes) {
    con_->Execute("create table bloqueada (a int)");
    con_->Execute("insert into bloqueada values (1)");
    TConexao c;
    c.SetLimiteComandoMs(400);
    Conecta(c, *banco_);
    const QByteArray pid = PQgetvalue(c.ExecutaPreparadoPg("select pg_backend_pid()::text", {}).get(), 0, 0);
    const auto sessoes = [&] {
        return banco_->consulta(QStringLiteral("select count(*) from pg_stat_activity where datname = '%1'")
                                    .arg(banco_->nome()));
    };

    con_->StartTransaction();
    con_->Execute("lock table bloqueada in access exclusive mode");
    const QString antes = sessoes();
    for (int i = 0; i < 6; ++i) {
        QElapsedTimer t;
        t.start();
        {
            TPrazoConexao prazo(c, 150ms);
            EXPECT_THROW(c.ExecutaPreparadoPg("select count(*) from bloqueada", {}), EPrazoEsgotado);
        }
        EXPECT_LT(t.elapsed(), 1000);
        EXPECT_TRUE(c.Connected());
        EXPECT_TRUE(c.ComandoPendente());
        EXPECT_EQ(sessoes(), antes) << "tentativa " << i;
    }
    con_->Commit();

    QElapsedTimer t;
    t.start();
    TResultadoPg r = c.ExecutaPreparadoPg("select pg_backend_pid()::text, (select count(*) from bloqueada)::text", {});
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_EQ(QByteArray(PQgetvalue(r.get(), 0, 0)), pid);
    EXPECT_EQ(QByteArray(PQgetvalue(r.get(), 0, 1)), "1");
    EXPECT_FALSE(c.ComandoPendente());
}

// While a statement is waited for, a watched descriptor is looked at every
// few tens of milliseconds; each look that found it empty is reported with
// the instant taken before it, and once it holds data it is left alone. No
// look is ever dated after the data came.
TEST_F(ConexaoPrazo, AEsperaOlhaODescritorVigiadoEnquantoEleEstaVazio) {
    int par[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, par), 0);
    std::vector<TConexao::Relogio::time_point> vistos;
    con_->SetVigia({[&] { return par[0]; }, [&](TConexao::Relogio::time_point t) { vistos.push_back(t); }, {}, IntervaloOlhadaMs});
    TConexao::Relogio::time_point escrito{};
    std::thread escritor([&] {
        std::this_thread::sleep_for(250ms);
        [[maybe_unused]] const auto n = ::write(par[1], "x", 1);
        escrito = TConexao::Relogio::now();
    });
    const auto inicio = TConexao::Relogio::now();
    con_->ExecutaPreparadoPg("select pg_sleep($1::float)", {QByteArray("0.6")});
    escritor.join();
    con_->SetVigia({});
    ::close(par[0]);
    ::close(par[1]);

    ASSERT_GE(vistos.size(), 3u);
    for (const auto& t : vistos) {
        EXPECT_GE(t, inicio);
        EXPECT_LT(t, escrito);
    }
    // Looked at often while empty: the last look came shortly before the
    // data (allowing for a busy machine).
    EXPECT_LT(escrito - vistos.back(), 250ms);
}

// The owner of the watched descriptor is told of every look, also once the
// descriptor holds data and is no longer looked at: it follows what its own
// timers cannot while the wait holds its thread, to the wait's end.
TEST_F(ConexaoPrazo, AEsperaAvisaCadaOlhadaMesmoComDadosNoDescritor) {
    int par[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, par), 0);
    ASSERT_EQ(::write(par[1], "x", 1), 1);  // data there from the start
    std::vector<TConexao::Relogio::time_point> olhadas;
    con_->SetVigia({[&] { return par[0]; }, [](TConexao::Relogio::time_point) {},
                    [&] { olhadas.push_back(TConexao::Relogio::now()); }, IntervaloOlhadaMs});
    const auto inicio = TConexao::Relogio::now();
    con_->ExecutaPreparadoPg("select pg_sleep($1::float)", {QByteArray("0.6")});
    const auto fim = TConexao::Relogio::now();
    con_->SetVigia({});
    ::close(par[0]);
    ::close(par[1]);

    ASSERT_GE(olhadas.size(), 3u);
    // None missing for long, from the wait's start to its end (allowing for a
    // busy machine).
    TConexao::Relogio::time_point anterior = inicio;
    for (const auto& t : olhadas) {
        EXPECT_LT(t - anterior, 300ms);
        anterior = t;
    }
    EXPECT_LT(fim - olhadas.back(), 300ms);
}

TEST(ConexaoServidorMudo, ConexaoDesisteNoTempoLimiteENoPrazo) {
    // Accepts the TCP connection and never says a word.
    QTcpServer mudo;
    ASSERT_TRUE(mudo.listen(QHostAddress::LocalHost, 0));
    TConexao c;
    c.SetServer("127.0.0.1");
    c.SetPort(mudo.serverPort());
    c.SetUsername("postgres");
    c.SetDatabase("qualquer");
    EXPECT_EQ(c.ConnectTimeout(), TConexao::TempoLimitePadrao);  // every connection has one

    c.SetConnectTimeout(2);
    QElapsedTimer t;
    t.start();
    EXPECT_THROW(c.Connect(), EDatabaseError);
    EXPECT_LT(t.elapsed(), 6000);

    c.SetConnectTimeout(30);
    t.restart();
    {
        TPrazoConexao prazo(c, 500ms);
        EXPECT_THROW(c.Connect(), EDatabaseError);
    }
    EXPECT_LT(t.elapsed(), 6000);  // libpq waits whole seconds, 2 at least
    EXPECT_FALSE(c.Connected());
}

}  // namespace
