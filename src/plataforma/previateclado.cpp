#include "plataforma/previateclado.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

TPreviaTeclado::TPreviaTeclado(QWidget* form, std::function<bool(QKeyEvent*)> trata)
    : QObject(form), form_(form), trata_(std::move(trata)) {
    qApp->installEventFilter(this);
}

TPreviaTeclado::~TPreviaTeclado() {
    if (qApp) qApp->removeEventFilter(this);
}

bool TPreviaTeclado::eventFilter(QObject* o, QEvent* e) {
    if (e->type() != QEvent::KeyPress || !form_ || !trata_) return false;
    auto* w = qobject_cast<QWidget*>(o);
    if (!w || !form_->isVisible() || (w != form_ && !form_->isAncestorOf(w))) return false;
    // A parent of the focused control sees the key only while it travels up
    // from that control: it was previewed there already.
    QWidget* foco = QApplication::focusWidget();
    if (foco && foco != w && w->isAncestorOf(foco)) return false;
    return trata_(static_cast<QKeyEvent*>(e));
}
