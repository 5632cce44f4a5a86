/*
 * City list form over DMCidade's list query. Each button first runs the base list handler, then
 * the matching city-module routine with the grid's data source, so the routine acts on the row
 * under the grid's cursor. DMCidade must exist before the form is built.
 */
#include "modulos/cidade/uListaCidade.h"

#include "modulos/cidade/cFuncoesModuloCidade.h"
#include "modulos/cidade/dbDMCidade.h"

#include <QAction>
#include <QPushButton>

TFListaCidade* FListaCidade = nullptr;

TFListaCidade::TFListaCidade(QWidget* parent) : TFListaPadrao(parent) {
    setObjectName(QStringLiteral("FListaCidade"));
    setWindowTitle(QStringLiteral("Lista Cidade"));
    DGLista->SetDataSource(DMCidade->DSListaCidade);
    // The base form's grid-layout action is captioned "Colunas" here.
    EditarLayoutdaGrida1->setText(QStringLiteral("Colunas"));
    Modulo = QStringLiteral("Cidade");
}

void TFListaCidade::BtnNovoClick() {
    TFListaPadrao::BtnNovoClick();
    cFuncoesModuloCidade::Novo(DGLista->DataSource());
}

void TFListaCidade::BtnAlterarClick() {
    TFListaPadrao::BtnAlterarClick();
    cFuncoesModuloCidade::Alterar(DGLista->DataSource());
}

void TFListaCidade::BtnApagarClick() {
    TFListaPadrao::BtnApagarClick();
    cFuncoesModuloCidade::Excluir(DGLista->DataSource());
}

void TFListaCidade::BtnHistoricoClick() {
    TFListaPadrao::BtnHistoricoClick();
    cFuncoesModuloCidade::ChamaHistorico(DGLista->DataSource());
}

void TFListaCidade::BtnPesquisaClick() {
    TFListaPadrao::BtnPesquisaClick();
    cFuncoesModuloCidade::Pesquisa(DGLista->DataSource());
}
