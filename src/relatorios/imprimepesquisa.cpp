/*
 * Copies a search grid's column collection into TColunaGrid values and prints them over the grid's
 * dataset through ImprimeGrid. A null grid, a grid without a dataset, or an inactive dataset
 * prints nothing.
 */
#include "relatorios/imprimepesquisa.h"

#include "relatorios/impressao.h"

void ImprimeGradePesquisa(TDBGridC* grade, const QString& modulo, const QString& textoPesquisa,
                          const QString& textoFiltro) {
    TConsulta* ds = grade ? grade->DataSet() : nullptr;
    if (!ds || !ds->Active()) return;
    std::vector<TColunaGrid> colunas;
    for (const TColunaGrade& c : grade->Columns()->Itens()) {
        TColunaGrid g;
        g.campo = c.campo;
        g.titulo = TColunasGrade::TituloSemSeta(c.titulo);
        g.largura = c.largura;
        g.visivel = c.visivel;
        // Every column takes the grid's font, and moeda stays false, so no column gets the money
        // format.
        g.fonte = grade->font();
        colunas.push_back(g);
    }
    ImprimeGrid(colunas, *ds, grade->font(), modulo, textoPesquisa, textoFiltro);
}
