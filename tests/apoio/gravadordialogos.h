#pragma once
// Test recorder for the dialog seam: records every dialog and answers from a
// queue of scripted answers (default: not confirmed, empty value).
#include "plataforma/interceptadordialogos.h"

#include <QList>
#include <deque>
#include <functional>

class GravadorDialogos {
public:
    GravadorDialogos();   // installs itself
    ~GravadorDialogos();  // removes itself
    GravadorDialogos(const GravadorDialogos&) = delete;
    GravadorDialogos& operator=(const GravadorDialogos&) = delete;

    void responde(bool confirmou, const QString& valor = QString()) {
        respostas_.push_back({confirmou, valor});
    }
    // Answer for dialogs once the scripted answers are used up (default: not
    // confirmed), e.g. "Sim" to every yes/no question.
    void respondeSempre(std::function<bool(const PedidoDialogo&)> regra) { regra_ = std::move(regra); }
    const QList<PedidoDialogo>& pedidos() const { return pedidos_; }
    QStringList textos() const;
    void limpa() { pedidos_.clear(); }

private:
    QList<PedidoDialogo> pedidos_;
    std::deque<RespostaDialogo> respostas_;
    std::function<bool(const PedidoDialogo&)> regra_;
};
