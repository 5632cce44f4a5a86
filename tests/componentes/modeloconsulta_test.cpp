// The table-model adapter over a real dataset, under Qt's model tester.
#include "apoio/bancoteste.h"
#include "apoio/suitepg.h"
#include "apoio/verificamodelo.h"
#include "componentes/modeloconsulta.h"
#include "plataforma/conexao.h"
#include "plataforma/consulta.h"

#include <gtest/gtest.h>

#include <QTableView>
#include <memory>

namespace {

// Suite that builds the "modeloconsulta" database once for both tests, with four items whose names
// mix letter case and accents and whose groups are A and B.
class ModeloConsultaPg : public SuitePg<ModeloConsultaPg> {
protected:
    static void SetUpTestSuite() {
        // The serial key numbers the rows 1 to 4 in insertion order, and the tests below rely on
        // those keys.
        CriaBanco("modeloconsulta", QStringLiteral("base.sql"),
            "create table item (coditem serial primary key, nome varchar(30) not null, grupo varchar(10));"
            "insert into item (nome, grupo) values ('Caneta azul', 'B'), ('caderno', 'A'), ('Borracha', 'B'),"
            " ('Lápis', 'A');");
    }
};

TEST_F(ModeloConsultaPg, ModeloMostraCamposVisiveisESegueALinha) {
    auto q = consulta("select coditem, nome, grupo from item where coditem <= 4 order by coditem");
    // The field is hidden before Open, so the model shows two columns and column 1 is nome.
    q->DeclaraCampo("grupo").SetVisible(false);
    q->DeclaraCampo("nome").SetDisplayLabel("Descrição");
    q->Open();
    TModeloConsulta modelo(q.get());
    // The checker watches the model's signals for the whole test, so any inconsistent notification
    // is caught as it happens.
    VerificaModelo verificador(&modelo);
    QTableView visao;
    // Linking ties the view's current index to the dataset's cursor in both directions, and the
    // next lines check each direction.
    modelo.VinculaVisao(&visao);
    EXPECT_EQ(modelo.rowCount(), 4);
    EXPECT_EQ(modelo.columnCount(), 2);
    EXPECT_EQ(modelo.headerData(1, Qt::Horizontal).toString(), "Descrição");
    EXPECT_EQ(modelo.data(modelo.index(1, 1)).toString(), "caderno");
    // Model row 2 counts from zero while RecNo counts from 1, so selecting it puts the dataset on
    // record 3.
    visao.setCurrentIndex(modelo.index(2, 0));
    EXPECT_EQ(q->RecNo(), 3);
    q->Last();
    EXPECT_EQ(visao.currentIndex().row(), 3);
    // setData only puts the record into edit mode; nothing reaches the database until the row is
    // posted.
    EXPECT_TRUE(modelo.setData(modelo.index(0, 1), "Caneta preta"));
    EXPECT_EQ(q->State(), TDataSetState::dsEdit);
    visao.setCurrentIndex(modelo.index(1, 0));  // leaving the row posts it
    EXPECT_EQ(q->State(), TDataSetState::dsBrowse);
    // This shows the post was written through to the database, not just kept in the dataset.
    EXPECT_EQ(banco_->consulta("select nome from item where coditem = 1"), "Caneta preta");
    // The in-memory sort reorders the model, so Borracha now sits above caderno, Caneta preta and
    // Lápis.
    q->SetIndexFieldNames("nome");
    EXPECT_EQ(modelo.data(modelo.index(0, 1)).toString(), "Borracha");
    // The database is built once for the suite, so the original name is put back for the other
    // test.
    banco_->executa("update item set nome = 'Caneta azul' where coditem = 1");
}

// Every change the dataset goes through keeps the model consistent: open,
// filter, sort, append (a row shown at the end), cancel, edit and post,
// delete, refresh and close.
TEST_F(ModeloConsultaPg, ModeloConsistenteEmCadaMudancaDoDataset) {
    auto q = consulta("select coditem, nome, grupo from item order by coditem");
    TModeloConsulta modelo(q.get());
    VerificaModelo verificador(&modelo);
    QTableView visao;
    modelo.VinculaVisao(&visao);
    // Before Open the model has no rows, and the checker sees the reset when the dataset opens.
    EXPECT_EQ(modelo.rowCount(), 0);
    // With cached updates, deletes and edits stay pending, so CancelUpdates can restore them
    // further down.
    q->SetCachedUpdates(true);
    q->Open();
    EXPECT_EQ(modelo.rowCount(), 4);
    // Only caderno and Lápis are in group A, which gives two rows.
    q->SetFilter("grupo = 'A'");
    q->SetFiltered(true);
    EXPECT_EQ(modelo.rowCount(), 2);
    q->SetFiltered(false);
    q->SetIndexFieldNames("nome DESC");
    EXPECT_EQ(modelo.data(modelo.index(0, 1)).toString(), "Lápis");
    // The appended blank row is model row 4, after the four existing rows.
    q->Append();
    EXPECT_EQ(modelo.rowCount(), 5);
    q->FieldByName("nome").SetAsString("Régua");
    EXPECT_EQ(modelo.data(modelo.index(4, 1)).toString(), "Régua");
    q->Cancel();
    EXPECT_EQ(modelo.rowCount(), 4);
    q->First();
    q->Next();
    q->Insert();  // shown in the middle, above the current row
    EXPECT_EQ(modelo.rowCount(), 5);
    EXPECT_EQ(modelo.data(modelo.index(1, 1)).toString(), "");
    q->FieldByName("nome").SetAsString("Apontador");
    q->Post();  // sorted into its place
    EXPECT_EQ(modelo.data(modelo.index(4, 1)).toString(), "Apontador");
    // After the post, Apontador is the last row in descending order, so it is the row deleted
    // here.
    q->Last();
    q->Delete();
    EXPECT_EQ(modelo.rowCount(), 4);
    q->First();
    q->Edit();
    q->FieldByName("grupo").SetAsString("C");
    q->Post();
    EXPECT_EQ(modelo.data(modelo.index(0, 2)).toString(), "C");
    // Both this delete and the edit above are still pending under cached updates.
    q->Delete();
    EXPECT_EQ(modelo.rowCount(), 3);
    // Undoing the pending changes brings the deleted row back and the count returns to 4.
    q->CancelUpdates();
    EXPECT_EQ(modelo.rowCount(), 4);
    q->Refresh();
    EXPECT_EQ(modelo.rowCount(), 4);
    // A closed dataset has no fields, so the model drops its columns as well as its rows.
    q->Close();
    EXPECT_EQ(modelo.rowCount(), 0);
    EXPECT_EQ(modelo.columnCount(), 0);
    EXPECT_TRUE(verificador.avisos().isEmpty());
}

}  // namespace
