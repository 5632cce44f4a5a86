#include "roteiromodal.h"

#include "espera.h"
#include "plataforma/formulariomodal.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QWidget>

namespace {
// Time a form may stay open after its script has returned (a form closed by
// a queued event needs a moment), and time a modal window nobody drives may
// stay open, in watchdog ticks of 50 ms.
constexpr int kTiquesTolerados = 60;
constexpr int kMsAposRoteiro = 3000;
// Time a window may take to become active on a busy machine.
constexpr int kMsAtivacao = 15000;
}  // namespace

bool AguardaAtiva(QWidget* w) {
    QWidget* janela = w->window();
    if (janela->isActiveWindow()) return true;
    janela->activateWindow();
    QApplication::setActiveWindow(janela);
    return QTest::qWaitForWindowActive(janela, kMsAtivacao) &&
           Espera([janela] { return janela->isActiveWindow(); }, kMsAtivacao);
}

RoteiroModal::RoteiroModal() {
    InstalaCondutorModal([this](QDialog* f) { conduz(f); });
    vigia_.setInterval(50);
    QObject::connect(&vigia_, &QTimer::timeout, [this] { vigia(); });
    vigia_.start();
}

RoteiroModal::~RoteiroModal() {
    InstalaCondutorModal({});
    vigia_.stop();
    for (const Item& i : fila_) ADD_FAILURE() << "formulário esperado não abriu: " << i.nome.toStdString();
}

void RoteiroModal::espera(const QString& nomeForm, Roteiro roteiro) { fila_.push_back({nomeForm, std::move(roteiro)}); }

void RoteiroModal::conduz(QDialog* form) {
    abertos_ << form->objectName();
    if (fila_.empty() || fila_.front().nome != form->objectName()) {
        ADD_FAILURE() << "formulário modal inesperado: " << form->objectName().toStdString()
                      << (fila_.empty() ? std::string() : " (esperado " + fila_.front().nome.toStdString() + ")");
        form->reject();
        return;
    }
    Item item = std::move(fila_.front());
    fila_.pop_front();
    QPointer<QDialog> f(form);
    emExecucao_ << form;
    // Active, as a window the user works in: focus moves and its events come.
    if (!AguardaAtiva(form))
        ADD_FAILURE() << "formulário não ficou ativo: " << form->objectName().toStdString();
    item.roteiro(form);
    emExecucao_.removeAll(form);
    if (f && f->isVisible()) {
        // Closed by something queued? Give it a moment, then fail.
        Espera([&f] { return !f || !f->isVisible(); }, kMsAposRoteiro);
        if (f && f->isVisible()) {
            ADD_FAILURE() << "formulário ficou aberto depois do roteiro: " << f->objectName().toStdString();
            f->reject();
        }
    }
}

void RoteiroModal::vigia() {
    // A modal window that is neither a form being driven nor an ancestor of
    // one: nobody will close it.
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) {
        tiquesAposRoteiro_ = 0;
        return;
    }
    for (QDialog* d : emExecucao_)
        if (d == modal) return;
    if (++tiquesAposRoteiro_ < kTiquesTolerados) return;
    tiquesAposRoteiro_ = 0;
    ADD_FAILURE() << "janela modal sem roteiro: " << modal->objectName().toStdString() << " ("
                  << modal->metaObject()->className() << ")";
    if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
    else modal->close();
}

void DigitaTexto(QWidget* w, const QString& texto) {
    for (QChar c : texto) {
        if (c.unicode() < 128) QTest::keyClick(w, c.toLatin1());
        else QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void Tecla(QWidget* form, int tecla, Qt::KeyboardModifiers modificadores) {
    // A form whose nested form has just closed may not be active again yet.
    if (!AguardaAtiva(form))
        ADD_FAILURE() << "janela não ficou ativa para a tecla: " << form->window()->objectName().toStdString();
    QWidget* alvo = QApplication::focusWidget();
    if (!alvo || alvo->window() != form->window()) alvo = form;
    QTest::keyClick(alvo, static_cast<Qt::Key>(tecla), modificadores);
}
