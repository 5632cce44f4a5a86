#pragma once
// TFListaBasicoPadrao: a borderless child list that an edit form embeds in
// one of its panels to show the child records of the record being edited:
// Novo (F1), Alterar (F2), Excluir (F3) over a grid; F5 reads the list again.
// The owner creates it, sets its parent panel, CodigoPai, CampoPai (the name
// of the list query's parameter that takes the parent key) and DSPai, and
// shows it; the derived list binds DGLista and adds the module's actions.
// The grid's settings are saved when the child list is closed (an owner that
// frees it without closing it saves nothing).
#include "formularios/baselista.h"

#include <QPointer>
#include <QWidget>

extern template class TBaseLista<QWidget>;

class TFListaBasicoPadrao : public TBaseLista<QWidget> {
    Q_OBJECT
public:
    explicit TFListaBasicoPadrao(QWidget* parent = nullptr);

    int CodigoPai = 0;
    QString CampoPai;
    QPointer<TFonteDados> DSPai;

protected:
    // IniciaLista: closes the query, gives its CampoPai parameter the parent
    // key and opens it again.
    void AbreLista(TConsulta* q) override;
    void closeEvent(QCloseEvent* e) override;
};
