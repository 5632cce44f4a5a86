#pragma once
// Small pieces every base form of the framework uses: handler guards, button
// wiring and the key test "is this button shown".
#include "plataforma/erropadrao.h"
#include "plataforma/excecao.h"
#include "utilitarios/funcoesuteis.h"

#include <QAbstractButton>
#include <QString>
#include <functional>

// Runs a handler under its own guard: a failure is written to the error log
// (module text, empty table, routine name) and shown.
template <class F>
void Guarda(const QString& modulo, const QString& rotina, F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        GravaLogErro(modulo, QString(), rotina, MensagemDe(e), true);
    }
}

// Connects a button's click to a handler; a failure the handler does not
// catch itself goes to the application's default error display.
inline void AoClicar(QAbstractButton* botao, QObject* contexto, std::function<void()> f) {
    QObject::connect(botao, &QAbstractButton::clicked, contexto, [f] {
        EntregaComErroPadrao([&] {
            f();
            return true;
        });
    });
}

// The button is shown on its form (also while the form itself is hidden).
inline bool BotaoVisivel(const QWidget* w) { return w && w->isVisibleTo(w->window()); }
