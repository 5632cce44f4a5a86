/*
 * City search form over DMCidade's search query, with codcidade named as its code column. New and
 * Edit hand the search form's own data source to the city module. Print sends the grid, the module
 * name, both typed search texts joined, and the tab's filters to the shared grid printout.
 */
#include "modulos/cidade/uPesquisaCidade.h"

#include "modulos/cidade/cFuncoesModuloCidade.h"
#include "modulos/cidade/dbDMCidade.h"
#include "relatorios/imprimepesquisa.h"

#include <QLineEdit>

TFPesquisaCidade* FPesquisaCidade = nullptr;

TFPesquisaCidade::TFPesquisaCidade(QWidget* parent) : TFPesquisaPadrao(parent) {
    setObjectName(QStringLiteral("FPesquisaCidade"));
    setWindowTitle(QStringLiteral("Pesquisa Cidade"));
    DSPesquisa->SetDataSet(DMCidade->QPesquisaCidade);
    CampoCodigo = QStringLiteral("codcidade");
    Modulo = QStringLiteral("Cidade");
    resize(911, 443);
}

void TFPesquisaCidade::BtnNovoClick() {
    TFPesquisaPadrao::BtnNovoClick();
    cFuncoesModuloCidade::Novo(DSPesquisa);
}

void TFPesquisaCidade::BtnAlterarClick() {
    TFPesquisaPadrao::BtnAlterarClick();
    cFuncoesModuloCidade::Alterar(DSPesquisa);
}

void TFPesquisaCidade::BtnImprimirClick() {
    TFPesquisaPadrao::BtnImprimirClick();
    // The simple and advanced search texts are joined as one string for the printout's heading.
    ImprimeGradePesquisa(DGLista, Modulo, edtPesquisaSimples->text() + edtPesquisaAvancada->text(),
                         FiltrosDaAba());
}
