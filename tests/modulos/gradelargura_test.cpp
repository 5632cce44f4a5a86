// A column of the city list dragged wider than any screen, with the mouse on
// its header's border, on a real PostgreSQL: the header stops it at the
// widest width a column may have (2000 px), the grid shows it that wide, the
// list stores that width for the user (checked with SQL) and the next
// opening shows it again.
#include "apoio/espera.h"
#include "apoio/gravadordialogos.h"
#include "apoio/roteiromodal.h"
#include "componentes/colunasgrade.h"
#include "modulos/cidade/cFuncoesModuloCidade.h"
#include "modulos/cidadeteste.h"

#include <gtest/gtest.h>

#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

class GradeLarguraPg : public CidadeTeste {
protected:
    // The stored width of the column showing `campo` (-1: not stored).
    int larguraGuardada(const QString& campo) const {
        const QString t = texto("select convert_from(lista, 'UTF8') from configuracaoformulariolistas");
        const qsizetype quebra = t.indexOf('\n');
        EXPECT_EQ(t.left(quebra), "PAVIK-GRADE 1");
        const QJsonArray colunas =
            QJsonDocument::fromJson(t.mid(quebra + 1).toUtf8()).object().value("colunas").toArray();
        for (const QJsonValue& v : colunas)
            if (v.toObject().value("campo").toString() == campo) return v.toObject().value("largura").toInt(-1);
        return -1;
    }
};

// Pressed on the right border of the "Cidade" title and dragged 2500 px to
// the right, then released there.
TEST_F(GradeLarguraPg, ColunaArrastadaAlemDoLimiteParaNele) {
    ASSERT_EQ(TColunasGrade::LarguraMaxima, 2000);
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    int larguraAntes = 0;
    roteiro.espera("FListaCidade", [&](QDialog* lista) {
        TDBGridC* g = grade(lista);
        QHeaderView* h = g->horizontalHeader();
        const int coluna = g->Modelo()->ColunaDoCampo("nomecidade");
        ASSERT_GE(coluna, 0);
        larguraAntes = h->sectionSize(coluna);
        ASSERT_LT(larguraAntes, 1000);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(lista));
        const int y = h->height() / 2;
        const QPoint borda(h->sectionViewportPosition(coluna) + h->sectionSize(coluna) - 1, y);
        QTest::mouseMove(h->viewport(), borda);
        QTest::mousePress(h->viewport(), Qt::LeftButton, {}, borda);
        for (int passo = 1; passo <= 5; ++passo)
            QTest::mouseMove(h->viewport(), borda + QPoint(500 * passo, 0));
        QTest::mouseRelease(h->viewport(), Qt::LeftButton, {}, borda + QPoint(2500, 0));

        // Shown: the section, the column's cells and the collection agree.
        EXPECT_EQ(h->sectionSize(coluna), 2000);
        EXPECT_EQ(g->columnWidth(coluna), 2000);
        EXPECT_EQ(g->Columns()->Item(g->Columns()->IndiceDoCampo("nomecidade")).largura, 2000);
        Tecla(lista, Qt::Key_F9);
    });
    cFuncoesModuloCidade::ChamaLista();
    ASSERT_FALSE(roteiro.pendente());
    EXPECT_EQ(larguraGuardada("nomecidade"), 2000);

    roteiro.espera("FListaCidade", [&](QDialog* lista) {
        TDBGridC* g = grade(lista);
        EXPECT_EQ(g->columnWidth(g->Modelo()->ColunaDoCampo("nomecidade")), 2000);
        Tecla(lista, Qt::Key_F9);
    });
    cFuncoesModuloCidade::ChamaLista();
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_TRUE(dialogos.textos().isEmpty()) << dialogos.textos().join("|").toStdString();
}

}  // namespace
