#pragma once
// Small pieces every base form of the framework uses: the error guard of
// its handlers (GuardaErro), button wiring and the key test "is this button
// shown".
#include "plataforma/erropadrao.h"
#include "plataforma/excecao.h"
#include "utilitarios/funcoesuteis.h"
#include "utilitarios/guardaerro.h"

#include <QAbstractButton>
#include <QString>
#include <functional>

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
