#pragma once
// TDBGridC: the data grid of every list, search, history and sort-order form.
// A QTableView over a data source with:
// - a column collection (TColunasGrade) that the header, the title-click
//   sort, the column editor and the saved settings all use;
// - striped rows (odd record numbers light grey E9E9E9, even ones white) and
//   a fixed colour for the selected cells (white text on the highlight);
// - sorting by a click on a column title, done on the client through the
//   dataset's index-field list, with an order arrow (" ↓" ascending, " ↑"
//   descending) and a bold title on the sorted column;
// - toggle columns: Boolean fields drawn as one of two pictures and flipped
//   by a left click.
// Forms attach their handlers to the underscored events; the grid keeps the
// ordinary ones for itself. (No paging component exists in this program, so
// every grid sorts on the client.)
#include "componentes/colunasgrade.h"
#include "componentes/fontedados.h"

#include <QLabel>
#include <QPointer>
#include <QStyle>
#include <QTableView>
#include <functional>

class TDBLookupComboBoxC;
class TModeloConsulta;

class TDBGridC : public QTableView {
    Q_OBJECT
public:
    explicit TDBGridC(QWidget* parent = nullptr);

    TFonteDados* DataSource() const { return fonte_; }
    void SetDataSource(TFonteDados* fonte);
    TConsulta* DataSet() const { return fonte_ ? fonte_->DataSet() : nullptr; }
    TColunasGrade* Columns() const { return colunas_; }
    TModeloConsulta* Modelo() const { return modelo_; }

    // A click on a column title sorts by that column.
    bool _01OrdenaPorTitulo = false;
    // Raised first and last when a sort by title runs, with the index of the
    // column in the collection.
    std::function<void(int coluna)> _03AntesdeOrdenarLista;
    std::function<void(int coluna)> _04DepoisdeOrdenarLista;
    // The form's saved-order chooser: set to key 0 after a sort by title.
    QPointer<TDBLookupComboBoxC> _09DBLookupOrdenacao;
    // Toggle columns: drawn and flipped when on, for the fields named in
    // _11CampoMarcador (separated by "," without blanks; names compare
    // exactly), with the pictures of _12ImgTrue and _13ImgFalse; with
    // _11ApplyAposMarcador the dataset's updates are applied after each click.
    bool _10UsaCampoMarcador = false;
    QString _11CampoMarcador;
    bool _11ApplyAposMarcador = false;
    QPointer<QLabel> _12ImgTrue;
    QPointer<QLabel> _13ImgFalse;
    // Raised after the grid's own drawing of each data cell (painter, cell
    // rectangle, collection index of the column, its field, view state).
    std::function<void(QPainter*, const QRect&, int coluna, TCampo* campo, QStyle::State estado)> _OnDrawColumnCell;
    // Raised after the grid's own mouse-up handling (sender, button,
    // modifiers, x, y).
    std::function<void(QObject*, Qt::MouseButton, Qt::KeyboardModifiers, int, int)> _OnMouseUP;
    // Raised after a toggle click was handled.
    std::function<void()> _OnDepoisExecutarMarcador;

    // Every title plain, without " ↓" or " ↑".
    void LimparTitulos();
    // Sorts by the first column showing `campo` (any letter case), as a title
    // click would; nothing happens without such a column.
    void Ordenar(const QString& campo);
    // The title-click sort of the column at collection index `coluna`.
    void OrdenaColuna(int coluna);
    // When the dataset is sorted as a title click sorts ("campo ASC" or
    // "campo DESC"), that column's title gets its arrow and bold, as after
    // the click (the marks are not part of a saved layout).
    void MarcaTituloOrdenado();

    // The grid's font size in points and whether its style is exactly bold.
    // Sizes from FonteMinima to FonteMaxima are the ones the column editor
    // accepts and a saved layout may bring: smaller is not legible, larger
    // leaves a screen without a whole row.
    static constexpr int FonteMinima = 6;
    static constexpr int FonteMaxima = 36;
    static bool TamanhoFonteValido(int pontos);
    // The alert for a size out of those bounds: "O Tamanho da Fonte Deve
    // Estar Entre 6 e 36!"; with other bounds (the report designer's, which
    // are the printing's), the same words with those.
    static QString MensagemTamanhoFonte();
    static QString MensagemTamanhoFonte(int minimo, int maximo);
    int TamanhoFonte() const { return font().pointSize(); }
    void SetTamanhoFonte(int pontos);
    // The default layout's font size, what "Restaurar Padrão" gives.
    static constexpr int FontePadrao = 8;
    // Back to the default font: the form's family at FontePadrao points,
    // plain. What "Restaurar Padrão" gives.
    void RestauraFonte();
    bool FonteNegrito() const;
    void SetFonteNegrito(bool negrito);

    // Whether a field is a toggle column being drawn as pictures now.
    bool EhColunaMarcador(const QString& campo) const;
    // Record number (1-based) of a shown row, as the stripes count it.
    static bool LinhaCinza(int linha) { return (linha + 1) % 2 == 1; }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    // A new font: the titles take it too, and the header's height with them.
    void changeEvent(QEvent* e) override;

private:
    void aplicaLarguras();
    void tituloClicado(int secao);
    void secaoMovida(int logica, int visualAntes, int visualDepois);
    void secaoRedimensionada(int logica, int antes, int depois);
    void trataMarcador(QMouseEvent* e);

    QPointer<TFonteDados> fonte_;
    TColunasGrade* colunas_;
    TModeloConsulta* modelo_;
    bool aplicandoLarguras_ = false;
};
