/*
 * Holds one process-wide modal driver; ExecutaModal queues it with a zero-delay timer before exec,
 * so it runs once the form's loop has started.
 */
#include "plataforma/formulariomodal.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>

namespace {
CondutorModal& condutor() {
    static CondutorModal c;
    return c;
}
}  // namespace

void InstalaCondutorModal(CondutorModal c) { condutor() = std::move(c); }

int ExecutaModal(QDialog* form) {
    if (condutor()) {
        QPointer<QDialog> f(form);
        CondutorModal c = condutor();
        // The QPointer guard skips the driver if the form is destroyed before the timer fires.
        QTimer::singleShot(0, form, [f, c] {
            if (f) c(f);
        });
    }
    return form->exec();
}
