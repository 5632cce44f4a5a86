#pragma once
// The live grid filter of the list and search forms: the client filter a
// typed search text makes.
#include <QString>
#include <QStringList>

class TDBGridC;
class TFonteDados;

// The client filter of a search text: simple mode (0) looks in the fields of
// the index-field list, advanced mode (1) needs every term (split at "*",
// blanks; |quoted parts| kept whole) in some visible column. Empty and
// repeated terms are skipped.
QString ExpressaoPesquisaSimples(const QString& texto, const QString& indice);
QString ExpressaoPesquisaAvancada(const QString& texto, const QStringList& camposVisiveis);
QStringList TermosPesquisa(const QString& texto);
// Filters the grid's dataset by the text (empty: filter off).
void PesquisaFiltrarLista(TDBGridC* grade, TFonteDados* fonte, const QString& texto, int modo);
