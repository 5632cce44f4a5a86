#pragma once
// Printing a saved report over the rows of a module's list, and printing any
// search grid as it shows its rows.
#include "relatorios/definicao.h"
#include "relatorios/layout.h"

#include <QDateTime>
#include <QFont>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TConsulta;

// Asks the filters of a report: the answers in filter order, or none when
// the user cancelled (PerguntaFiltros of filtrorelatorio.h shows the prompt).
using TPerguntaFiltros = std::function<std::optional<QStringList>(const std::vector<TFiltroDefinicao>&)>;

// Opens the print query of a report on the module query's connection: the
// module's SELECT without its WHERE, restricted by the answered filters and
// sorted by the sort columns (client-side, as the grid sorts). No answers
// are asked when the report has no filters. Null when the user cancelled.
// Raises EFiltroRelatorio for a filter or sort column that cannot be used
// (checked before anything is asked).
std::unique_ptr<TConsulta> PreparaConsultaRelatorio(const TDefinicaoRelatorio& definicao,
                                                    const TConsulta& consultaModulo,
                                                    const TPerguntaFiltros& pergunta);

// The layout model of a saved report: title, font size, zebra, orientation,
// its visible columns with widths, alignment, format and totals: the sum of
// the field when "Totalizar" is on; a calculated column always has the sum
// of its formula, whatever "Totalizar" holds.
TModeloLayout ModeloRelatorio(const TDefinicaoRelatorio& definicao, const QString& empresa, const QDateTime& agora);

// One column of the grid being printed, as its column collection holds it.
struct TColunaGrid {
    QString campo;
    QString titulo;
    int largura = 64;  // pixels, printed as report units
    bool visivel = true;
    QFont fonte;
    bool moeda = false;  // a floating-point field marked as currency: "R$" format
};

// The layout model of a grid print: "Relatório de " + module as title,
// always shaded, no totals, and the footer "Filtro Aplicado: " + search text
// + " " + filter text when either is present.
TModeloLayout ModeloGrid(const std::vector<TColunaGrid>& colunas, const QFont& fonteGrid, const QString& modulo,
                         const QString& textoPesquisa, const QString& textoFiltro, bool paisagem,
                         const QString& empresa, const QDateTime& agora);

// One message per printed calculated column whose formula cannot be
// computed (an unknown caption, a hidden or non-numeric column, a syntax
// error), naming the column; ImprimeRelatorio shows them before the
// preview, where those columns stay empty.
QStringList FormulasInvalidas(const TDefinicaoRelatorio& definicao);

// The issuing company's legal name for the title band (empty when the
// company dataset is not open).
QString NomeEmitenteRelatorio();

// Prints the saved report: "Não Existe Relatório Para Ser Impresso!" for a
// code of 0 or less (or a report that no longer exists); otherwise asks its
// filters, reads its rows and shows the preview, after one message naming
// the printed columns that start beyond the paper's edge, if any
// (MensagemColunasForaDaPagina). A filter that cannot be
// used is shown and nothing is printed; other failures reach the caller.
void ImprimeRelatorio(int codigo, const TConsulta& consultaModulo,
                      const TPerguntaFiltros& pergunta = TPerguntaFiltros());

// Prints a grid: asks the orientation, then shows the preview of the grid's
// visible columns over the dataset's rows as the grid shows them (after one
// message naming the columns that start beyond the paper's edge, if any). The
// dataset's bound controls are disabled while the preview is open.
void ImprimeGrid(const std::vector<TColunaGrid>& colunas, TConsulta& dados, const QFont& fonteGrid,
                 const QString& modulo, const QString& textoPesquisa, const QString& textoFiltro);
