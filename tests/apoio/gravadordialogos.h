#pragma once
// Test recorder for the dialog seam: records every dialog and answers from a
// queue of scripted answers (default: not confirmed, empty value).
#include "plataforma/interceptadordialogos.h"

#include <QList>
#include <deque>

class GravadorDialogos {
public:
    GravadorDialogos();   // installs itself
    ~GravadorDialogos();  // removes itself
    GravadorDialogos(const GravadorDialogos&) = delete;
    GravadorDialogos& operator=(const GravadorDialogos&) = delete;

    void responde(bool confirmou, const QString& valor = QString()) {
        respostas_.push_back({confirmou, valor});
    }
    const QList<PedidoDialogo>& pedidos() const { return pedidos_; }
    QStringList textos() const;
    void limpa() { pedidos_.clear(); }

private:
    QList<PedidoDialogo> pedidos_;
    std::deque<RespostaDialogo> respostas_;
};
