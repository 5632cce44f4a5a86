/*
 * Reflects focus and the required flag in a data control's caption label. On a real enter, the
 * label's style is saved and it turns bold; on a real leave, the saved style returns. Window
 * switches and popups are ignored, and the comFoco_ flag ties each exit to the enter that preceded
 * it.
 */
#include "componentes/controlec.h"

#include <QApplication>

TEstiloFonte TEstiloFonte::De(const QFont& f) {
    TEstiloFonte e;
    e.negrito = f.bold();
    e.italico = f.italic();
    e.sublinhado = f.underline();
    e.riscado = f.strikeOut();
    return e;
}

void TEstiloFonte::Aplica(QFont& f) const {
    f.setBold(negrito);
    f.setItalic(italico);
    f.setUnderline(sublinhado);
    f.setStrikeOut(riscado);
}

TEstiloFonte EstiloDoRotulo(const QLabel* l) { return l ? TEstiloFonte::De(l->font()) : TEstiloFonte(); }

void DefineEstiloDoRotulo(QLabel* l, const TEstiloFonte& e) {
    if (!l) return;
    QFont f = l->font();
    e.Aplica(f);
    l->setFont(f);
}

void TControleC::Set_01Obrigatorio(bool v) {
    obrigatorio_ = v;
    if (!titulo_) return;
    TEstiloFonte e;
    e.negrito = v;
    e.sublinhado = v;
    DefineEstiloDoRotulo(titulo_, e);
}

void TControleC::Entrou(QObject* sender, Qt::FocusReason motivo) {
    if (comFoco_ && !MudaDeControle(motivo)) return;  // back from another window or a popup
    if (titulo_) {
        // Saving only on the first enter keeps a repeated enter from capturing the bold it set.
        if (!comFoco_) oldStyle = EstiloDoRotulo(titulo_);
        comFoco_ = true;
        TEstiloFonte negrito;
        negrito.negrito = true;
        DefineEstiloDoRotulo(titulo_, negrito);
    }
    if (_OnEnter) _OnEnter(sender);
}

void TControleC::Saiu(QObject* sender, Qt::FocusReason motivo) {
    if (!MudaDeControle(motivo)) return;  // another window or a popup: still this control's turn
    // A combo's drop-down, once open, also moves the focus into its list.
    const QWidget* popup = QApplication::activePopupWidget();
    const QWidget* foco = QApplication::focusWidget();
    // Focus that moved into the open popup, or into a child of it, is not a leave.
    if (popup && foco && (foco == popup || popup->isAncestorOf(foco))) return;
    if (titulo_ && comFoco_) DefineEstiloDoRotulo(titulo_, oldStyle);
    comFoco_ = false;
    if (_OnExit) _OnExit(sender);
}
