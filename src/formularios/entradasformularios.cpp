#include "formularios/entradasformularios.h"

TEntradasFormularios& EntradasFormularios() {
    static TEntradasFormularios e;
    return e;
}
