#pragma once
// Saved sort orders: each list or search form ("module") may have any number
// of named orders, each an ordered list of the form's grid columns with a
// direction per column (tables ordenacao and ordenacaocampo). The grid
// popup's "Ordenação" opens the module's orders (ChamaListaOrdenacao); an
// order is edited with its columns in an embedded child list, where a column
// moves up or down; the form's chooser applies an order (AplicaOrdenacao).
//
// Module names: "Ordenacao" (table ordenacao, key codordenacao) and
// "Campos_Ordenacao" (table ordenacaocampo, key codordenacaocampo).
//
// The data modules are in ordenacaodados.h, the forms in
// ordenacaoformularios.h; this header holds the routines and includes both.
#include "formularios/ordenacaodados.h"
#include "formularios/ordenacaoformularios.h"

namespace cFuncoesModuloOrdenacao {
void CriarDMOrdenacao();
// The orders of a module, for its grid (the popup's "Ordenação").
void ChamaListaOrdenacao(const QString& moduloOrigem, TDBGridC* grade);
void OrdenacaoNovo(TFonteDados* lista, const QString& moduloOrigem, TDBGridC* grade);
void OrdenacaoAlterar(TFonteDados* lista, TDBGridC* grade);
// Deletes the order under the cursor after a yes/no question; the history
// row and the deletion are one transaction, so an order that still has
// columns (refused by the server) leaves no history row.
void OrdenacaoExcluir(TFonteDados* lista);
// Saves the order (its name new in the whole table); the form stays open.
void OrdenacaoGravar(TFonteDados* lista);
void OrdenacaoCancelar();
void ChamaCadastroOrdenacao(TFonteDados* lista, TDBGridC* grade);
void ChamaHistoricoOrdenacao(TFonteDados* lista);
}  // namespace cFuncoesModuloOrdenacao

namespace cFuncoesModuloCampos_Ordenacao {
void CriarDMCampos_Ordenacao();
// Embeds the column list of order `codigo` in `painel` (once).
void ChamaListaCampos_Ordenacao(QWidget* painel, int codigo, TFonteDados* pai, TDBGridC* grade);
void LiberaListaCampos_Ordenacao();
void Campos_OrdenacaoNovo(TFonteDados* lista, int codigo, TDBGridC* grade);
void Campos_OrdenacaoAlterar(TFonteDados* lista, int codigo, TDBGridC* grade);
void Campos_OrdenacaoExcluir(TFonteDados* lista, int codigo);
// Saves the column (a column must be chosen, and stand once in the order);
// closes the dialog.
void Campos_OrdenacaoGravar(TFonteDados* lista);
void Campos_OrdenacaoCancelar();
void ChamaCadastroCampos_Ordenacao(TFonteDados* lista, int codigo, TDBGridC* grade);
// The calling grid's visible columns as the choice of the column dialog.
void CarregaCamposGrid(TDBGridC* grade);
// Move the selected column one place up / down: both positions change in
// one transaction. Nothing on the first (last) row.
void SobeCampos_Ordenacao(TFonteDados* lista);
void DesceCampos_Ordenacao(TFonteDados* lista);
// 1 for an order without columns, else the highest position + 1.
int ProximaPosicaoCampos_Ordenacao(int codigo);
}  // namespace cFuncoesModuloCampos_Ordenacao
