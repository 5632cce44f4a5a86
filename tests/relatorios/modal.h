#pragma once
// Drives the next modal dialog of a given class from inside its own modal
// loop: the script runs once the dialog is shown; a dialog that never comes
// fails the test after the time limit, and any modal window still open then
// is closed so that nothing hangs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QTimer>
#include <functional>

template <class T>
void NoProximoModal(std::function<void(T*)> script, int ms = 10000) {
    auto* timer = new QTimer;
    const QDeadlineTimer prazo(ms);
    QObject::connect(timer, &QTimer::timeout, [timer, prazo, script = std::move(script)] {
        auto* d = qobject_cast<T*>(QApplication::activeModalWidget());
        if (d && d->isVisible()) {
            timer->stop();
            timer->deleteLater();
            script(d);
            // A script stopped by a fatal failure may leave its dialog open:
            // close it so that the test fails instead of hanging.
            if (::testing::Test::HasFatalFailure() && d->isVisible()) d->reject();
            return;
        }
        if (prazo.hasExpired()) {
            timer->stop();
            timer->deleteLater();
            ADD_FAILURE() << "Janela modal esperada não apareceu: " << T::staticMetaObject.className();
            if (auto* outra = qobject_cast<QDialog*>(QApplication::activeModalWidget())) outra->reject();
        }
    });
    timer->start(20);
}
