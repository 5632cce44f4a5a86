/*
 * Holds a libpq cancel object taken from an open connection, guarded by a mutex. Liga replaces it,
 * Desliga frees it, and Interrompe sends a cancel through whichever object is current, from any
 * thread.
 */
#include "plataforma/interrupcaosessao.h"

#include <QSqlDriver>
#include <QVariant>

#include <libpq-fe.h>

TInterrupcaoSessao::~TInterrupcaoSessao() { Desliga(); }

void TInterrupcaoSessao::Liga(const QSqlDatabase& db) {
    if (!db.isOpen() || !db.driver()) return;
    const QVariant h = db.driver()->handle();
    // Only a libpq handle can be cast below. Any other handle returns before the lock, so the
    // previously held cancel object stays in place.
    if (!h.isValid() || (qstrcmp(h.typeName(), "PGconn*") != 0 && qstrcmp(h.typeName(), "pg_conn*") != 0)) return;
    PGcancel* const novo = PQgetCancel(*static_cast<PGconn* const*>(h.constData()));
    const std::lock_guard trava(mutex_);
    if (cancelamento_) PQfreeCancel(cancelamento_);
    cancelamento_ = novo;
}

void TInterrupcaoSessao::Desliga() {
    const std::lock_guard trava(mutex_);
    if (cancelamento_) PQfreeCancel(cancelamento_);
    cancelamento_ = nullptr;
}

void TInterrupcaoSessao::Interrompe() {
    const std::lock_guard trava(mutex_);
    if (!cancelamento_) return;
    char erro[256];
    PQcancel(cancelamento_, erro, sizeof erro);
}
