// The issuing-company form and the tax-regime module on a real PostgreSQL
// (the form's save over another station's change on MariaDB too), driven
// offscreen through the modal-form seam; the database checked with SQL
// afterwards.
#include "apoio/espera.h"
#include "apoio/bancoteste.h"
#include "apoio/gravadordialogos.h"
#include "apoio/roteiromodal.h"
#include "componentes/dbeditc.h"
#include "componentes/fontedados.h"
#include "componentes/dbgridc.h"
#include "componentes/dblookupcomboboxc.h"
#include "dados/UDM1.h"
#include "dados/dbDMConexao.h"
#include "formularios/gravacaocadastro.h"
#include "modulos/emitente/uEmitente.h"
#include "modulos/regimetributario/cFuncoesModuloRegime_Tributario.h"
#include "modulos/regimetributario/dbDMRegime_Tributario.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace {

// The issuing company's form over a company database, PostgreSQL (the
// migrated base) or MariaDB (the tables the form reads, made here), with an
// employee, two cities and two tax regimes.
class EmitenteTeste : public ::testing::Test {
protected:
    void criaBanco(bool mariadb, CodificacaoTeste codificacao = CodificacaoTeste::Padrao) {
        if (mariadb) {
            bancoMy = std::make_unique<BancoTesteMy>("emitente");
            bancoMy->executa(
                "create table cidade (codcidade int auto_increment primary key, nomecidade varchar(41) not null "
                "default '', uf char(2) not null default '', codigomunicipio int default 0, codpais int default "
                "1058, exterior boolean default false, regiao varchar(50));"
                "create table regimetributario (codregime int auto_increment primary key, nomeregime varchar(41) "
                "not null default '', aliquota double default 0);"
                "create table emitente (codemitente int auto_increment primary key, codcidade int not null, "
                "codregime int not null, razaosocial varchar(60) character set latin1 not null default '', "
                "nomefantasia varchar(41), "
                "responsavel varchar(41), cep varchar(9), logradouro varchar(41), numero varchar(10), complemento "
                "varchar(10), bairro varchar(41), telefone varchar(14), fax varchar(14), celular varchar(15), "
                "cnpjcpf varchar(18), inscricaoestadualrg varchar(20), inscricaomunicipal varchar(10), email "
                "varchar(100), site varchar(100), cnaeprimario varchar(10), cnaesecundario varchar(10), "
                "versaosistema varchar(20), versaobanco varchar(20), versaosintegra varchar(20), versaospedicms "
                "varchar(20), versaospedpiscofins varchar(20), versaopavikpdv varchar(20), cpfresponsavel "
                "varchar(18), cei varchar(12), farmacia boolean default false, foreign key (codcidade) references "
                "cidade (codcidade), foreign key (codregime) references regimetributario (codregime));"
                "create table vcrtemitente (codvcrtemitente int auto_increment primary key, codemitente int not "
                "null, crt int default 1, foreign key (codemitente) references emitente (codemitente));"
                "create table funcionario (codfuncionario int auto_increment primary key, codcidade int, nome "
                "varchar(41) not null default '', cpf varchar(18), rg varchar(20), logradouro varchar(41), numero "
                "varchar(10), bairro varchar(41), cep varchar(9), telefone varchar(14), celular varchar(14), email "
                "varchar(100), datanascimento date, usuario varchar(20), senha varchar(20), administrador boolean "
                "default false, restauranteimprimirfechamentoembranco boolean default false);");
        } else {
            banco = std::make_unique<BancoTestePg>("emitente", "base_migrada.sql", codificacao);
        }
        executa(
            "insert into funcionario (nome, usuario, senha, administrador) values ('ANA', 'ana', 'a1', true);"
            "insert into cidade (nomecidade, uf) values ('MARINGA', 'PR'), ('LONDRINA', 'PR');"
            "insert into regimetributario (nomeregime, aliquota) values ('SIMPLES NACIONAL', 4.5),"
            " ('LUCRO PRESUMIDO', 0);");
        conecta();
    }
    void TearDown() override { desconecta(); }

    void conecta() {
        DM1 = new TDM1;
        DMConexao = new TDMConexao;
        if (bancoMy) Conecta(*DMConexao->DBPostgres, *bancoMy);
        else Conecta(*DMConexao->DBPostgres, *banco);
        TConsulta* f = DMConexao->QFuncionarioLogado;
        f->ParamByName("usuario").SetAsString("ana");
        f->ParamByName("senha").SetAsString("a1");
        f->Open();
        DMConexao->TabEmitente->Open();
    }
    void desconecta() {
        delete DMConexao;
        delete DM1;
        DMConexao = nullptr;
        DM1 = nullptr;
    }
    // SQL in a session of its own, as another station's.
    void executa(const QString& s) const { bancoMy ? bancoMy->executa(s) : banco->executa(s); }
    QString sql(const QString& s) const { return bancoMy ? bancoMy->consulta(s) : banco->consulta(s); }

    static TDBEditC* edit(QDialog* f, int n) { return Filho<TDBEditC>(f, QStringLiteral("DBEditC%1").arg(n)); }
    // Types into a field and leaves it, as the user would with Tab.
    static void digita(QDialog* f, int n, const QString& texto) {
        TDBEditC* e = edit(f, n);
        ASSERT_TRUE(AguardaAtiva(f));  // leaving the field by Tab needs the focus to move
        e->setFocus();
        e->selectAll();
        QTest::keyClick(e, Qt::Key_Backspace);
        QTest::keyClicks(e, texto);
        QTest::keyClick(e, Qt::Key_Tab);
    }
    // Types as the user does at the keyboard: into the widget that has the
    // focus, or, when none has it, into the window (where it is lost).
    static void teclado(QDialog* f, const QString& texto) {
        ASSERT_TRUE(AguardaAtiva(f));
        QWidget* alvo = QApplication::focusWidget();
        if (!alvo || alvo->window() != f) alvo = f;
        for (QChar c : texto) {
            if (c.unicode() < 256) QTest::keyClick(alvo, c.toLatin1());
            else QTest::sendKeyEvent(QTest::Click, alvo, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
    // A field (data-aware control) of the form has the focus.
    static bool campoComFoco(QDialog* f) {
        QWidget* w = f->focusWidget();
        return w && w->window() == f && dynamic_cast<IControleDados*>(w);
    }
    static void escolhe(QComboBox* c, const QString& texto) {
        c->setFocus();
        QTest::keyClick(c, Qt::Key_Home);
        while (c->currentText() != texto && c->currentIndex() < c->count() - 1) QTest::keyClick(c, Qt::Key_Down);
        EXPECT_EQ(c->currentText(), texto);
    }

    std::unique_ptr<BancoTestePg> banco;
    std::unique_ptr<BancoTesteMy> bancoMy;
};

class EmitentePg : public EmitenteTeste {
protected:
    void SetUp() override { criaBanco(false); }
};

// A database without an issuing company: the form starts a new row; the
// lookups list the cities and the regimes in name order; phones, CNPJ and
// CPF are formatted or refused on leaving them; an empty required field
// keeps the form open; Confirmar writes the company with its vcrtemitente row,
// and the next login finds it.
TEST_F(EmitentePg, NovoEmitenteComValidacoesEGravacao) {
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    roteiro.espera("FEmitente", [&](QDialog* f) {
        EXPECT_EQ(f->windowTitle(), "Emitente");
        EXPECT_EQ(DMConexao->TabEmitente->State(), TDataSetState::dsInsert);
        auto* regime = Filho<TDBLookupComboBoxC>(f, "DBLRegimeTributario");
        ASSERT_EQ(regime->count(), 2);
        EXPECT_EQ(regime->itemText(0), "LUCRO PRESUMIDO");  // by name, though the statement has no order
        EXPECT_EQ(regime->itemText(1), "SIMPLES NACIONAL");

        // Phones by their number of digits; other counts stay as typed.
        struct {
            int campo;
            const char* digitado;
            const char* fica;
        } const telefones[] = {{8, "32 3333-4444", "(32)3333-4444"},
                               {9, "3333 4444", "(  )3333-4444"},
                               {10, "32933334444", "(32)93333-4444"},
                               {9, "123", "123"}};
        for (const auto& t : telefones) {
            digita(f, t.campo, t.digitado);
            EXPECT_EQ(edit(f, t.campo)->text(), t.fica) << t.digitado;
        }
        // CNPJ and CPF: formatted when valid; refused and kept as typed, to
        // be corrected, otherwise; an empty optional CPF is not an error.
        struct {
            int campo;
            const char* digitado;
            const char* fica;
            bool alerta;
        } const identificadores[] = {{14, "11222333000181", "11.222.333/0001-81", false},
                                     {14, "00000000000000", "00.000.000/0000-00", false},
                                     {14, "11111111111111", "11111111111111", true},
                                     {14, "11222333000A81", "11222333000A81", true},
                                     {19, "11144477736", "11144477736", true},
                                     {19, "111.111.111.11", "111.111.111.11", true},
                                     {19, "", "", false},
                                     {19, "11144477735", "111.444.777-35", false},
                                     {14, "11.222.333/0001-81", "11.222.333/0001-81", false}};
        for (const auto& i : identificadores) {
            dialogos.limpa();
            digita(f, i.campo, i.digitado);
            EXPECT_EQ(edit(f, i.campo)->text(), i.fica) << i.digitado;
            EXPECT_EQ(dialogos.textos(), i.alerta ? QStringList{"Valor Digitado Incorretamente"} : QStringList{})
                << i.digitado;
        }

        digita(f, 1, "EMPRESA <b>NOVA</b> LTDA");
        digita(f, 2, "NOVA");
        digita(f, 3, "RUA A");
        digita(f, 4, "10");
        digita(f, 6, "CENTRO");
        digita(f, 7, "87000-000");
        escolhe(Filho<TDBLookupComboBoxC>(f, "DBLCidade"), "LONDRINA - PR");
        escolhe(regime, "SIMPLES NACIONAL");
        dialogos.limpa();
        QTest::mouseClick(Filho<QPushButton>(f, "BtnConfirmar"), Qt::LeftButton);
        EXPECT_EQ(dialogos.textos(), QStringList{"Verifique Os Campos Em Negrito!"});  // Responsável
        EXPECT_EQ(f->focusWidget(), edit(f, 11));
        EXPECT_TRUE(f->isVisible());
        digita(f, 11, "ANA");
        dialogos.limpa();
        QTest::mouseClick(Filho<QPushButton>(f, "BtnConfirmar"), Qt::LeftButton);
        EXPECT_EQ(dialogos.textos(), QStringList{"Operação realizada com sucesso!"});
    });
    ChamaEmitente();
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_EQ(FEmitente, nullptr);
    EXPECT_EQ(sql("select razaosocial || '|' || telefone || '|' || fax || '|' || celular || '|' || cnpjcpf || '|' "
                  "|| cpfresponsavel || '|' || nomecidade || '|' || nomeregime from emitente e join cidade c using "
                  "(codcidade) join regimetributario r using (codregime)"),
              "EMPRESA <b>NOVA</b> LTDA|(32)3333-4444|123|(32)93333-4444|11.222.333/0001-81|111.444.777-35|"
              "LONDRINA|SIMPLES NACIONAL");
    EXPECT_EQ(sql("select count(*) from vcrtemitente v join emitente e using (codemitente)"), "1");
    EXPECT_EQ(DMConexao->TabEmitente->RecordCount(), 1);  // found again after the refresh

    desconecta();
    conecta();
    ASSERT_EQ(DMConexao->TabEmitente->RecordCount(), 1);
    EXPECT_EQ(DMConexao->TabEmitente->FieldByName("razaosocial").AsString(), "EMPRESA <b>NOVA</b> LTDA");
}

// A window switch or a popup in the middle of typing a CNPJ or CPF is no
// exit: the half-typed text is neither checked nor erased, and the label
// stays as while typing; the real exit checks it. Esc does not close the
// form. A CNPJ of blanks and separators is emptied, so the save stops at the
// required fields; a missing tax regime is refused in Portuguese.
TEST_F(EmitentePg, SaidaSoAoDeixarOCampoEBrancosNaoPassam) {
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    roteiro.espera("FEmitente", [&](QDialog* f) {
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        const char* obrigatorios[][2] = {{"1", "ACME LTDA"}, {"2", "ACME"}, {"3", "RUA A"}, {"4", "10"},
                                         {"6", "CENTRO"},    {"7", "87000-000"}, {"8", "3233334444"},
                                         {"11", "ANA"}};
        for (const auto& o : obrigatorios) digita(f, QString(o[0]).toInt(), o[1]);
        escolhe(Filho<TDBLookupComboBoxC>(f, "DBLCidade"), "MARINGA - PR");

        QWidget outra;
        outra.resize(200, 100);
        const struct {
            int campo;
            const char* antes;
            const char* depois;
            const char* fica;
            bool janela;  // another window; otherwise a popup menu
        } casos[] = {{14, "11222333", "000181", "11.222.333/0001-81", true},
                     {19, "111444", "77735", "111.444.777-35", true},
                     {19, "111444", "77735", "111.444.777-35", false}};
        for (const auto& c : casos) {
            SCOPED_TRACE(c.campo);
            TDBEditC* e = edit(f, c.campo);
            QLabel* rotulo = e->_02Titulo();
            const bool negritoAntes = rotulo->font().bold();
            e->setFocus(Qt::TabFocusReason);
            e->selectAll();
            QTest::keyClick(e, Qt::Key_Backspace);
            QTest::keyClicks(e, c.antes);
            dialogos.limpa();
            if (c.janela) {
                outra.show();
                QApplication::setActiveWindow(&outra);
                ASSERT_TRUE(QTest::qWaitForWindowActive(&outra));
                EXPECT_EQ(e->text(), c.antes);
                EXPECT_TRUE(rotulo->font().bold());
                outra.hide();
                QApplication::setActiveWindow(f);
                ASSERT_TRUE(QTest::qWaitForWindowActive(f));
            } else {
                QMenu menu;
                menu.addAction("Colar");
                menu.popup(e->mapToGlobal(QPoint(2, 2)));
                EXPECT_TRUE(Espera([&] { return menu.isVisible(); }, 15000)) << "menu.isVisible()";
                EXPECT_EQ(e->text(), c.antes);
                EXPECT_TRUE(rotulo->font().bold());
                menu.close();
            }
            EXPECT_TRUE(Espera([&] { return e->hasFocus(); }, 15000)) << "e->hasFocus()";
            EXPECT_EQ(e->text(), c.antes);
            EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join("|").toStdString();
            QTest::keyClick(e, Qt::Key_End);
            QTest::keyClicks(e, c.depois);
            QTest::keyClick(e, Qt::Key_Tab);
            EXPECT_EQ(e->text(), c.fica);
            EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join("|").toStdString();
            EXPECT_EQ(rotulo->font().bold(), negritoAntes);
        }

        Tecla(f, Qt::Key_Escape);
        EXPECT_TRUE(f->isVisible());

        for (const char* vazio : {"   ", " . / - "}) {
            SCOPED_TRACE(vazio);
            dialogos.limpa();
            digita(f, 14, vazio);
            EXPECT_EQ(edit(f, 14)->text(), "");
            EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join("|").toStdString();
            QTest::mouseClick(Filho<QPushButton>(f, "BtnConfirmar"), Qt::LeftButton);
            EXPECT_EQ(dialogos.textos(), QStringList{"Verifique Os Campos Em Negrito!"});
            EXPECT_EQ(f->focusWidget(), edit(f, 14));
            EXPECT_TRUE(f->isVisible());
        }
        digita(f, 14, "11.222.333/0001-81");
        dialogos.limpa();
        QTest::mouseClick(Filho<QPushButton>(f, "BtnConfirmar"), Qt::LeftButton);
        ASSERT_EQ(dialogos.textos().size(), 1);
        EXPECT_TRUE(dialogos.textos()[0].contains("O campo 'Regime Tributário' deve ter um valor."))
            << dialogos.textos()[0].toStdString();
        EXPECT_TRUE(f->isVisible());
        escolhe(Filho<TDBLookupComboBoxC>(f, "DBLRegimeTributario"), "SIMPLES NACIONAL");
        dialogos.limpa();
        QTest::mouseClick(Filho<QPushButton>(f, "BtnConfirmar"), Qt::LeftButton);
        EXPECT_EQ(dialogos.textos(), QStringList{"Operação realizada com sucesso!"});
    });
    ChamaEmitente();
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_EQ(sql("select cnpjcpf || '|' || cpfresponsavel || '|' || razaosocial from emitente"),
              "11.222.333/0001-81|111.444.777-35|ACME LTDA");
}

// A CNPJ or CPF typed wrong stays in its field to be corrected, and
// Confirmar refuses it with one message, whether the field was left before
// or still has the focus (left for Confirmar by a click, or by its Alt key),
// instead of saving the company as if the field were right; corrected, the
// company is saved.
TEST_F(EmitentePg, IdentificadorErradoFicaParaCorrigir) {
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    roteiro.espera("FEmitente", [&](QDialog* f) {
        ASSERT_TRUE(AguardaAtiva(f));
        const char* obrigatorios[][2] = {{"1", "ACME LTDA"}, {"2", "ACME"}, {"3", "RUA A"}, {"4", "10"},
                                         {"6", "CENTRO"},    {"7", "87000-000"}, {"8", "3233334444"},
                                         {"11", "ANA"},      {"14", "11222333000181"}};
        for (const auto& o : obrigatorios) digita(f, QString(o[0]).toInt(), o[1]);
        escolhe(Filho<TDBLookupComboBoxC>(f, "DBLCidade"), "MARINGA - PR");
        escolhe(Filho<TDBLookupComboBoxC>(f, "DBLRegimeTributario"), "SIMPLES NACIONAL");
        auto* confirmar = Filho<QPushButton>(f, "BtnConfirmar");
        enum Confirma { SaiuAntes, CliqueComFoco, AltComFoco };
        const struct {
            int campo;
            const char* digitado;
            Confirma como;
            const char* certo;
        } casos[] = {
            {19, "11144477736", SaiuAntes, "11144477735"},
            {19, "111.444.777", CliqueComFoco, "111.444.777-35"},
            {19, "1114447773", AltComFoco, "11144477735"},
            {14, "11222333000182", SaiuAntes, "11222333000181"},
            {14, "1122233300018", CliqueComFoco, "11.222.333/0001-81"},
        };
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(c.digitado) + " " + std::to_string(c.como));
            TDBEditC* e = edit(f, c.campo);
            dialogos.limpa();
            if (c.como == SaiuAntes) {
                digita(f, c.campo, c.digitado);
                EXPECT_EQ(dialogos.textos(), QStringList{"Valor Digitado Incorretamente"});
                EXPECT_EQ(e->text(), c.digitado);
                dialogos.limpa();
            } else {
                e->setFocus();
                e->selectAll();
                QTest::keyClick(e, Qt::Key_Backspace);
                QTest::keyClicks(e, c.digitado);
            }
            if (c.como == AltComFoco) {
                Tecla(f, Qt::Key_C, Qt::AltModifier);  // the button's own key presses it a moment later
                EXPECT_TRUE(Espera([&] { return !dialogos.textos().isEmpty(); }, 15000));
            } else {
                QTest::mouseClick(confirmar, Qt::LeftButton);
            }
            EXPECT_EQ(dialogos.textos(), QStringList{"Valor Digitado Incorretamente"});
            EXPECT_TRUE(f->isVisible());
            EXPECT_EQ(e->text(), c.digitado);
            EXPECT_EQ(f->focusWidget(), e);
            EXPECT_EQ(sql("select count(*) from emitente"), "0");
            digita(f, c.campo, c.certo);
        }
        dialogos.limpa();
        QTest::mouseClick(confirmar, Qt::LeftButton);
        EXPECT_EQ(dialogos.textos(), QStringList{"Operação realizada com sucesso!"});
    });
    ChamaEmitente();
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_EQ(sql("select cnpjcpf || '|' || cpfresponsavel || '|' || razaosocial from emitente"),
              "11.222.333/0001-81|111.444.777-35|ACME LTDA");
}

// Fourteen zeros are a CNPJ: a company stored with 00.000.000/0000-00 is
// changed and saved (Confirmar checks the stored value too), and a new
// company typed with fourteen zeros is saved formatted.
TEST_F(EmitentePg, CnpjDeZerosEAceito) {
    banco->executa(
        "insert into emitente (codcidade, codregime, razaosocial, nomefantasia, logradouro, numero, bairro, cep, "
        "telefone, responsavel, cnpjcpf) values (1, 1, 'ANTIGA', 'A', 'R', '1', 'B', '8', '(32)3333-4444', 'ANA', "
        "'00.000.000/0000-00'); insert into vcrtemitente (codemitente) select max(codemitente) from emitente;");
    DMConexao->TabEmitente->Refresh();
    GravadorDialogos dialogos;
    {
        RoteiroModal roteiro;
        roteiro.espera("FEmitente", [&](QDialog* f) {
            EXPECT_EQ(edit(f, 14)->text(), "00.000.000/0000-00");
            digita(f, 1, "NOVA RAZAO");
            dialogos.limpa();
            QTest::mouseClick(Filho<QPushButton>(f, "BtnConfirmar"), Qt::LeftButton);
            EXPECT_EQ(dialogos.textos(), QStringList{"Operação realizada com sucesso!"});
        });
        ChamaEmitente();
        EXPECT_FALSE(roteiro.pendente());
    }
    EXPECT_EQ(sql("select razaosocial || '|' || cnpjcpf from emitente"), "NOVA RAZAO|00.000.000/0000-00");

    banco->executa("delete from vcrtemitente; delete from emitente;");
    DMConexao->TabEmitente->Refresh();
    RoteiroModal roteiro;
    roteiro.espera("FEmitente", [&](QDialog* f) {
        ASSERT_TRUE(AguardaAtiva(f));
        const char* campos[][2] = {{"1", "ZERO LTDA"}, {"2", "ZERO"},      {"3", "RUA A"},       {"4", "10"},
                                   {"6", "CENTRO"},    {"7", "87000-000"}, {"8", "3233334444"}, {"11", "ANA"},
                                   {"14", "00000000000000"}};
        for (const auto& c : campos) digita(f, QString(c[0]).toInt(), c[1]);
        EXPECT_EQ(edit(f, 14)->text(), "00.000.000/0000-00");
        escolhe(Filho<TDBLookupComboBoxC>(f, "DBLCidade"), "MARINGA - PR");
        escolhe(Filho<TDBLookupComboBoxC>(f, "DBLRegimeTributario"), "SIMPLES NACIONAL");
        dialogos.limpa();
        QTest::mouseClick(Filho<QPushButton>(f, "BtnConfirmar"), Qt::LeftButton);
        EXPECT_EQ(dialogos.textos(), QStringList{"Operação realizada com sucesso!"});
    });
    ChamaEmitente();
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_EQ(sql("select razaosocial || '|' || cnpjcpf from emitente"), "ZERO LTDA|00.000.000/0000-00");
}

// A new company whose vcrtemitente row the server refuses (a rule of the
// database here): nothing is written, the company neither, the error is
// shown, and the form keeps the new company as typed, with the focus on the
// field the user was in; once the server accepts it, Confirmar writes both.
TEST_F(EmitentePg, FalhaDoVcrtemitenteNaoGravaEMantemODigitado) {
    banco->executa("alter table vcrtemitente add constraint vcrt_recusado check (crt <> 1);");
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    roteiro.espera("FEmitente", [&](QDialog* f) {
        ASSERT_TRUE(AguardaAtiva(f));
        const char* campos[][2] = {{"1", "ACME LTDA"}, {"2", "ACME"}, {"3", "RUA A"}, {"4", "10"},
                                   {"6", "CENTRO"},    {"7", "87000-000"}, {"8", "3233334444"}, {"11", "ANA"},
                                   {"14", "11222333000181"}};
        for (const auto& c : campos) digita(f, QString(c[0]).toInt(), c[1]);
        escolhe(Filho<TDBLookupComboBoxC>(f, "DBLCidade"), "MARINGA - PR");
        escolhe(Filho<TDBLookupComboBoxC>(f, "DBLRegimeTributario"), "SIMPLES NACIONAL");
        TDBEditC* fantasia = edit(f, 2);
        fantasia->setFocus(Qt::MouseFocusReason);
        QTest::keyClick(fantasia, Qt::Key_End);
        QTest::keyClicks(fantasia, " SUL");
        dialogos.limpa();
        QTest::mouseClick(Filho<QPushButton>(f, "BtnConfirmar"), Qt::LeftButton);
        ASSERT_EQ(dialogos.textos().size(), 1);
        EXPECT_TRUE(dialogos.textos()[0].contains("vcrt_recusado")) << dialogos.textos()[0].toStdString();
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(sql("select count(*) from emitente"), "0");
        EXPECT_EQ(sql("select count(*) from vcrtemitente"), "0");
        EXPECT_EQ(DMConexao->TabEmitente->State(), TDataSetState::dsInsert);
        EXPECT_EQ(edit(f, 1)->text(), "ACME LTDA");
        EXPECT_EQ(edit(f, 2)->text(), "ACME SUL");
        EXPECT_EQ(Filho<TDBLookupComboBoxC>(f, "DBLCidade")->currentText(), "MARINGA - PR");
        EXPECT_TRUE(Espera([&] { return f->focusWidget() == fantasia; })) << "the field has no focus";
        banco->executa("alter table vcrtemitente drop constraint vcrt_recusado;");
        dialogos.limpa();
        QTest::mouseClick(Filho<QPushButton>(f, "BtnConfirmar"), Qt::LeftButton);
        EXPECT_EQ(dialogos.textos(), QStringList{"Operação realizada com sucesso!"});
    });
    ChamaEmitente();
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_EQ(sql("select concat_ws('|', e.razaosocial, e.nomefantasia, v.crt) from emitente e "
                  "join vcrtemitente v using (codemitente)"),
              "ACME LTDA|ACME SUL|1");
    EXPECT_EQ(sql("select count(*) from emitente"), "1");
}

// An existing company whose save the server refuses after the company's
// row was written (its vcrtemitente step, refused once by a rule of the
// database): the rollback takes the company's change back too, the error is
// shown, no success; the form keeps what was typed with the focus on that
// field, and the next Confirmar stores exactly what is shown, with the
// success only then.
TEST_F(EmitentePg, FalhaDoVcrtemitenteAoAlterarGravaODigitadoDepois) {
    banco->executa(
        "insert into emitente (codcidade, codregime, razaosocial, nomefantasia, logradouro, numero, bairro, cep, "
        "telefone, responsavel, cnpjcpf) values (1, 1, 'ANTIGA', 'A', 'R', '1', 'B', '8', '(32)3333-4444', 'ANA', "
        "'11.222.333/0001-81'); insert into vcrtemitente (codemitente) select max(codemitente) from emitente;"
        "create function recusa_vcrt() returns trigger language plpgsql as $$ begin "
        "raise exception 'vcrt recusado'; end $$;"
        "create trigger recusa_vcrt before insert on vcrtemitente for each statement "
        "execute function recusa_vcrt();");
    DMConexao->TabEmitente->Refresh();
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    roteiro.espera("FEmitente", [&](QDialog* f) {
        ASSERT_TRUE(AguardaAtiva(f));
        TDBEditC* razaoSocial = edit(f, 1);
        ASSERT_EQ(razaoSocial->text(), "ANTIGA");
        razaoSocial->setFocus(Qt::MouseFocusReason);
        razaoSocial->selectAll();
        teclado(f, "NOVA RAZAO");
        dialogos.limpa();
        QTest::mouseClick(Filho<QPushButton>(f, "BtnConfirmar"), Qt::LeftButton);
        ASSERT_EQ(dialogos.textos().size(), 1);
        EXPECT_TRUE(dialogos.textos()[0].contains("vcrt recusado")) << dialogos.textos()[0].toStdString();
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(sql("select razaosocial from emitente"), "ANTIGA");
        EXPECT_EQ(razaoSocial->text(), "NOVA RAZAO");
        EXPECT_TRUE(Espera([&] { return f->focusWidget() == razaoSocial; })) << "the field has no focus";
        banco->executa("drop trigger recusa_vcrt on vcrtemitente;");
        teclado(f, " SUL");
        dialogos.limpa();
        QTest::mouseClick(Filho<QPushButton>(f, "BtnConfirmar"), Qt::LeftButton);
        EXPECT_EQ(dialogos.textos(), QStringList{"Operação realizada com sucesso!"});
    });
    ChamaEmitente();
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_EQ(sql("select razaosocial from emitente"), "NOVA RAZAO SUL");
    EXPECT_EQ(sql("select count(*) from vcrtemitente"), "1");
}

// Cancelar leaves the table untouched; on an existing company the form
// edits that row and the change is written.
TEST_F(EmitentePg, CancelarEAlterar) {
    GravadorDialogos dialogos;
    {
        RoteiroModal roteiro;
        roteiro.espera("FEmitente", [&](QDialog* f) {
            digita(f, 1, "NADA");
            QTest::mouseClick(Filho<QPushButton>(f, "BtnCancelar"), Qt::LeftButton);
        });
        ChamaEmitente();
    }
    EXPECT_EQ(dialogos.textos(), QStringList{"Operação Cancelada Com Sucesso!"});
    EXPECT_EQ(sql("select count(*) from emitente"), "0");

    banco->executa(
        "insert into emitente (codcidade, codregime, razaosocial, nomefantasia, logradouro, numero, bairro, cep, "
        "telefone, responsavel, cnpjcpf) values (1, 1, 'ANTIGA', 'A', 'R', '1', 'B', '8', '(32)3333-4444', 'ANA', "
        "'11.222.333/0001-81'); insert into vcrtemitente (codemitente) select max(codemitente) from emitente;");
    DMConexao->TabEmitente->Refresh();
    RoteiroModal roteiro;
    roteiro.espera("FEmitente", [&](QDialog* f) {
        EXPECT_EQ(DMConexao->TabEmitente->State(), TDataSetState::dsEdit);
        EXPECT_EQ(edit(f, 1)->text(), "ANTIGA");
        EXPECT_EQ(Filho<TDBLookupComboBoxC>(f, "DBLCidade")->currentText(), "MARINGA - PR");
        digita(f, 1, "NOVA RAZAO");
        QTest::mouseClick(Filho<QPushButton>(f, "BtnConfirmar"), Qt::LeftButton);
    });
    ChamaEmitente();
    EXPECT_EQ(sql("select razaosocial from emitente"), "NOVA RAZAO");
    EXPECT_EQ(sql("select count(*) from vcrtemitente"), "1");
}

// The tax-regime edit form: a new regime is saved with its rate; a name that
// differs from a stored one only in letter case or in blanks at either end
// is refused; Novo then
// Cancelar gives the code back to the sequence.
TEST_F(EmitentePg, RegimeTributarioNovoDuplicadoECancelar) {
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    roteiro.espera("FCadastroRegime_Tributario", [&](QDialog* f) {
        EXPECT_EQ(f->windowTitle(), "Cadastro Regime_Tributário");
        EXPECT_EQ(Filho<TDBEditC>(f, "DBEditC1")->text(), "3");
        auto* nome = Filho<TDBEditC>(f, "DBEditC2");
        nome->setFocus();
        QTest::keyClicks(nome, "simples nacional");
        auto* aliquota = Filho<TDBEditC>(f, "DBEditC3");
        aliquota->setFocus();
        QTest::keyClicks(aliquota, "2,5");
        dialogos.limpa();
        Tecla(f, Qt::Key_F9);
        ASSERT_EQ(dialogos.textos().size(), 1);
        EXPECT_TRUE(dialogos.textos()[0].startsWith("Regime Tributário simples nacional já Informado"))
            << dialogos.textos()[0].toStdString();
        EXPECT_TRUE(f->isVisible());
        // Blanks at either end make no other name, and are not stored.
        nome->setFocus();
        nome->selectAll();
        QTest::keyClicks(nome, " Simples Nacional  ");
        dialogos.limpa();
        Tecla(f, Qt::Key_F9);
        ASSERT_EQ(dialogos.textos().size(), 1);
        EXPECT_TRUE(dialogos.textos()[0].startsWith("Regime Tributário Simples Nacional já Informado"))
            << dialogos.textos()[0].toStdString();
        EXPECT_TRUE(f->isVisible());
        nome->setFocus();
        nome->selectAll();
        QTest::keyClicks(nome, "LUCRO REAL ");
        dialogos.limpa();
        Tecla(f, Qt::Key_F9);
        EXPECT_EQ(dialogos.textos(), QStringList{"Operação realizada com sucesso!"});
    });
    cFuncoesModuloRegime_Tributario::Novo(nullptr);
    EXPECT_EQ(sql("select nomeregime || '|' || aliquota from regimetributario where codregime = 3"), "LUCRO REAL|2.5");
    EXPECT_EQ(sql("select count(*) from historicoregistro where tabelabanco = 'regimetributario'"), "1");

    roteiro.espera("FCadastroRegime_Tributario", [&](QDialog* f) {
        EXPECT_EQ(Filho<TDBEditC>(f, "DBEditC1")->text(), "4");
        Tecla(f, Qt::Key_F10);
    });
    cFuncoesModuloRegime_Tributario::Novo(nullptr);
    EXPECT_EQ(sql("select last_value from regimetributario_codregime_seq"), "3");
    EXPECT_EQ(sql("select count(*) from regimetributario"), "3");
}

// A save started by a navigation button of the tax-regime edit form that
// another station's change refuses: only the alert that says so, no
// success, nothing written, and the form stays on that regime as stored
// now instead of moving on; with nothing left to save, the same button
// moves.
TEST_F(EmitentePg, RegimeNavegacaoComGravacaoRecusadaFicaNoRegistro) {
    banco->executa("insert into regimetributario (nomeregime, aliquota) values ('MEI', 0);");
    GravadorDialogos dialogos;
    const struct {
        const char* botao;
        int destino;  // position in the search's order: the middle regime is edited
    } casos[] = {{"BtnPrimeiro", 0}, {"BtnAnterior", 0}, {"BtnProximo", 2}, {"BtnUltimo", 2}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.botao);
        banco->executa("update regimetributario set aliquota = 0");
        QList<int> ordem;
        int editado = 0;
        RoteiroModal roteiro;
        roteiro.espera("FEmitente", [&](QDialog* f) {
            QTest::mouseClick(Filho<QPushButton>(f, "btnPesquisaRegimeTributario"), Qt::LeftButton);
            QTest::mouseClick(Filho<QPushButton>(f, "BtnCancelar"), Qt::LeftButton);
        });
        roteiro.espera("FPesquisaRegime_Tributario", [&](QDialog* f) {
            // By code, as a click on the title "Código" sorts it (the search
            // keeps the order it was last given).
            if (&c == casos) Filho<TDBGridC>(f, "DGLista")->Ordenar("codregime");
            TConsulta* q = DMRegime_Tributario->QPesquisaRegime_Tributario;
            for (q->First(); !q->Eof(); q->Next()) ordem << q->FieldByName("codregime").AsInteger();
            ASSERT_EQ(ordem, (QList<int>{1, 2, 3}));
            ASSERT_EQ(ordem.size(), 3);
            editado = ordem[1];
            ASSERT_TRUE(q->Locate("codregime", Variant(qint32(editado))));
            QTest::mouseClick(Filho<QPushButton>(f, "BtnAlterar"), Qt::LeftButton);
            f->reject();
        });
        roteiro.espera("FCadastroRegime_Tributario", [&](QDialog* f) {
            TConsulta* regime = DMRegime_Tributario->TabRegime_Tributario;
            ASSERT_EQ(regime->FieldByName("codregime").AsInteger(), editado);
            const QString antes = sql(QStringLiteral("select aliquota from regimetributario where codregime = %1")
                                          .arg(editado));
            banco->executa(
                QStringLiteral("update regimetributario set aliquota = 7.25 where codregime = %1").arg(editado));
            auto* aliquota = Filho<TDBEditC>(f, "DBEditC3");
            aliquota->setFocus();
            aliquota->selectAll();
            QTest::keyClicks(aliquota, "9");
            dialogos.limpa();
            QTest::mouseClick(Filho<QPushButton>(f, c.botao), Qt::LeftButton);
            EXPECT_EQ(dialogos.textos(), QStringList{MensagemRegistroAlteradoPorOutro()});
            EXPECT_TRUE(f->isVisible());
            EXPECT_NE(antes, "7.25");
            EXPECT_EQ(regime->FieldByName("aliquota").AsFloat(), 7.25);
            EXPECT_EQ(regime->FieldByName("codregime").AsInteger(), editado);
            EXPECT_EQ(DMRegime_Tributario->QPesquisaRegime_Tributario->FieldByName("codregime").AsInteger(), editado);
            EXPECT_EQ(sql(QStringLiteral("select aliquota from regimetributario where codregime = %1").arg(editado)),
                      "7.25");
            EXPECT_EQ(sql("select count(*) from historicoregistro where tabelabanco = 'regimetributario'"), "0");
            dialogos.limpa();
            QTest::mouseClick(Filho<QPushButton>(f, c.botao), Qt::LeftButton);
            EXPECT_EQ(regime->FieldByName("codregime").AsInteger(), ordem.value(c.destino));
            EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join('|').toStdString();
            QTest::mouseClick(Filho<QPushButton>(f, "BtnSair"), Qt::LeftButton);
        });
        ChamaEmitente();
        EXPECT_FALSE(roteiro.pendente());
    }
}

// The regime search from the issuing-company form: Novo there creates a
// regime, which the search then positions on; Confirmar fills the lookup.
// Alterar from an empty search says there is nothing to change.
TEST_F(EmitentePg, PesquisaDeRegimePreencheOLookup) {
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    roteiro.espera("FEmitente", [&](QDialog* f) {
        QTest::mouseClick(Filho<QPushButton>(f, "btnPesquisaRegimeTributario"), Qt::LeftButton);
        EXPECT_EQ(Filho<TDBLookupComboBoxC>(f, "DBLRegimeTributario")->currentText(), "MEI");
        EXPECT_EQ(DMConexao->TabEmitente->FieldByName("codregime").AsInteger(), 3);
        QTest::mouseClick(Filho<QPushButton>(f, "btnPesquisaRegimeTributario"), Qt::LeftButton);
        QTest::mouseClick(Filho<QPushButton>(f, "BtnCancelar"), Qt::LeftButton);
    });
    roteiro.espera("FPesquisaRegime_Tributario", [&](QDialog* f) {
        EXPECT_EQ(f->windowTitle(), "Pesquisa Regime_Tributário");
        Tecla(f, Qt::Key_F1);
        EXPECT_EQ(DMRegime_Tributario->QPesquisaRegime_Tributario->FieldByName("nomeregime").AsString(), "MEI");
        Tecla(f, Qt::Key_F9);
    });
    roteiro.espera("FCadastroRegime_Tributario", [&](QDialog* f) {
        auto* nome = Filho<TDBEditC>(f, "DBEditC2");
        nome->setFocus();
        QTest::keyClicks(nome, "MEI");
        Tecla(f, Qt::Key_F9);
    });
    roteiro.espera("FPesquisaRegime_Tributario", [&](QDialog* f) {
        DMRegime_Tributario->QPesquisaRegime_Tributario->SetFilter("nomeregime = 'NENHUM'");
        DMRegime_Tributario->QPesquisaRegime_Tributario->SetFiltered(true);
        dialogos.limpa();
        QTest::mouseClick(Filho<QPushButton>(f, "BtnAlterar"), Qt::LeftButton);
        EXPECT_EQ(dialogos.textos(), QStringList{"Não Existe Informação A Ser Alterada!"});
        DMRegime_Tributario->QPesquisaRegime_Tributario->SetFiltered(false);
        f->reject();
    });
    ChamaEmitente();
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_EQ(sql("select nomeregime from regimetributario where codregime = 3"), "MEI");
}

// Another station changes the company while this one edits it: its name to
// another value, or to the same in other letter case only, or deletes the
// company (with its vcrtemitente row). Confirmar here writes nothing (the
// company and its vcrtemitente row stay as the other station left them),
// says which of the two happened and no success, and the form stays open
// on the company as stored now: edited again from there, it is saved; when
// the company is gone, the form holds a new one, to be typed or cancelled.
class EmitenteEdicaoSimultanea : public EmitenteTeste, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override { criaBanco(GetParam()); }
};

TEST_P(EmitenteEdicaoSimultanea, NaoGravaSobreAOutraEstacao) {
    const struct {
        const char* rotulo;
        const char* outra;       // the other station's SQL
        const char* guardada;    // the name it leaves; null: the company is gone
    } casos[] = {
        {"outro valor", "update emitente set razaosocial = 'ÓTICA SÃO JOSÉ LTDA'", "ÓTICA SÃO JOSÉ LTDA"},
        {"só a caixa", "update emitente set razaosocial = 'Ótica São João Ltda'", "Ótica São João Ltda"},
        {"excluída", "delete from vcrtemitente; delete from emitente", nullptr},
    };
    const QString emitente = QStringLiteral(
        "select concat_ws('|', codemitente, razaosocial, nomefantasia, codcidade, telefone) from emitente");
    const QString vcrt =
        QStringLiteral("select concat_ws('|', count(*), max(codemitente), max(crt)) from vcrtemitente");
    GravadorDialogos dialogos;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.rotulo);
        executa(
            "delete from vcrtemitente; delete from emitente;"
            "insert into emitente (codcidade, codregime, razaosocial, nomefantasia, logradouro, numero, bairro, "
            "cep, telefone, responsavel, cnpjcpf) values (1, 1, 'ÓTICA SÃO JOÃO LTDA', 'SÃO JOÃO', 'R', '1', "
            "'B', '8', '(32)3333-4444', 'ANA', '11.222.333/0001-81');"
            "insert into vcrtemitente (codemitente, crt) select max(codemitente), 3 from emitente;");
        DMConexao->TabEmitente->Refresh();
        QString emitenteDaOutra, vcrtDaOutra;
        RoteiroModal roteiro;
        roteiro.espera("FEmitente", [&](QDialog* f) {
            ASSERT_TRUE(AguardaAtiva(f));
            ASSERT_EQ(edit(f, 1)->text(), QString::fromUtf8("ÓTICA SÃO JOÃO LTDA"));
            executa(c.outra);
            emitenteDaOutra = sql(emitente);
            vcrtDaOutra = sql(vcrt);
            digita(f, 1, "ÓTICA DESTA ESTAÇÃO");
            digita(f, 8, "3255556666");
            dialogos.limpa();
            QTest::mouseClick(Filho<QPushButton>(f, "BtnConfirmar"), Qt::LeftButton);
            EXPECT_EQ(dialogos.textos(), QStringList{c.guardada ? MensagemRegistroAlteradoPorOutro()
                                                                : MensagemRegistroExcluidoPorOutro()});
            EXPECT_TRUE(f->isVisible());
            EXPECT_EQ(sql(emitente), emitenteDaOutra);
            EXPECT_EQ(sql(vcrt), vcrtDaOutra);
            if (!c.guardada) {
                EXPECT_EQ(DMConexao->TabEmitente->State(), TDataSetState::dsInsert);
                EXPECT_EQ(edit(f, 1)->text(), "");
                EXPECT_EQ(edit(f, 8)->text(), "");
                dialogos.limpa();
                QTest::mouseClick(Filho<QPushButton>(f, "BtnCancelar"), Qt::LeftButton);
                EXPECT_EQ(dialogos.textos(), QStringList{"Operação Cancelada Com Sucesso!"});
                return;
            }
            EXPECT_EQ(DMConexao->TabEmitente->State(), TDataSetState::dsEdit);
            EXPECT_EQ(edit(f, 1)->text(), QString::fromUtf8(c.guardada));
            EXPECT_EQ(edit(f, 8)->text(), "(32)3333-4444");
            // Edited again from what is stored now.
            TDBEditC* razao = edit(f, 1);
            razao->setFocus();
            QTest::keyClick(razao, Qt::Key_End);
            QTest::keyClicks(razao, " E DESTA");
            dialogos.limpa();
            QTest::mouseClick(Filho<QPushButton>(f, "BtnConfirmar"), Qt::LeftButton);
            EXPECT_EQ(dialogos.textos(), QStringList{"Operação realizada com sucesso!"});
        });
        ChamaEmitente();
        EXPECT_FALSE(roteiro.pendente());
        EXPECT_EQ(FEmitente, nullptr);
        if (c.guardada) {
            EXPECT_EQ(sql("select concat_ws('|', razaosocial, telefone) from emitente"),
                      QString::fromUtf8(c.guardada) + " E DESTA|(32)3333-4444");
            EXPECT_EQ(sql(vcrt), vcrtDaOutra);
        } else {
            EXPECT_EQ(sql(emitente), "");
            EXPECT_EQ(sql(vcrt), "0");  // no row left, none written
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Dialetos, EmitenteEdicaoSimultanea, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "MariaDB" : "PostgreSQL"); });

// The issuing company's form on each kind of company database: PostgreSQL
// in UTF8, LATIN1 and WIN1252 (C locale), and MariaDB (the company name in a
// latin1 column there).
struct BancoEmitente {
    bool mariadb;
    CodificacaoTeste codificacao;
    const char* nome;
};

void PrintTo(const BancoEmitente& b, std::ostream* os) { *os << b.nome; }

class EmitenteBancos : public EmitenteTeste, public ::testing::WithParamInterface<BancoEmitente> {
protected:
    void SetUp() override {
        criaBanco(GetParam().mariadb, GetParam().codificacao);
        executa(
            "insert into emitente (codcidade, codregime, razaosocial, nomefantasia, logradouro, numero, bairro, "
            "cep, telefone, responsavel, cnpjcpf) values (1, 1, 'ÓTICA SÃO JOÃO LTDA', 'SÃO JOÃO', 'R', '1', "
            "'B', '8', '(32)3333-4444', 'ANA', '11.222.333/0001-81');"
            "insert into vcrtemitente (codemitente, crt) select max(codemitente), 3 from emitente;");
        // A login that has read the company already: the form is opened
        // later, as from the main window.
        DMConexao->TabEmitente->Refresh();
    }
    QString razao() const { return sql("select razaosocial from emitente"); }
    // The character set a refusal names.
    QString conjunto() const { return GetParam().mariadb ? QStringLiteral("latin1") : banco->codificacao(); }
};

// Another station renames the company while this one edits it; Confirmar
// here is refused with nothing written. The focus is then back on the field
// the user was changing, so what is typed next goes there, and the next
// Confirmar stores it and only then says success.
TEST_P(EmitenteBancos, RecusaPorOutraEstacaoDevolveOFocoAoCampo) {
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    roteiro.espera("FEmitente", [&](QDialog* f) {
        ASSERT_TRUE(AguardaAtiva(f));
        TDBEditC* razaoSocial = edit(f, 1);
        ASSERT_EQ(razaoSocial->text(), QString::fromUtf8("ÓTICA SÃO JOÃO LTDA"));
        executa("update emitente set razaosocial = 'ÓTICA SÃO JOSÉ LTDA'");
        razaoSocial->setFocus(Qt::MouseFocusReason);
        razaoSocial->selectAll();
        teclado(f, QString::fromUtf8("ÓTICA DESTA ESTAÇÃO"));
        dialogos.limpa();
        QTest::mouseClick(Filho<QPushButton>(f, "BtnConfirmar"), Qt::LeftButton);
        EXPECT_EQ(dialogos.textos(), QStringList{MensagemRegistroAlteradoPorOutro()});
        EXPECT_EQ(razao(), QString::fromUtf8("ÓTICA SÃO JOSÉ LTDA"));
        EXPECT_TRUE(f->isVisible());
        EXPECT_TRUE(Espera([&] { return campoComFoco(f); })) << "no field has the focus";
        EXPECT_EQ(f->focusWidget(), razaoSocial);
        EXPECT_EQ(razaoSocial->text(), QString::fromUtf8("ÓTICA SÃO JOSÉ LTDA"));
        teclado(f, " E DESTA");
        dialogos.limpa();
        QTest::mouseClick(Filho<QPushButton>(f, "BtnConfirmar"), Qt::LeftButton);
        EXPECT_EQ(dialogos.textos(), QStringList{"Operação realizada com sucesso!"});
    });
    ChamaEmitente();
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_EQ(FEmitente, nullptr);
    EXPECT_EQ(razao(), QString::fromUtf8("ÓTICA SÃO JOSÉ LTDA E DESTA"));
    EXPECT_EQ(sql("select count(*) from vcrtemitente"), "1");
}

// The form shows the company as stored when it opens, not as the login
// read it, nor as a form closed by its close box left it: a change another
// program made before is shown, and a save from there is no clash.
TEST_P(EmitenteBancos, AbreComOQueEstaGuardado) {
    GravadorDialogos dialogos;
    {
        RoteiroModal roteiro;
        roteiro.espera("FEmitente", [&](QDialog* f) {
            digita(f, 1, "RASCUNHO");
            f->close();  // the close box: neither saved nor cancelled
        });
        ChamaEmitente();
        EXPECT_FALSE(roteiro.pendente());
    }
    EXPECT_EQ(razao(), QString::fromUtf8("ÓTICA SÃO JOÃO LTDA"));
    executa("update emitente set razaosocial = 'ÓTICA DO OUTRO PROGRAMA', nomefantasia = 'OUTRO'");
    RoteiroModal roteiro;
    roteiro.espera("FEmitente", [&](QDialog* f) {
        EXPECT_EQ(edit(f, 1)->text(), QString::fromUtf8("ÓTICA DO OUTRO PROGRAMA"));
        EXPECT_EQ(edit(f, 2)->text(), "OUTRO");
        digita(f, 2, "DESTA");
        dialogos.limpa();
        QTest::mouseClick(Filho<QPushButton>(f, "BtnConfirmar"), Qt::LeftButton);
        EXPECT_EQ(dialogos.textos(), QStringList{"Operação realizada com sucesso!"});
    });
    ChamaEmitente();
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_EQ(sql("select concat_ws('|', razaosocial, nomefantasia) from emitente"),
              QString::fromUtf8("ÓTICA DO OUTRO PROGRAMA|DESTA"));
}

// A name with a character the company name's column cannot hold is refused
// naming the field as the form shows it, with nothing written, and the
// focus stays on it to be corrected; where the database holds it, it is
// stored as typed.
TEST_P(EmitenteBancos, CaractereQueOBancoNaoGuardaNomeiaOCampo) {
    const bool guarda = !GetParam().mariadb && banco->codificacao() == QLatin1String("UTF8");
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    roteiro.espera("FEmitente", [&](QDialog* f) {
        ASSERT_TRUE(AguardaAtiva(f));
        TDBEditC* razaoSocial = edit(f, 1);
        razaoSocial->setFocus(Qt::MouseFocusReason);
        razaoSocial->selectAll();
        teclado(f, QString::fromUtf8("ÓTICA Ā"));
        dialogos.limpa();
        QTest::mouseClick(Filho<QPushButton>(f, "BtnConfirmar"), Qt::LeftButton);
        if (guarda) {
            EXPECT_EQ(dialogos.textos(), QStringList{"Operação realizada com sucesso!"});
            return;
        }
        EXPECT_EQ(dialogos.textos(),
                  QStringList{QStringLiteral("O campo 'Razão Social' contém caracteres que o banco de dados (%1) "
                                             "não aceita: Ā")
                                  .arg(conjunto())});
        EXPECT_EQ(razao(), QString::fromUtf8("ÓTICA SÃO JOÃO LTDA"));
        EXPECT_TRUE(Espera([&] { return campoComFoco(f); })) << "no field has the focus";
        EXPECT_EQ(f->focusWidget(), razaoSocial);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        teclado(f, QString::fromUtf8("Ç"));
        dialogos.limpa();
        QTest::mouseClick(Filho<QPushButton>(f, "BtnConfirmar"), Qt::LeftButton);
        EXPECT_EQ(dialogos.textos(), QStringList{"Operação realizada com sucesso!"});
    });
    ChamaEmitente();
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_EQ(razao(), QString::fromUtf8(guarda ? "ÓTICA Ā" : "ÓTICA Ç"));
}

INSTANTIATE_TEST_SUITE_P(Bancos, EmitenteBancos,
                         ::testing::Values(BancoEmitente{false, CodificacaoTeste::Utf8, "UTF8"},
                                           BancoEmitente{false, CodificacaoTeste::Latin1, "LATIN1"},
                                           BancoEmitente{false, CodificacaoTeste::Win1252, "WIN1252"},
                                           BancoEmitente{true, CodificacaoTeste::Padrao, "MariaDB"}),
                         [](const auto& info) { return std::string(info.param.nome); });

}  // namespace
