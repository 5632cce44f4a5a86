/*
 * A search form over QPesquisaRegime_Tributario, with codregime as its code column. Its Novo and
 * Alterar buttons pass the search data source to the module routines, which open the edit form for
 * a new regime or for the one under the cursor. The data module must exist before construction.
 */
#include "modulos/regimetributario/uPesquisaRegime_Tributario.h"

#include "modulos/regimetributario/cFuncoesModuloRegime_Tributario.h"
#include "modulos/regimetributario/dbDMRegime_Tributario.h"
#include "relatorios/imprimepesquisa.h"

#include <QLineEdit>

TFPesquisaRegime_Tributario* FPesquisaRegime_Tributario = nullptr;

TFPesquisaRegime_Tributario::TFPesquisaRegime_Tributario(QWidget* parent) : TFPesquisaPadrao(parent) {
    setObjectName(QStringLiteral("FPesquisaRegime_Tributario"));
    setWindowTitle(QStringLiteral("Pesquisa Regime_Tributário"));
    DSPesquisa->SetDataSet(DMRegime_Tributario->QPesquisaRegime_Tributario);
    CampoCodigo = QStringLiteral("codregime");
    Modulo = QString::fromUtf8(cFuncoesModuloRegime_Tributario::Modulo);
    resize(911, 443);
}

void TFPesquisaRegime_Tributario::BtnNovoClick() {
    TFPesquisaPadrao::BtnNovoClick();
    cFuncoesModuloRegime_Tributario::Novo(DSPesquisa);
}

void TFPesquisaRegime_Tributario::BtnAlterarClick() {
    TFPesquisaPadrao::BtnAlterarClick();
    cFuncoesModuloRegime_Tributario::Alterar(DSPesquisa);
}

void TFPesquisaRegime_Tributario::BtnImprimirClick() {
    TFPesquisaPadrao::BtnImprimirClick();
    // The printout title is the module name; its filter text is the simple and advanced search
    // texts joined, along with the tab's filters.
    ImprimeGradePesquisa(DGLista, Modulo, edtPesquisaSimples->text() + edtPesquisaAvancada->text(),
                         FiltrosDaAba());
}
