#pragma once
// The conditions of report filters and the print query of a saved report.
//
// Every answer is bound as a parameter, never written into the statement:
// whole numbers, decimals (typed with a comma), texts ("Contém" and "Não
// Contém" are the program's one "contains", condicaotexto.h) and dates
// (dd/mm/yyyy). The column a filter or
// a sort column names must be a field of the module's query (a known list);
// the statement then names it as a quoted identifier.
#include "plataforma/codificacaobanco.h"
#include "plataforma/excecao.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <vector>

struct TFiltroDefinicao;
struct TOrdenacaoDefinicao;

// A filter or sort column that cannot be used; the message names it and
// says why. Nothing is printed.
class EFiltroRelatorio : public Exception {
public:
    using Exception::Exception;
};

// Kind of answer a filter takes, from the column's `tipocampo`.
enum class TTipoValor {
    TNenhum,   // text
    TInteiro,  // whole number (32 bits)
    TFloat,    // decimal number, "," or "." before the decimals
    TData      // date dd/mm/yyyy
};
TTipoValor TipoValorDe(const QString& tipocampo);

// Operators by the stored word, in the editor's list order per kind.
QStringList OperadoresFiltro(const QString& tipocampo);
// Whether the word is an operator the conditions know.
bool OperadorConhecido(const QString& filtro);

using TParametrosQt = QList<QPair<QString, QVariant>>;

struct TCondicaoFiltroRelatorio {
    QString texto;            // e.g. relatorio."codcidade" >= :filtro1
    TParametrosQt parametros;
};

// The condition of one answer, or none (an empty number or date answer adds
// no condition; an empty text answer still does). `coluna` must already be
// a checked field name; `parametro` is the name (without ":") the answer is
// bound under. Raises EFiltroRelatorio naming `legenda` for a malformed
// answer or an unknown operator. "Contém" and "Não Contém" ignore letter
// case by `dobra`, the session's fold (see codificacaobanco.h), whose
// dialect (dobra.mysql) also decides how the column is quoted.
std::optional<TCondicaoFiltroRelatorio> CondicaoFiltro(const QString& coluna, const QString& filtro, TTipoValor tipo,
                                              const QString& resposta, const QString& legenda,
                                              const QString& parametro, const TDobraCaixa& dobra = {});

// The field of `campos` that `nome` names (letter case ignored), or an
// empty text.
QString CampoConhecido(const QStringList& campos, const QString& nome);

// Checks a report's filters before they are asked: each names a field of the
// module query and an operator the conditions know. Raises EFiltroRelatorio
// for the first that does not.
void VerificaFiltros(const std::vector<TFiltroDefinicao>& filtros, const QStringList& camposModulo);

// Checks one answer of the prompt; raises EFiltroRelatorio when it is
// malformed.
void VerificaResposta(const TFiltroDefinicao& filtro, const QString& resposta);

struct TConsultaImpressao {
    QString sql;
    TParametrosQt parametros;
    QString ordem;  // client-side sort: " nome desc,codcidade"
};

// The print query: the module's SELECT without its WHERE clause, restricted
// by the conditions of the answers (one per filter, in filter order) and
// with the sort text of the sort columns. With conditions, the SELECT is
// read as a subquery named "relatorio" so that the conditions see the
// fields under the names the grid shows.
TConsultaImpressao MontaConsultaImpressao(const QString& sqlModulo, const QStringList& camposModulo,
                                          const std::vector<TFiltroDefinicao>& filtros, const QStringList& respostas,
                                          const std::vector<TOrdenacaoDefinicao>& ordenacao,
                                          const TDobraCaixa& dobra = {});
