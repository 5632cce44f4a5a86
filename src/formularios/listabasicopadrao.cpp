/*
 * Builds the embedded child list (a bar with no margins and no fixed button height, then the
 * grid), runs FormClose when closed, and opens the list query on the parent key.
 */
#include "formularios/listabasicopadrao.h"

#include <QCloseEvent>

TFListaBasicoPadrao::TFListaBasicoPadrao(QWidget* parent)
    : TBaseLista<QWidget>(parent, {}, QStringLiteral("TFListaBasicoPadrao")) {
    setObjectName(QStringLiteral("FListaBasicoPadrao"));
    MontaBarra(QMargins(0, 0, 0, 0), 0);
    MontaLista();
}

void TFListaBasicoPadrao::closeEvent(QCloseEvent* e) {
    FormClose();
    QWidget::closeEvent(e);
}

void TFListaBasicoPadrao::AbreLista(TConsulta* q) {
    q->Close();
    q->ParamByName(CampoPai).SetAsInteger(CodigoPai);
    q->Open();
}
