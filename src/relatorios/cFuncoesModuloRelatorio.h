#pragma once
// The report feature's routines: they open the report list of a module, the
// designer, the calculated-column, sort-column and filter editors, and read
// and write the definitions (tables relatorio, relatoriocampo,
// relatoriofiltro, relatorioordenacao). "lista" is the data source of the
// grid a routine works on. Each guarded routine writes its failures to the
// error log under module "Relatório".
#include "componentes/dbgridc.h"
#include "componentes/fontedados.h"

#include <QString>

namespace CFuncoesModuloRelatorio {

// The report list of a module (F7 of any list); `grade` is the module list's
// grid, whose columns a new report copies and whose dataset reports print.
void ChamaListaRelatorio(const QString& modulo, TDBGridC* grade);
// The report search of the module; the report list follows the chosen one.
void PesquisaRelatorio(TFonteDados* lista, const QString& modulo, TDBGridC* grade);
void ChamaCadastroRelatorio(TFonteDados* lista, TDBGridC* grade);
// A new report of the module: its row in memory (code from the sequence),
// its columns written at once from the module grid, then the designer.
void RelatorioNovo(TFonteDados* lista, const QString& modulo, TDBGridC* grade);
// The designer on the report under the cursor; a report supplied with the
// system (numerorelatorio above 0) is refused.
void RelatorioAlterar(TFonteDados* lista, TDBGridC* grade);
// Deletes the report under the cursor after a question: its history row,
// columns, filters, sort columns and the report in one transaction.
void RelatorioExcluir(TFonteDados* lista);
// Designer "Confirmar": history row and report row in one transaction.
void RelatorioGravar(TFonteDados* lista);
// Designer "Cancelar": a new report's columns, filters and sort columns go.
void RelatorioCancelar();
void AbreTabelasRelatorio(int codigo);
// Replaces the report's columns by a copy of the module grid's columns.
void CarregaCamposRelatorio(int codigo, TDBGridC* grade);
void ExcluirCampos(int codigo);
void ExcluirFiltros(int codigo);
void ExcluirOrdenacoes(int codigo);
void MarcarTodos(TFonteDados* lista);
void DesmarcarTodos(TFonteDados* lista);
void ExcluirNaoMarcados(TFonteDados* lista);
void SobeCampo(TFonteDados* lista);
void DesceCampo(TFonteDados* lista);
void CampoCalculadoNovo(TFonteDados* lista, int codigo);
void CampoCalculadoAlterar(TFonteDados* lista, int codigo);
void CampoCalculadoExcluir(TFonteDados* lista, int codigo);
void ChamaCadastroCampoCalculado(TFonteDados* lista, int codigo);
// Calculated-column editor "Confirmar": a formula that cannot be computed
// over the report's visible numeric columns is said, naming the column, and
// nothing is saved (the editor stays open on the formula).
void CampoCalculadoGravar(TFonteDados* lista);
void CampoCalculadoCancelar();
void OrdenacaoRelatorioNovo(TFonteDados* lista, int codigo);
void OrdenacaoRelatorioAlterar(TFonteDados* lista, int codigo);
void OrdenacaoRelatorioExcluir(TFonteDados* lista, int codigo);
void ChamaCadastroOrdenacaoRelatorio(TFonteDados* lista, int codigo);
void OrdenacaoRelatorioGravar(TFonteDados* lista);
void OrdenacaoRelatorioCancelar();
void SobeOrdenacao(TFonteDados* lista);
void DesceOrdenacao(TFonteDados* lista);
// Filters (designer "Filtro" tab).
void FiltroNovo(TFonteDados* lista, int codigo);
void FiltroAlterar(TFonteDados* lista, int codigo);
void FiltroExcluir(TFonteDados* lista, int codigo);
void ChamaCadastroFiltro(TFonteDados* lista, int codigo);
void FiltroGravar(TFonteDados* lista);
void FiltroCancelar();

}  // namespace CFuncoesModuloRelatorio
