/*
 * Records each intercepted dialog and answers from the scripted queue in order. Once the queue is
 * empty it falls back to the rule, or to not confirmed. The destructor installs an empty
 * interceptor.
 */
#include "gravadordialogos.h"

GravadorDialogos::GravadorDialogos() {
    InstalaInterceptadorDialogos([this](const PedidoDialogo& p) {
        pedidos_.append(p);
        if (respostas_.empty()) return RespostaDialogo{regra_ ? regra_(p) : false, QString()};
        RespostaDialogo r = respostas_.front();
        respostas_.pop_front();
        return r;
    });
}

GravadorDialogos::~GravadorDialogos() { InstalaInterceptadorDialogos({}); }

QStringList GravadorDialogos::textos() const {
    QStringList l;
    for (const auto& p : pedidos_) l << p.texto;
    return l;
}
