// "In the open transaction, or in one of its own" against the real
// PostgreSQL: what is written, what is undone and which error the caller sees.
#include "plataforma/transacao.h"

#include "apoio/bancoteste.h"
#include "plataforma/conexao.h"
#include "plataforma/excecao.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class Transacao : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        banco_ = new BancoTestePg("transacao", QString());
        banco_->executa("create table t (n integer primary key)");
    }
    static void TearDownTestSuite() {
        delete banco_;
        banco_ = nullptr;
    }
    void SetUp() override {
        banco_->executa("delete from t");
        con_ = std::make_unique<TConexao>();
        Conecta(*con_, *banco_);
    }
    void insere(int n) { con_->Execute("insert into t (n) values (:n)", {{"n", Variant(qint32(n))}}); }
    QString linhas() const { return banco_->consulta("select coalesce(string_agg(n::text, ',' order by n), '') from t"); }

    static BancoTestePg* banco_;
    std::unique_ptr<TConexao> con_;
};
BancoTestePg* Transacao::banco_ = nullptr;

TEST_F(Transacao, PropriaGravaNoFimEDesfazNoErro) {
    EmTransacao(*con_, [&] {
        EXPECT_TRUE(con_->InTransaction());
        insere(1);
        insere(2);
    });
    EXPECT_FALSE(con_->InTransaction());
    EXPECT_EQ(linhas(), "1,2");

    // A failure undoes every statement of the transaction, then `aoFalhar`
    // runs, and the caller sees the first error (not the duplicate key of
    // a later statement, nor an error of `aoFalhar`).
    int chamadas = 0;
    try {
        EmTransacao(
            *con_,
            [&] {
                insere(3);
                throw Exception("primeiro erro");
            },
            [&] {
                ++chamadas;
                EXPECT_FALSE(con_->InTransaction());
                throw Exception("erro ao desfazer");
            });
        FAIL() << "sem exceção";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "primeiro erro");
    }
    EXPECT_EQ(chamadas, 1);
    EXPECT_FALSE(con_->InTransaction());
    EXPECT_EQ(linhas(), "1,2");

    // A statement the server refuses: the same.
    EXPECT_THROW(EmTransacao(*con_, [&] {
        insere(4);
        insere(1);
    }), EDatabaseError);
    EXPECT_EQ(linhas(), "1,2");
    insere(5);  // the connection is usable afterwards
    EXPECT_EQ(linhas(), "1,2,5");
}

TEST_F(Transacao, DentroDaAbertaNaoGravaNemDesfaz) {
    con_->StartTransaction();
    EmTransacao(*con_, [&] { insere(1); });
    EXPECT_TRUE(con_->InTransaction());
    EXPECT_EQ(linhas(), "");  // not committed yet: the opener commits
    EXPECT_THROW(EmTransacao(*con_, [&] { throw Exception("x"); }), Exception);
    EXPECT_TRUE(con_->InTransaction());  // the opener decides
    con_->Commit();
    EXPECT_EQ(linhas(), "1");

    con_->StartTransaction();
    EmTransacao(*con_, [&] { insere(2); });
    con_->Rollback();
    EXPECT_EQ(linhas(), "1");
}

}  // namespace
