#pragma once
// Printing of a grid as a search form shows it: the visible columns of its
// collection, its font, the module as title and the search and filter texts
// in the footer.
#include "componentes/dbgridc.h"

#include <QString>

void ImprimeGradePesquisa(TDBGridC* grade, const QString& modulo, const QString& textoPesquisa,
                          const QString& textoFiltro);
