#pragma once
// A test suite on two databases of its own, a PostgreSQL one and a MariaDB
// one, each made from the suite's SQL in its SetUpTestSuite (CriaBancos) and
// connected once for the whole suite (conexaoPg_, conexaoMy_); both are
// dropped after the suite's last test. Every test runs with the default
// format settings, and the ones before it are back after it. Suite is the
// suite class itself, so that each suite keeps its own databases.
#include "bancoteste.h"
#include "plataforma/conexao.h"
#include "plataforma/formatos.h"

#include <gtest/gtest.h>

template <class Suite>
class SuiteDoisDialetos : public ::testing::Test {
protected:
    // Databases "<prefixo>_pg" and "<prefixo>_my", with that SQL run on each;
    // the PostgreSQL one in that encoding (the test run's own by default,
    // see CodificacaoTeste).
    static void CriaBancos(const QString& prefixo, const QString& sqlPg, const QString& sqlMy,
                           CodificacaoTeste codificacao = CodificacaoTeste::Padrao) {
        pg_ = new BancoTestePg(prefixo + QStringLiteral("_pg"), QString(), codificacao);
        pg_->executa(sqlPg);
        my_ = new BancoTesteMy(prefixo + QStringLiteral("_my"));
        my_->executa(sqlMy);
        conexaoPg_ = new TConexao();
        Conecta(*conexaoPg_, *pg_);
        conexaoMy_ = new TConexao();
        Conecta(*conexaoMy_, *my_);
    }
    static void TearDownTestSuite() {
        delete conexaoPg_;
        delete conexaoMy_;
        delete pg_;
        delete my_;
        conexaoPg_ = conexaoMy_ = nullptr;
        pg_ = nullptr;
        my_ = nullptr;
    }
    void SetUp() override {
        salvo_ = FormatSettings();
        FormatSettings() = TFormatSettings();
    }
    void TearDown() override { FormatSettings() = salvo_; }

    inline static BancoTestePg* pg_ = nullptr;
    inline static BancoTesteMy* my_ = nullptr;
    inline static TConexao* conexaoPg_ = nullptr;
    inline static TConexao* conexaoMy_ = nullptr;
    TFormatSettings salvo_;
};
