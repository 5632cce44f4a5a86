/*
 * Sets the two shared list actions: Relatorios hands the module name and grid to the report list,
 * and Contato opens the suggestion form.
 */
#include "modulos/acoeslistas.h"

#include "formularios/listapadrao.h"
#include "modulos/sugestao.h"
#include "relatorios/cFuncoesModuloRelatorio.h"

void InstalaAcoesListas() {
    AcoesListas().Relatorios = [](const QString& modulo, TDBGridC* grade) {
        CFuncoesModuloRelatorio::ChamaListaRelatorio(modulo, grade);
    };
    AcoesListas().Contato = [] { ChamaSugestao(); };
}
