// A session the server ended under the program (a restart of the server
// does the same to every session as pg_terminate_backend does to one): the
// next statement runs on a new session when nothing was sent on the old one
// and no transaction was open on it; otherwise the loss is said in
// Portuguese, and a statement already sent is never sent again.
#include "apoio/suitepg.h"
#include "plataforma/conexao.h"
#include "plataforma/consulta.h"
#include "plataforma/excecao.h"
#include "plataforma/transacao.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace {

class SessaoPerdida : public SuitePg<SessaoPerdida> {
protected:
    static void SetUpTestSuite() {
        CriaBanco("sessao_perdida", QString(), "create table marca (n int); create sequence vez;");
    }
    void SetUp() override {
        SuitePg::SetUp();
        Conecta(outra_, *banco_);
        outra_.Execute("truncate marca");
        outra_.Execute("select setval('vez', 1, false)");
    }
    int pid() { return con_->ExecuteScalar("select pg_backend_pid()").ParaInt32(); }
    void encerra(int sessao) { banco_->encerraSessao(sessao); }
    int marcas() { return outra_.ExecuteScalar("select count(*) from marca").ParaInt32(); }
    static void esperaPerda(const std::function<void()>& f) {
        try {
            f();
            ADD_FAILURE() << "no failure";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), MensagemConexaoPerdida());
        }
    }

    TConexao outra_;
};

// Idle when the server ended it: a dataset opened, a statement that writes,
// a prepared statement and a transaction all run at once on a new session,
// each once.
TEST_F(SessaoPerdida, OciosaConectaDeNovoSemErro) {
    const std::function<void(TConexao&)> usos[] = {
        [](TConexao& c) {
            TConsulta q(&c);
            q.SetSQL("select n from marca");
            q.Open();
            c.Execute("insert into marca values (1)");
        },
        [](TConexao& c) { c.Execute("insert into marca values (1)"); },
        [](TConexao& c) { c.ExecutaPreparadoPg("insert into marca values ($1)", {QByteArray("1")}); },
        [](TConexao& c) { EmTransacao(c, [&] { c.Execute("insert into marca values (1)"); }); },
    };
    int esperadas = 0;
    for (const auto& uso : usos) {
        SCOPED_TRACE(esperadas);
        const int antes = pid();
        encerra(antes);
        try {
            uso(*con_);
        } catch (const Exception& e) {
            ADD_FAILURE() << e.Message().toStdString();
        }
        EXPECT_EQ(marcas(), ++esperadas);
        EXPECT_NE(pid(), antes);
    }
}

// Ended by a server that does not take a new session yet (still starting:
// here the connection points at a port nobody listens on): the loss is said
// in Portuguese, not in libpq's words, at every try until the server is
// back; then the next statement runs.
TEST_F(SessaoPerdida, ServidorQueAindaNaoVoltouDizQueFoiPerdida) {
    const int porta = con_->Port();
    con_->SetPort(1);
    encerra(pid());
    for (int vez = 0; vez < 2; ++vez) esperaPerda([&] { con_->Execute("insert into marca values (1)"); });
    con_->SetPort(porta);
    con_->Execute("insert into marca values (2)");
    EXPECT_EQ(outra_.ExecuteScalar("select string_agg(n::text, ',') from marca").ParaTexto(), "2");
}

// Ended inside an open transaction: what was written in it is gone, and the
// rest of the transaction does not go on in a new session as if nothing
// happened: the loss is raised, and the next use connects again.
TEST_F(SessaoPerdida, DentroDaTransacaoDizQueFoiPerdida) {
    esperaPerda([&] {
        EmTransacao(*con_, [&] {
            con_->Execute("insert into marca values (1)");
            encerra(pid());
            con_->Execute("insert into marca values (2)");
        });
    });
    EXPECT_FALSE(con_->InTransaction());
    EXPECT_EQ(marcas(), 0);
    con_->Execute("insert into marca values (3)");
    EXPECT_EQ(marcas(), 1);
}

// Ended while a statement ran: through the driver and through the prepared
// statements alike, the loss is said in Portuguese and the statement (one
// that takes a sequence value, which no rollback gives back) ran once.
TEST_F(SessaoPerdida, DuranteUmComandoNaoORepete) {
    const std::function<void(TConexao&)> comandos[] = {
        [](TConexao& c) { c.Execute("select nextval('vez'), pg_sleep(60)"); },
        [](TConexao& c) { c.ExecutaPreparadoPg("select nextval('vez'), pg_sleep($1)", {QByteArray("60")}); },
    };
    int vez = 0;
    for (const auto& comando : comandos) {
        SCOPED_TRACE(vez);
        const int sessao = pid();
        std::thread lado([&] {
            TConexao vigia;
            Conecta(vigia, *banco_);
            const auto dormindo = [&] {
                return vigia.ExecuteScalar("select count(*) from pg_stat_activity where pid = :pid and "
                                           "wait_event = 'PgSleep'",
                                           {{"pid", Variant(qint32(sessao))}})
                           .ParaInt32() == 1;
            };
            for (int i = 0; i < 1000 && !dormindo(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            vigia.Execute("select pg_terminate_backend(:pid)", {{"pid", Variant(qint32(sessao))}});
        });
        esperaPerda([&] { comando(*con_); });
        lado.join();
        EXPECT_EQ(outra_.ExecuteScalar("select last_value from vez").ParaInt32(), ++vez);
        EXPECT_NE(pid(), sessao);
    }
}

}  // namespace
