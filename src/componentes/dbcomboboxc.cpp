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
    const QString v = Field() ? Field()->AsString() : QString();
    setCurrentIndex(Field() ? findText(v, Qt::MatchExactly) : -1);
}

void TDBComboBoxC::GravaValor() {
    if (TCampo* c = Field()) c->SetAsString(TextoExibido());
}

void TDBComboBoxC::DefineSomenteLeitura(bool somenteLeitura) {
    // A combo box has no read-only mode: it refuses the choice instead
    // (IniciaAlteracao fails and the field's value is shown again).
    Q_UNUSED(somenteLeitura);
}
