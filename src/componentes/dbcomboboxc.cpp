#include "componentes/dbcomboboxc.h"

#include <QFocusEvent>

TDBComboBoxC::TDBComboBoxC(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    connect(this, &QComboBox::activated, this, [this] { GravaEscolha(); });
}

void TDBComboBoxC::focusInEvent(QFocusEvent* e) {
    QComboBox::focusInEvent(e);
    Entrou(this, e->reason());
}

void TDBComboBoxC::focusOutEvent(QFocusEvent* e) {
    QComboBox::focusOutEvent(e);
    Saiu(this, e->reason());
}

void TDBComboBoxC::CarregaValor() {
    if (!Field()) {
        setCurrentIndex(-1);
        return;
    }
    // A value another program wrote in another letter case ("pr") shows as
    // its item; the field keeps it as stored until the user chooses.
    const QString v = Field()->AsString();
    int i = findText(v, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i < 0) i = findText(v, Qt::MatchFixedString);
    setCurrentIndex(i);
}

void TDBComboBoxC::GravaValor() {
    if (TCampo* c = Field()) c->SetAsString(TextoExibido());
}

void TDBComboBoxC::DefineSomenteLeitura(bool somenteLeitura) {
    // A combo box has no read-only mode: it refuses the choice instead
    // (IniciaAlteracao fails and the field's value is shown again).
    Q_UNUSED(somenteLeitura);
}
