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

#include <libpq-fe.h>

using namespace std::chrono_literals;

namespace {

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
