// The city module reached from the main window's menu, on a real
// PostgreSQL, its forms driven through the modal-form seam.
#include "UPrincipal.h"
#include "apoio/gravadordialogos.h"
#include "apoio/roteiromodal.h"
#include "componentes/dbcheckbox.h"
#include "componentes/dbcomboboxc.h"
#include "componentes/dbeditc.h"
#include "componentes/dbmemoc.h"
#include "componentes/modeloconsulta.h"
#include "formularios/historicopadrao.h"
#include "modulos/cidadeteste.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>

namespace {

using CidadePg = CidadeTeste;

// From the main window: add, duplicates refused, cancel gives the code back,
// change, a referenced city refused, delete, and the history browser.
TEST_F(CidadePg, ModuloDeCidadesPelaJanelaPrincipal) {
    GravadorDialogos dialogos;
    // The callback answers yes to the delete confirmation alone, so both F3 presses below go on to
    // try the delete; any other question asked here gets false.
    dialogos.respondeSempre([](const PedidoDialogo& p) { return p.texto == "Deseja Excluir O Registro Selecionado?"; });
    RoteiroModal roteiro;
    auto janela = std::make_unique<TFPrincipal>();
    janela->tmConectar->stop();
    ASSERT_TRUE(janela->Cidade1->isEnabled());

    // Handlers are taken in the order they are queued. Each F1, F2 and F6 pressed in this list
    // opens a modal form that takes the next handler below: three F1 presses for three new-city
    // forms, then F2 for the edit form, then F6 for the history.
    roteiro.espera("FListaCidade", [&](QDialog* lista) {
        EXPECT_EQ(lista->windowTitle(), "Lista Cidade");
        // The fixture starts with three cities, so codes 1 to 3 are taken and the sequence
        // proposes 4.
        EXPECT_EQ(Filho<QLabel>(lista, "PainelStatus1")->text(), "Registros : 3");
        Tecla(lista, Qt::Key_F1);  // new city, saved
        // The row is read as soon as the first form's handler has saved and closed it. Exterior is
        // false because that form never touches the check box.
        EXPECT_EQ(sql("select nomecidade || '|' || uf || '|' || codigomunicipio || '|' || exterior from cidade where codcidade = 4"),
                  "CURITIBA|PR|4106902|false");
        EXPECT_EQ(DMCidade->QListaCidade->FieldByName("codcidade").AsInteger(), 4);  // the list shows it
        Tecla(lista, Qt::Key_F1);  // duplicates, then cancelled
        Tecla(lista, Qt::Key_F1);  // the code given back is proposed again
        posiciona(4);
        Tecla(lista, Qt::Key_F2);  // change
        posiciona(1);
        dialogos.limpa();
        // Code 1 is still held by the issuing company, so the delete fails after the yes. The
        // history count below shows that a refused delete writes no history row.
        Tecla(lista, Qt::Key_F3);  // referenced by the issuing company: refused
        EXPECT_EQ(dialogos.textos(), (QStringList{"Deseja Excluir O Registro Selecionado?",
                                                  "Não Foi Possível Excluir o Registro Selecionado!"}));
        EXPECT_EQ(sql("select count(*) from cidade where codcidade = 1"), "1");
        EXPECT_EQ(sql("select count(*) from historicoregistro where codregistro = 1"), "0");
        posiciona(4);
        Tecla(lista, Qt::Key_F3);
        EXPECT_EQ(sql("select count(*) from cidade where codcidade = 4"), "0");
        // Deleting code 4 takes the list back to the fixture's three rows.
        EXPECT_EQ(DMCidade->QListaCidade->RecordCount(), 3);
        Tecla(lista, Qt::Key_F6);  // history
        Tecla(lista, Qt::Key_F9);
    });
    roteiro.espera("FCadastroCidade", [&](QDialog* f) {
        EXPECT_EQ(Filho<TDBEditC>(f, "DBEditC1")->text(), "4");  // from the sequence
        // While a new record is being inserted, the navigation buttons stay disabled.
        for (const char* b : {"BtnPrimeiro", "BtnAnterior", "BtnProximo", "BtnUltimo"})
            EXPECT_FALSE(botao(f, b)->isEnabled()) << b;  // inserting
        digita(Filho<TDBEditC>(f, "DBEditC2"), "CURITIBA");
        escolhe(Filho<TDBComboBoxC>(f, "dbcUF"), "PR");
        escolhe(Filho<TDBComboBoxC>(f, "DBComboBoxC1"), "Sul");
        digita(Filho<TDBEditC>(f, "DBEditC4"), "4106902");
        dialogos.limpa();
        Tecla(f, Qt::Key_F9);
        EXPECT_EQ(dialogos.textos(), QStringList{"Operação realizada com sucesso!"});
        EXPECT_FALSE(f->isVisible());
    });
    roteiro.espera("FCadastroCidade", [&](QDialog* f) {
        auto* codigo = Filho<TDBEditC>(f, "DBEditC1");
        auto* nome = Filho<TDBEditC>(f, "DBEditC2");
        auto* ibge = Filho<TDBEditC>(f, "DBEditC4");
        // Code 4 was taken by CURITIBA, so this form proposes 5.
        EXPECT_EQ(codigo->text(), "5");
        digita(nome, "curitiba");  // differs only in letter case
        escolhe(Filho<TDBComboBoxC>(f, "dbcUF"), "PR");
        digita(ibge, "1");
        dialogos.limpa();
        Tecla(f, Qt::Key_F9);
        // The name check ignores letter case within the same state, and focus goes back to the
        // name box so it can be corrected.
        EXPECT_EQ(dialogos.textos(), QStringList{"Cidade curitiba já Informado no Código 4"});
        EXPECT_EQ(QApplication::focusWidget(), nome);
        limpa(nome);
        digita(nome, "O'BRIEN");  // a quote is a value like any other
        limpa(ibge);
        digita(ibge, "4115200");
        dialogos.limpa();
        Tecla(f, Qt::Key_F9);
        // Once the name passes, the IBGE code is checked. 4115200 belongs to fixture city 1.
        EXPECT_EQ(dialogos.textos(), QStringList{"Código IBGE 4115200 já Informado no Código 1"});
        limpa(ibge);
        digita(ibge, "123");
        limpa(codigo);
        digita(codigo, "2");  // the code of another city
        dialogos.limpa();
        Tecla(f, Qt::Key_F9);
        // A code typed over the proposed one is refused when another city already holds it.
        EXPECT_EQ(dialogos.textos(), QStringList{"Código 2 já Informado no Código 2"});
        limpa(codigo);
        // Code 5 is restored before cancelling so that 5 is the code given back; the next form
        // proposes it again.
        digita(codigo, "5");  // back to the code proposed
        dialogos.limpa();
        Tecla(f, Qt::Key_F10);
        EXPECT_EQ(dialogos.textos(), QStringList{"Operação Cancelada Com Sucesso!"});
    });
    roteiro.espera("FCadastroCidade", [&](QDialog* f) {
        EXPECT_EQ(Filho<TDBEditC>(f, "DBEditC1")->text(), "5");
        Tecla(f, Qt::Key_F10);
    });
    // This is the F2 edit of city 4. Changing the region from Sul to Norte and ticking the check
    // box give the two field changes checked after the run.
    roteiro.espera("FCadastroCidade", [&](QDialog* f) {
        EXPECT_EQ(Filho<TDBEditC>(f, "DBEditC2")->text(), "CURITIBA");
        escolhe(Filho<TDBComboBoxC>(f, "DBComboBoxC1"), "Norte");
        QTest::mouseClick(Filho<TDBCheckBox>(f, "DBCheckBox1"), Qt::LeftButton);
        Tecla(f, Qt::Key_F9);
    });
    roteiro.espera("FHistoricoCidade", [&](QDialog* h) {
        auto* hist = static_cast<TFHistoricoPadrao*>(h);
        // After code 4 is deleted, the list rests on 3. The grid starts empty because only city 4
        // has history rows.
        EXPECT_EQ(hist->CodigoSelecionado, 3);  // the row before the deleted one
        EXPECT_EQ(grade(h)->Modelo()->rowCount(), 0);
        dialogos.limpa();
        // Button 1 widens the history to every record of the module, and the change is announced
        // in a notice.
        QTest::mouseClick(hist->rgFiltroRegistro->Botao(1), Qt::LeftButton);
        EXPECT_EQ(dialogos.textos(), QStringList{"Será Exibido o Histórico de todos os Itens deste Módulo!"});
        TModeloConsulta* m = grade(h)->Modelo();
        ASSERT_EQ(m->rowCount(), 3);
        QStringList operacoes, codigos;
        for (int i = 0; i < 3; ++i) {
            operacoes << m->data(m->index(i, m->ColunaDoCampo("tipoalteracao"))).toString();
            codigos << m->data(m->index(i, m->ColunaDoCampo("codcidade"))).toString();
        }
        operacoes.sort();
        EXPECT_EQ(operacoes, (QStringList{"Alteração", "Exclusão", "Inserção"}));
        // All three rows are for code 4, which no longer exists, so the code column shows
        // "Excluído".
        EXPECT_EQ(codigos, (QStringList{"Excluído", "Excluído", "Excluído"}));
        EXPECT_EQ(m->headerData(m->ColunaDoCampo("datahora"), Qt::Horizontal).toString(), "Data / Hora");
        EXPECT_EQ(m->ColunaDoCampo("informacoes"), -1);  // hidden
        // The live search keeps the rows holding every term.
        QTest::keyClicks(hist->edtFiltro, "exclus");
        EXPECT_EQ(m->rowCount(), 1);
        hist->edtFiltro->clear();
        EXPECT_EQ(m->rowCount(), 3);
        grade(h)->setCurrentIndex(m->index(0, 0));
        const QRect r = grade(h)->visualRect(m->index(0, 0));
        QTest::mouseClick(grade(h)->viewport(), Qt::LeftButton, {}, r.center());
        // The double-click opens the viewer modally, and its handler runs before this call
        // returns. The Esc that follows then closes the history form.
        QTest::mouseDClick(grade(h)->viewport(), Qt::LeftButton, {}, r.center());
        Tecla(h, Qt::Key_Escape);
    });
    roteiro.espera("FVisualizaHistoricoRegistro", [&](QDialog* v) {
        EXPECT_EQ(v->windowTitle(), "Visualizar");
        EXPECT_TRUE(Filho<TDBMemoC>(v, "dbmHistorico")->toPlainText().contains("Tabela Banco...........: cidade"));
        Tecla(v, Qt::Key_Escape);
    });
    // The trigger runs the whole script before it returns. pendente() being false means every
    // queued form opened and used its handler.
    janela->Cidade1->trigger();
    EXPECT_FALSE(roteiro.pendente());
    // Only code 4 appears here: the cancelled code 5 and the refused delete of code 1 left no
    // history rows.
    EXPECT_EQ(sql("select string_agg(tipoalteracao || ' ' || codregistro, ',' order by codhistoricoregistro) from historicoregistro"),
              "Inserção 4,Alteração 4,Exclusão 4");
    // Each changed field is written as a name line followed by its old and new values, and the
    // lines are separated by CRLF.
    const QString alteracao = texto("select informacoes from historicoregistro where tipoalteracao = 'Alteração'");
    EXPECT_TRUE(alteracao.contains("Campo......: Região\r\n-Anterior..: Sul\r\n-Novo......: Norte")) << alteracao.toStdString();
    EXPECT_TRUE(alteracao.contains("Campo......: Exterior\r\n-Anterior..: Não\r\n-Novo......: Sim")) << alteracao.toStdString();
    EXPECT_TRUE(texto("select informacoes from historicoregistro where tipoalteracao = 'Exclusão'")
                    .contains("********** REGISTRO EXCLUÍDO **********"));
    // Deleting the last city gave its code back: the next is 4 again.
    EXPECT_EQ(sql("select nextval('cidade_codcidade_seq')"), "4");
}

}  // namespace
