/*
 * Points the base history form's source at DMCidade's history query and its grid at that source;
 * DMCidade must exist beforehand.
 */
#include "modulos/cidade/uHistoricoCidade.h"

#include "modulos/cidade/dbDMCidade.h"

TFHistoricoCidade* FHistoricoCidade = nullptr;

TFHistoricoCidade::TFHistoricoCidade(QWidget* parent) : TFHistoricoPadrao(parent) {
    setObjectName(QStringLiteral("FHistoricoCidade"));
    setWindowTitle(QStringLiteral("Histórico Cidade"));
    dsHistoricoRegistro->SetDataSet(DMCidade->QHistoricoRegistroCidade);
    DGLista->SetDataSource(dsHistoricoRegistro);
    modulo = QStringLiteral("Cidade");
}
