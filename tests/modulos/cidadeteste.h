#pragma once
// Fixture of the city module's tests: a database of its own per test with
// two employees (ana, administrator; beto), three cities, an issuing company
// that refers to the first, and a constraint that refuses one name; the data
// modules of a login as "ana". The database has the test run's encoding
// unless a derived fixture names another (codificacao_).
#include "apoio/bancoteste.h"
#include "apoio/roteiromodal.h"
#include "componentes/dbgridc.h"
#include "componentes/modeloconsulta.h"
#include "dados/UDM1.h"
#include "dados/dbDMConexao.h"
#include "formularios/formulariobase.h"
#include "modulos/cidade/dbDMCidade.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <memory>

class CidadeTeste : public ::testing::Test {
protected:
    void SetUp() override {
        banco = std::make_unique<BancoTestePg>("cidade", "base_migrada.sql", codificacao_);
        banco->executa(
            "insert into funcionario (nome, usuario, senha, administrador) values"
            " ('ANA GERENTE', 'ana', 'a1', true), ('BETO CAIXA', 'beto', 'b2', false);"
            "insert into cidade (nomecidade, uf, codigomunicipio, regiao) values"
            " ('MARINGA', 'PR', 4115200, 'Sul'), ('LONDRINA', 'PR', 4113700, 'Sul'), ('CASCAVEL', 'PR', 4104808, 'Sul');"
            "insert into regimetributario (nomeregime) values ('SIMPLES');"
            "insert into emitente (codcidade, codregime, razaosocial) values (1, 1, 'EMPRESA');"
            // A save the server refuses.
            "alter table cidade add constraint cidade_nome_proibido check (nomecidade <> 'PROIBIDA');");
        conecta("ana", "a1");
    }
    void TearDown() override { desconecta(); }

    // A new login: new data modules, the employee read as the login does.
    void conecta(const QString& usuario, const QString& senha) {
        DM1 = new TDM1;
        DMConexao = new TDMConexao;
        Conecta(*DMConexao->DBPostgres, *banco);
        TConsulta* f = DMConexao->QFuncionarioLogado;
        f->ParamByName("usuario").SetAsString(usuario);
        f->ParamByName("senha").SetAsString(senha);
        f->Open();
        ASSERT_FALSE(f->IsEmpty());
    }
    void desconecta() {
        delete DMConexao;
        delete DM1;
        DMConexao = nullptr;
        DM1 = nullptr;
    }
    QString sql(const QString& s) const { return banco->consulta(s); }
    // A value of many lines, read through the program's connection.
    static QString texto(const QString& s) { return DMConexao->DBPostgres->ExecuteScalar(s).ParaTexto(); }

    static TDBGridC* grade(QDialog* f) { return Filho<TDBGridC>(f, "DGLista"); }
    static void posiciona(int codigo) { ASSERT_TRUE(DMCidade->QListaCidade->Locate("codcidade", Variant(qint32(codigo)))); }
    static void digita(QWidget* w, const QString& texto) {
        w->setFocus();
        QTest::keyClicks(w, texto);
    }
    static void limpa(QLineEdit* e) {
        e->setFocus();
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(e, Qt::Key_Backspace);
    }
    static void escolhe(QComboBox* c, const QString& texto) {
        c->setFocus();
        QTest::keyClick(c, Qt::Key_Home);
        while (c->currentText() != texto && c->currentIndex() < c->count() - 1) QTest::keyClick(c, Qt::Key_Down);
        EXPECT_EQ(c->currentText(), texto);
    }
    static QPushButton* botao(QWidget* f, const char* nome) { return Filho<QPushButton>(f, nome); }
    // Each named column shows the value of the grid's first row whole (the
    // cell text has 2 pixels of margin on each side).
    static void colunasCabemOValor(TDBGridC* g, std::initializer_list<const char*> campos) {
        TModeloConsulta* m = g->Modelo();
        ASSERT_GE(m->rowCount(), 1);
        const QFontMetrics fm(g->font());
        for (const char* campo : campos) {
            const int coluna = m->ColunaDoCampo(campo);
            ASSERT_GE(coluna, 0) << campo;
            const QString valor = m->data(m->index(0, coluna)).toString();
            EXPECT_GE(g->columnWidth(coluna), fm.horizontalAdvance(valor) + 4) << campo << " " << valor.toStdString();
        }
    }

    std::unique_ptr<BancoTestePg> banco;
    // Encoding of the test's database (set by a derived fixture before
    // SetUp; the test run's own by default).
    CodificacaoTeste codificacao_ = CodificacaoTeste::Padrao;
};

