#include "formularios/entradasformularios.h"

#include "formularios/ordenacao.h"

TEntradasFormularios& EntradasFormularios() {
    // The sort-order forms are part of the framework: always offered.
    static TEntradasFormularios e{{}, {}, cFuncoesModuloOrdenacao::ChamaListaOrdenacao};
    return e;
}
