#pragma once
// The layout step of the report engine: from a report model and its rows to
// a document of pages (documento.h), without painting anything.
//
// Positions and sizes of the model are in report units, 96 to the inch
// (1 mm = 3.7795 units), the unit the stored column widths are written in;
// the document is in points. The page is A4 with 5 mm margins; from top to
// bottom a page holds:
//   - the title band (first page only): a framed box with the title, the
//     issuing company's name, the date and the time;
//   - the page header (every page): a framed box with the column captions;
//   - one data band per row, every odd row (1, 3, 5...) shaded when zebra
//     striping is on;
//   - after the last row, the footer band (totals, or the grid print's
//     applied filter), on a new page when it no longer fits;
//   - the page footer at the bottom of every page: "N de M".
// Columns start 2 units from the band's left edge with 2 units between
// them; nothing limits their total width to the page.
#include "relatorios/documento.h"
#include "relatorios/formatonumero.h"

#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class TFonteLinhas;

// Height in report units of a printed row for a font size: 4.5 mm (17.00787402
// units) for size 10, in proportion for other sizes.
double AlturaLinha(double tamanhoFonte);

// The font size a saved report prints at: the stored size wherever it
// prints, that is when a page of the orientation holds, between its
// margins, the page header (a row high plus 4 units), one row (a data row
// or the totals) and the page footer, all of the size's row height. Only a
// size that cannot print is changed, to the nearest one that does: zero or
// less to 1; one whose rows are taller than that to the largest that fits
// (211 on portrait A4, 147 on landscape).
int TamanhoFonteQueImprime(int pontos, bool paisagem);

enum class TTotalColuna {
    Nenhum,        // empty footer cell
    Soma,          // sum of the field over the rows
    SomaCalculada  // sum of the column's formula over the rows
};

struct TColunaLayout {
    QString titulo;           // header caption
    double largura = 0;       // report units
    Qt::Alignment alinhamento = Qt::AlignLeft;
    TFormatoColuna formato = TFormatoColuna::Nenhuma;
    QString campo;            // field printed (ignored when calculated)
    bool calculado = false;
    QString formula;          // formula of a calculated column
    TTotalColuna total = TTotalColuna::Nenhum;
    TFonteTexto fonteTitulo;  // header text
    TFonteTexto fonte;        // data and total texts
};

struct TModeloLayout {
    QString titulo;        // title band text
    QString empresa;       // issuing company's name under the title
    QString data;          // date and time texts of the title band
    QString hora;
    bool paisagem = false;
    bool zebrado = true;
    double alturaCabecalho = AlturaLinha(10) + 4;  // page header band
    double alturaDados = AlturaLinha(10);          // one data row
    double alturaRodape = AlturaLinha(10);         // footer band (totals)
    double alturaRodapePagina = AlturaLinha(10);   // page footer band ("N de M")
    // Footer band text of a grid print ("Filtro Aplicado: ..."), in a framed
    // box 19 units high; empty: none.
    QString textoFiltro;
    TFonteTexto fonteFiltro;
    std::vector<TColunaLayout> colunas;
    // Captions formulas may name, each with the field it stands for (the
    // report's visible numeric columns).
    std::vector<std::pair<QString, QString>> camposFormula;
};

// Lays the rows out. The row source is read from its first row to its last.
TDocumentoRelatorio DispoeRelatorio(const TModeloLayout& modelo, TFonteLinhas& linhas);

// Titles of the model's columns that start at or beyond the paper's right
// edge in its orientation: laid out like the others, they print nothing.
// (A column that starts on the paper prints, cut at its edge.)
QStringList ColunasForaDaPagina(const TModeloLayout& modelo);
// The one message that names them before a print ("A coluna "X" começa
// fora da página e não será impressa." or, for several, "As colunas "X" e
// "Y" começam fora da página e não serão impressas."); empty for none.
QString MensagemColunasForaDaPagina(const QStringList& titulos);

// A number, date or total that must be drawn whole in a box of the given
// width (points): the text in the font when it fits; else the same text in
// a smaller font, down to half the size (and never below 4 points); else
// the overflow mark "###" (as many "#" as fit, at least one). Never a part
// of the text.
struct TTextoInteiro {
    QString texto;
    TFonteTexto fonte;
    // Points to move a smaller font's box down so that its baseline stays
    // where the cell's font would have it.
    double descida = 0;
};
TTextoInteiro TextoInteiroQueCabe(const QString& texto, const TFonteTexto& fonte, double larguraPt);

// What fits of a text on one line of the given width (points) in the font,
// as word wrapping would show its first line: whole words while they fit,
// and a word longer than the width cut at the last character that fits.
QString TextoQueCabe(const QString& texto, const TFonteTexto& fonte, double larguraPt);
// Width in points of a text in the font.
double LarguraTexto(const QString& texto, const TFonteTexto& fonte);
