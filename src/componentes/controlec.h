#pragma once
// What the program's four data-aware controls (TDBEditC, TDBMemoC,
// TDBComboBoxC, TDBLookupComboBoxC) add to the platform's: the caption label
// beside the control, whose font shows which field has the focus; the
// required flag that the form framework reads before saving; and the
// underscored enter and exit events that forms use instead of the ordinary
// ones (the controls take those for themselves).
#include "componentes/fontedados.h"

#include <QFont>
#include <QLabel>
#include <QPointer>
#include <functional>

class QObject;

// A font style as a set: bold, italic, underline, strike-out.
struct TEstiloFonte {
    bool negrito = false;
    bool italico = false;
    bool sublinhado = false;
    bool riscado = false;

    static TEstiloFonte De(const QFont& f);
    void Aplica(QFont& f) const;
    // Exactly {bold}.
    bool SoNegrito() const { return negrito && !italico && !sublinhado && !riscado; }
    bool operator==(const TEstiloFonte& o) const = default;
};
TEstiloFonte EstiloDoRotulo(const QLabel* l);
void DefineEstiloDoRotulo(QLabel* l, const TEstiloFonte& e);

using TEventoNotificacao = std::function<void(QObject* sender)>;

class TControleC {
public:
    virtual ~TControleC() = default;

    // The field must be filled before the record is saved. Setting it restyles
    // the caption label at that moment: {bold, underline} for true, plain
    // for false (a control without label changes nothing).
    bool _01Obrigatorio() const { return obrigatorio_; }
    void Set_01Obrigatorio(bool v);
    // The caption label of the field (not owned; setting it does nothing else).
    QLabel* _02Titulo() const { return titulo_; }
    void Set_02Titulo(QLabel* l) { titulo_ = l; }

    // Raised after the control's own enter / exit handling, with the control
    // as sender.
    TEventoNotificacao _OnEnter;
    TEventoNotificacao _OnExit;

    // Style the caption label had when the control last received the focus.
    TEstiloFonte oldStyle;

    // Whether a focus change of this reason enters or leaves the control.
    // Switching to another window and opening a popup (context menu, combo
    // drop-down) only lend the keyboard for a while: the control keeps its
    // place, so neither its exit handling nor its label change runs then, and
    // getting the focus back that way is no new enter.
    static bool MudaDeControle(Qt::FocusReason motivo) {
        return motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason;
    }

protected:
    // Called by each control's focusInEvent / focusOutEvent with the event's
    // reason. Enter: the label's style is saved and becomes exactly {bold};
    // then _OnEnter. Exit: the saved style comes back; then _OnExit. A window
    // switch or popup (MudaDeControle false) neither leaves the control nor
    // enters it again; the first focus a window gives when it opens enters.
    void Entrou(QObject* sender, Qt::FocusReason motivo);
    void Saiu(QObject* sender, Qt::FocusReason motivo);

private:
    QPointer<QLabel> titulo_;
    bool obrigatorio_ = false;
    bool comFoco_ = false;  // entered and not yet left (a second enter keeps the saved style)
};
