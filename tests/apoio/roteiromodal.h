#pragma once
// Test driver of the modal-form seam (plataforma/formulariomodal.h). A test
// lists, in order, the modal forms it expects (by object name) with a script
// for each; every script runs inside its form's own modal loop and drives the
// real widgets with QTest key and mouse events. The script starts once the
// form's window is active (a form that does not become active fails the
// test), so keys for shortcuts and focus changes reach it. A script must
// leave its form closed.
//
// Watchdog: a form nobody expected, a form still open after its script, or
// any other modal window (a message box, a dialog shown outside the seam)
// fails the test and is closed, so the test never hangs.
#include <gtest/gtest.h>

#include <QDialog>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <functional>

class QKeyEvent;

class RoteiroModal {
public:
    RoteiroModal();   // installs the driver and the watchdog
    ~RoteiroModal();  // removes them; scripts left unused fail the test
    RoteiroModal(const RoteiroModal&) = delete;
    RoteiroModal& operator=(const RoteiroModal&) = delete;

    using Roteiro = std::function<void(QDialog* form)>;
    // Expects the next modal form to be named `nomeForm` and runs `roteiro`
    // in its loop.
    void espera(const QString& nomeForm, Roteiro roteiro);
    // Names of the modal forms opened so far, in order.
    const QStringList& abertos() const { return abertos_; }
    bool pendente() const { return !fila_.empty(); }

private:
    struct Item {
        QString nome;
        Roteiro roteiro;
    };
    void conduz(QDialog* form);
    void vigia();

    std::deque<Item> fila_;
    QStringList abertos_;
    QList<QDialog*> emExecucao_;
    QTimer vigia_;
    int tiquesAposRoteiro_ = 0;
};

// Makes the window of w the active one, as a click on it would, and waits
// until the platform says so (keys for QShortcut and focus changes reach only
// the active window); false when it did not become active in time.
bool AguardaAtiva(QWidget* w);
// Key press and release on the widget that has the focus in the form (or the
// form itself), as the keyboard would deliver it: first waits until the
// form's window is active (activating it as a click would), since shortcuts
// and focus moves work only there.
void Tecla(QWidget* form, int tecla, Qt::KeyboardModifiers modificadores = Qt::NoModifier);
// Types `texto` into w character by character, as the keyboard would: ASCII
// as key clicks, any other character as a key event that carries it.
void DigitaTexto(QWidget* w, const QString& texto);
// The child widget of that object name; fails the test when there is none.
template <class T>
T* Filho(QObject* pai, const QString& nome) {
    T* w = pai->findChild<T*>(nome);
    if (!w) ADD_FAILURE() << "sem " << nome.toStdString();
    return w;
}
