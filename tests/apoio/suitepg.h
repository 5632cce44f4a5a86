#pragma once
// A test suite on its own PostgreSQL database: the suite creates it in its
// SetUpTestSuite with CriaBanco (a fixture of db/, then the suite's own SQL),
// in the encoding given (the test run's own by default, see
// CodificacaoTeste); it is dropped after the suite's last test, and every
// test gets a fresh program connection con_ to it. Suite is the suite class itself, so that
// each suite keeps its own database:
//     class ItemPg : public SuitePg<ItemPg> {
//         static void SetUpTestSuite() { CriaBanco("item", "", "create table item (...)"); }
//     };
#include "bancoteste.h"
#include "plataforma/conexao.h"
#include "plataforma/consulta.h"

#include <gtest/gtest.h>

#include <memory>

template <class Suite>
class SuitePg : public ::testing::Test {
protected:
    static void CriaBanco(const QString& prefixo, const QString& fixture = QStringLiteral("base.sql"),
                          const QString& sql = QString(),
                          CodificacaoTeste codificacao = CodificacaoTeste::Padrao) {
        banco_ = new BancoTestePg(prefixo, fixture, codificacao);
        if (!sql.isEmpty()) banco_->executa(sql);
    }
    static void TearDownTestSuite() {
        delete banco_;
        banco_ = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(banco_) << "a suíte não criou seu banco";
        con_ = std::make_unique<TConexao>();
        preparaConexao(*con_);
        Conecta(*con_, *banco_);
    }
    // Settings of the connection before it connects.
    virtual void preparaConexao(TConexao&) {}
    // A query of the test's connection with this SQL (not opened).
    std::unique_ptr<TConsulta> consulta(const QString& sql) {
        auto q = std::make_unique<TConsulta>(con_.get());
        q->SetSQL(sql);
        return q;
    }

    inline static BancoTestePg* banco_ = nullptr;
    std::unique_ptr<TConexao> con_;
};
