#include "relatorios/uListaRelatorio.h"

#include "relatorios/cFuncoesModuloRelatorio.h"
#include "relatorios/dbDMRelatorio.h"
#include "relatorios/impressao.h"

#include <QAction>
#include <QPushButton>

TFListaRelatorio* FListaRelatorio = nullptr;

TFListaRelatorio::TFListaRelatorio(QWidget* parent) : TFListaPadrao(parent) {
    setObjectName(QStringLiteral("FListaRelatorio"));
    setWindowTitle(QStringLiteral("Lista Relatório"));
    DGLista->SetDataSource(DMRelatorio->DSListaRelatorio);
    BtnHistorico->hide();
    BtnRelatorio->setEnabled(true);
    EditarLayoutdaGrida1->setText(QStringLiteral("Colunas"));
    // The report search form comes with the program's search forms.
    BtnPesquisa->setEnabled(false);
}

void TFListaRelatorio::FormShow() {
    TFListaPadrao::FormShow();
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

void TFListaRelatorio::BtnPesquisaClick() { TFListaPadrao::BtnPesquisaClick(); }

void TFListaRelatorio::BtnRelatorioClick() {
    TConsulta* ds = DataSetLista();
    const int codigo = ds && !ds->IsEmpty() ? ds->FieldByName(QStringLiteral("codrelatorio")).AsInteger() : 0;
    TConsulta* dados = DGListaModulo ? DGListaModulo->DataSet() : nullptr;
    if (!dados) {
        TConsulta semDados;
        ImprimeRelatorio(0, semDados);
        return;
    }
    ImprimeRelatorio(codigo, *dados);
}
