// Administrator authorisation by card and by the password dialog, on a real
// database, the dialog driven through the modal-form seam.
#include "utilitarios/adm.h"

#include "apoio/bancoteste.h"
#include "apoio/gravadordialogos.h"
#include "apoio/roteiromodal.h"
#include "dados/UDM1.h"
#include "dados/dbDMConexao.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class LiberacaoAdm : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        banco_ = new BancoTestePg("adm", "base_migrada.sql");
        banco_->executa(
            "insert into funcionario (nome, usuario, senha, administrador) values"
            " ('ANA GERENTE', 'ana', 'segredo1', true), ('BRUNO CAIXA', 'bruno', 'segredo2', false);");
    }
    static void TearDownTestSuite() {
        delete banco_;
        banco_ = nullptr;
    }
    void SetUp() override {
        DM1 = new TDM1;
        DMConexao = new TDMConexao;
        Conecta(*DMConexao->DBPostgres, *banco_);
        banco_->executa("delete from operacaoadm;");
    }
    void TearDown() override {
        delete DMConexao;
        delete DM1;
    }
    void configura(bool cartao, const QString& prefixo) {
        banco_->executa(QStringLiteral("update configuracao2 set retaguardausacartaosenhaadm = %1;"
                                       "update configuracao set pdvprefixocartao = '%2';")
                            .arg(cartao ? "true" : "false", prefixo));
        DMConexao->QConfiguracao->Close();
    }
    int linhasOperacao() const { return banco_->consulta("select count(*) from operacaoadm").toInt(); }

    static BancoTestePg* banco_;
};
BancoTestePg* LiberacaoAdm::banco_ = nullptr;

// The dialog's script: choose the employee by name and type the password;
// `botao` "Confirmar", "Cancelar", or empty to close the window without a
// button.
RoteiroModal::Roteiro respondeDialogo(const QString& nome, const QString& senha, const QString& botao) {
    return [=](QDialog* f) {
        auto* lista = Filho<QComboBox>(f, "DBLookupComboBox1");
        EXPECT_EQ(lista->currentIndex(), -1);  // no choice when shown
        lista->setCurrentIndex(lista->findText(nome));
        auto* senhaEdit = Filho<QLineEdit>(f, "Edit2");
        senhaEdit->setFocus();
        QTest::keyClicks(senhaEdit, senha);
        if (botao == "Confirmar") QTest::mouseClick(Filho<QPushButton>(f, "BitBtn1"), Qt::LeftButton);
        else if (botao == "Cancelar") Tecla(f, Qt::Key_Escape);  // Esc presses Cancelar
        else f->reject();
    };
}

TEST_F(LiberacaoAdm, CartoesComPrefixo) {
    configura(true, "ADM");
    const QString ana = banco_->consulta("select codfuncionario from funcionario where usuario = 'ana'");
    const QString bruno = banco_->consulta("select codfuncionario from funcionario where usuario = 'bruno'");
    struct Caso {
        bool leu;        // the prompt was confirmed
        QString cartao;
        bool liberado;
    } casos[] = {
        {true, "ADM" + ana, true},
        {true, "adm" + ana, true},    // the prefix in any letter case
        {true, "ADM" + bruno, false}, // not an administrator
        {true, ana, false},           // no prefix
        {true, "ADMxyz", false},      // not a code
        {true, "ADM999", false},      // no such employee
        {true, "", false},
        {false, "ADM" + ana, false},  // prompt cancelled
    };
    int concedidas = 0;
    for (const Caso& c : casos) {
        GravadorDialogos dialogos;
        dialogos.responde(c.leu, c.cartao);
        DM1->CodFuncionarioLiberacao = -7;
        const bool r = LiberacaoADM(0, "Ver Histórico", "FHistoricoCidade");
        EXPECT_EQ(r, c.liberado) << c.cartao.toStdString();
        ASSERT_FALSE(dialogos.pedidos().isEmpty());
        EXPECT_EQ(dialogos.pedidos().first().origem, "ObterValorCampo");
        if (c.liberado) {
            ++concedidas;
            EXPECT_EQ(DM1->CodFuncionarioLiberacao, ana.toInt());
            EXPECT_EQ(dialogos.pedidos().size(), 1);
        } else {
            EXPECT_EQ(dialogos.textos().last(), "Cartão Inválido!") << c.cartao.toStdString();
            EXPECT_EQ(DM1->CodFuncionarioLiberacao, -7);  // a refused card leaves the last code
        }
    }
    EXPECT_EQ(linhasOperacao(), concedidas);
    EXPECT_EQ(banco_->consulta("select formulario || '|' || tipooperacao || '|' || codusuario from operacaoadm limit 1"),
              "FHistoricoCidade|Ver Histórico|" + ana);
}

TEST_F(LiberacaoAdm, DialogoDeSenha) {
    configura(false, "ADM");
    struct Caso {
        int modo;
        QString nome, senha, botao;
        bool liberado;
        bool perdeAdm = false;  // loses `administrador` while the dialog is open
    } casos[] = {
        {0, "ANA GERENTE", "segredo1", "Confirmar", true},
        {0, "ANA GERENTE", "errada", "Confirmar", false},
        {0, "", "segredo1", "Confirmar", false},  // nobody chosen
        {0, "ANA GERENTE", "segredo1", "Cancelar", false},
        {1, "BRUNO CAIXA", "segredo2", "Confirmar", true},  // "anyone" mode
        {2, "ANA GERENTE", "segredo1", "Confirmar", true},
        // Offered when the dialog opened, no administrator any more when she
        // confirms: the right password grants nothing.
        {0, "ANA GERENTE", "segredo1", "Confirmar", false, true},
        // Closed without a button right after a grant: the earlier result
        // is not reused.
        {0, "ANA GERENTE", "segredo1", "", false},
    };
    int concedidas = 0;
    for (const Caso& c : casos) {
        GravadorDialogos dialogos;
        RoteiroModal roteiro;
        RoteiroModal::Roteiro responde = respondeDialogo(c.nome, c.senha, c.botao);
        if (c.perdeAdm)
            responde = [responde](QDialog* f) {
                banco_->executa("update funcionario set administrador = false where usuario = 'ana';");
                responde(f);
            };
        roteiro.espera("FADM", responde);
        const bool r = LiberacaoADM(c.modo, "op", "form");
        if (c.perdeAdm) banco_->executa("update funcionario set administrador = true where usuario = 'ana';");
        EXPECT_EQ(r, c.liberado) << c.modo << " " << c.nome.toStdString() << " " << c.botao.toStdString();
        if (c.liberado) {
            ++concedidas;
            EXPECT_TRUE(dialogos.textos().isEmpty());
            EXPECT_GT(DM1->CodFuncionarioLiberacao, 0);
        } else {
            EXPECT_EQ(dialogos.textos(), QStringList{"Senha Incorreta!"});
            EXPECT_EQ(DM1->CodFuncionarioLiberacao, 0);
        }
    }
    EXPECT_EQ(linhasOperacao(), concedidas);
}

// On a LATIN1 database a password with a character it cannot hold ("ā") is
// as wrong as any other: "Senha Incorreta!", nothing granted, nothing sent to
// the server; the right password still grants.
TEST(LiberacaoAdmLatin1, SenhaQueOBancoNaoGuardaEIncorreta) {
    BancoTestePg banco("adm_latin1", "base_migrada.sql", CodificacaoTeste::Latin1);
    banco.executa("insert into funcionario (nome, usuario, senha, administrador) values"
                  " ('ANA GERENTE', 'ana', 'segredo1', true);"
                  "update configuracao2 set retaguardausacartaosenhaadm = false;");
    DM1 = new TDM1;
    DMConexao = new TDMConexao;
    Conecta(*DMConexao->DBPostgres, banco);
    const struct {
        QString senha;
        bool liberado;
    } casos[] = {{QStringLiteral("segredoā"), false}, {"segredo1", true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.senha.toStdString());
        GravadorDialogos dialogos;
        RoteiroModal roteiro;
        roteiro.espera("FADM", [&](QDialog* f) {
            auto* lista = Filho<QComboBox>(f, "DBLookupComboBox1");
            lista->setCurrentIndex(lista->findText("ANA GERENTE"));
            auto* senha = Filho<QLineEdit>(f, "Edit2");
            senha->setFocus();
            // Typed key by key, the letter outside ASCII included.
            for (QChar l : c.senha) QTest::sendKeyEvent(QTest::Click, senha, Qt::Key_unknown, QString(l), Qt::NoModifier);
            EXPECT_EQ(senha->text(), c.senha);
            QTest::mouseClick(Filho<QPushButton>(f, "BitBtn1"), Qt::LeftButton);
        });
        EXPECT_EQ(LiberacaoADM(0, "op", "form"), c.liberado);
        EXPECT_FALSE(roteiro.pendente());
        EXPECT_EQ(dialogos.textos(), c.liberado ? QStringList() : QStringList{"Senha Incorreta!"});
    }
    EXPECT_EQ(banco.consulta("select count(*) from operacaoadm"), "1");
    delete DMConexao;
    delete DM1;
}

// The administrators-only list offers no other employee, and with the card
// flag on mode 1 still shows the dialog.
TEST_F(LiberacaoAdm, ListaDoDialogoPorModo) {
    configura(true, "ADM");
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    QStringList nomes0, nomes1;
    auto nomes = [](QStringList* destino) {
        return [destino](QDialog* f) {
            auto* lista = Filho<QComboBox>(f, "DBLookupComboBox1");
            for (int i = 0; i < lista->count(); ++i) *destino << lista->itemText(i);
            f->reject();
        };
    };
    roteiro.espera("FADM", nomes(&nomes1));
    EXPECT_FALSE(LiberacaoADM(1, "op", "form"));
    configura(false, "ADM");
    roteiro.espera("FADM", nomes(&nomes0));
    EXPECT_FALSE(LiberacaoADM(0, "op", "form"));
    EXPECT_EQ(nomes1, (QStringList{"ANA GERENTE", "BRUNO CAIXA"}));
    EXPECT_EQ(nomes0, (QStringList{"ANA GERENTE"}));
}

TEST(CodigoDoCartao, PrefixoRemovidoSemDistinguirCaixa) {
    EXPECT_EQ(CodigoDoCartao("ADM12", "ADM"), "12");
    EXPECT_EQ(CodigoDoCartao("adm12", "ADM"), "12");
    EXPECT_EQ(CodigoDoCartao("12ADM3adm", "ADM"), "123");
    EXPECT_EQ(CodigoDoCartao("12", "ADM"), "");
    EXPECT_EQ(CodigoDoCartao("ADM12", ""), "");
    EXPECT_EQ(CodigoDoCartao("", "ADM"), "");
}

}  // namespace
