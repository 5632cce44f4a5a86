/*
 * Wires the report list and report search forms to the module's report functions. Each button runs
 * the base form's handler first, then the matching CFuncoesModuloRelatorio call with the form's
 * data source, the module name and the module list's grid. Printing reads the selected report's
 * codrelatorio from the form's own data set and prints that report over the rows of the module
 * grid's data set.
 */
#include "relatorios/uListaRelatorio.h"

#include "relatorios/cFuncoesModuloRelatorio.h"
#include "relatorios/dbDMRelatorio.h"
#include "relatorios/impressao.h"

#include <QAction>
#include <QPushButton>

TFListaRelatorio* FListaRelatorio = nullptr;
TFPesquisaRelatorio* FPesquisaRelatorio = nullptr;

namespace {
// Prints a report over the module list's rows.
void imprime(int codigo, TDBGridC* grade) {
    // DGListaModulo is a QPointer, so a grid that has been destroyed arrives here as null, the
    // same as a grid without a data set.
    TConsulta* dados = grade ? grade->DataSet() : nullptr;
    if (!dados) {
        // With no grid or no data set, the print still goes ahead, with code 0 over an empty local
        // TConsulta.
        TConsulta semDados;
        ImprimeRelatorio(0, semDados);
        return;
    }
    ImprimeRelatorio(codigo, *dados);
}

int codigoAtual(TConsulta* ds) {
    // 0 when there is no data set or it has no rows; otherwise the codrelatorio of its current
    // row.
    return ds && !ds->IsEmpty() ? ds->FieldByName(QStringLiteral("codrelatorio")).AsInteger() : 0;
}
}  // namespace

TFListaRelatorio::TFListaRelatorio(QWidget* parent) : TFListaPadrao(parent) {
    setObjectName(QStringLiteral("FListaRelatorio"));
    setWindowTitle(QStringLiteral("Lista Relatório"));
    DGLista->SetDataSource(DMRelatorio->DSListaRelatorio);
    BtnHistorico->hide();
    BtnRelatorio->setEnabled(true);
    EditarLayoutdaGrida1->setText(QStringLiteral("Colunas"));
}

void TFListaRelatorio::FormShow() {
    TFListaPadrao::FormShow();
    // Set after the base FormShow runs, so whatever that sets for the button is overridden here.
    BtnRelatorio->setEnabled(true);  // prints the chosen report
}

void TFListaRelatorio::BtnNovoClick() {
    TFListaPadrao::BtnNovoClick();
    CFuncoesModuloRelatorio::RelatorioNovo(FonteLista(), ModuloRelatorio, DGListaModulo);
}

void TFListaRelatorio::BtnAlterarClick() {
    TFListaPadrao::BtnAlterarClick();
    CFuncoesModuloRelatorio::RelatorioAlterar(FonteLista(), DGListaModulo);
}

void TFListaRelatorio::BtnApagarClick() {
    TFListaPadrao::BtnApagarClick();
    CFuncoesModuloRelatorio::RelatorioExcluir(FonteLista());
}

void TFListaRelatorio::BtnPesquisaClick() {
    TFListaPadrao::BtnPesquisaClick();
    CFuncoesModuloRelatorio::PesquisaRelatorio(FonteLista(), ModuloRelatorio, DGListaModulo);
}

void TFListaRelatorio::BtnRelatorioClick() { imprime(codigoAtual(DataSetLista()), DGListaModulo); }

TFPesquisaRelatorio::TFPesquisaRelatorio(QWidget* parent) : TFPesquisaPadrao(parent) {
    setObjectName(QStringLiteral("FPesquisaRelatorio"));
    setWindowTitle(QStringLiteral("Pesquisa Relatório"));
    DSPesquisa->SetDataSet(DMRelatorio->QPesquisaRelatorio);
    CampoCodigo = QStringLiteral("codrelatorio");
    Modulo = QStringLiteral("Relatório");
    resize(911, 443);
}

void TFPesquisaRelatorio::BtnNovoClick() {
    TFPesquisaPadrao::BtnNovoClick();
    CFuncoesModuloRelatorio::RelatorioNovo(DSPesquisa, ModuloRelatorio, DGListaModulo);
}

void TFPesquisaRelatorio::BtnAlterarClick() {
    TFPesquisaPadrao::BtnAlterarClick();
    CFuncoesModuloRelatorio::RelatorioAlterar(DSPesquisa, DGListaModulo);
}

// The code comes from the search's current row, but the rows printed are those of the module grid,
// not the search results.
void TFPesquisaRelatorio::BtnImprimirClick() { imprime(codigoAtual(DataSetPesquisa()), DGListaModulo); }
