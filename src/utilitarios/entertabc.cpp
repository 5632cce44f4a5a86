/*
 * Turns Enter into a move to the next control of one form by filtering key presses on the whole
 * application. The filter is installed only while EnterAsTab is on and keeps to keys aimed at a
 * widget of the owner window. It hands each Enter to DoEnterAsTab, which either clicks the focused
 * button or moves the focus to the next tab stop, and the key is consumed.
 */
#include "utilitarios/entertabc.h"

#include "plataforma/excecao.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QRadioButton>
#include <QWidget>

TEnterTabC::TEnterTabC(QWidget* owner) : QObject(owner), dono_(owner) {
    // The owner must be a top-level window, because eventFilter compares each widget's window with
    // it.
    if (!owner || !owner->isWindow())
        throw Exception(QStringLiteral("\"Owner\" do componente ACBrEnterTab deve ser do tipo TForm"));
}

TEnterTabC::~TEnterTabC() {
    // The filter is removed only when SetEnterAsTab installed it, and only while the application
    // object still exists.
    if (FEnterAsTab && qApp) qApp->removeEventFilter(this);
}

void TEnterTabC::SetEnterAsTab(bool valor) {
    // Without this early return, setting the same value twice would install the filter twice.
    if (valor == FEnterAsTab) return;
    FEnterAsTab = valor;
    // The form sees every key before its controls: the filter sits on the
    // application and keeps to the keys meant for this form.
    if (valor)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

namespace {
// Next control of the form's tab order that takes the focus by Tab.
QWidget* proximoControle(QWidget* form, QWidget* atual) {
    // The walk starts after the focused widget, or after the form when nothing has focus. The
    // chain wraps around, so the last control leads back to the first, and the result is null only
    // when no control of this form qualifies.
    QWidget* inicio = atual ? atual : form;
    for (QWidget* w = inicio->nextInFocusChain(); w && w != inicio; w = w->nextInFocusChain()) {
        // The focus chain may pass through widgets of other windows; those, and the form itself,
        // are skipped.
        if (w->window() != form || w == form) continue;
        if ((w->focusPolicy() & Qt::TabFocus) == Qt::TabFocus && w->isVisible() && w->isEnabled() &&
            !w->focusProxy())
            return w;
    }
    return nullptr;
}
}  // namespace

void TEnterTabC::DoEnterAsTab(QObject* sender, QChar& key) {
    auto* form = qobject_cast<QWidget*>(sender);
    if (form && form->isWindow() && key == QLatin1Char('\r')) {
        QWidget* ativo = form->focusWidget();
        auto* botao = qobject_cast<QAbstractButton*>(ativo);
        // With MarcaComEnter off, a check box or radio button counts as a plain control, so Enter
        // moves on instead of toggling it.
        if (!FMarcaComEnter && (qobject_cast<QCheckBox*>(ativo) || qobject_cast<QRadioButton*>(ativo)))
            botao = nullptr;
        // With AllowDefault off, a focused push button is also passed over and the focus moves on.
        if (botao && FAllowDefault) {
            botao->click();
        } else if (QWidget* proximo = proximoControle(form, ativo)) {
            proximo->setFocus(Qt::TabFocusReason);
        }
    }
    // An Enter is cleared even when the sender is not a window. That is why eventFilter always
    // consumes it.
    if (key == QLatin1Char('\r')) key = QChar(0);
}

bool TEnterTabC::eventFilter(QObject* o, QEvent* e) {
    if (e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if (k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) return false;
    // Any modifier other than the keypad one, such as Shift+Enter, lets the key through untouched.
    if (k->modifiers() & ~(Qt::KeypadModifier)) return false;
    auto* w = qobject_cast<QWidget*>(o);
    // Keys for widgets of other windows pass through. A key aimed at the form itself still counts,
    // because its window is itself.
    if (!w || w->window() != dono_) return false;
    QChar key = QLatin1Char('\r');
    DoEnterAsTab(dono_, key);
    return key.isNull();
}
