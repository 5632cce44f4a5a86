/*
 * Shows a Boolean field as a check box, with a missing field or null unticked, and writes the
 * ticked state back on each user click.
 */
#include "componentes/dbcheckbox.h"

TDBCheckBox::TDBCheckBox(QWidget* parent) : QCheckBox(parent) {
    connect(this, &QCheckBox::clicked, this, [this] { GravaEscolha(); });
}

void TDBCheckBox::CarregaValor() {
    // Blocked signals keep the load from reaching toggled or stateChanged listeners; the earlier
    // blocking state is restored after.
    const bool antes = blockSignals(true);
    setChecked(Field() && !Field()->IsNull() && Field()->AsBoolean());
    blockSignals(antes);
}

void TDBCheckBox::GravaValor() {
    if (TCampo* c = Field()) c->SetAsBoolean(isChecked());
}

void TDBCheckBox::DefineSomenteLeitura(bool somenteLeitura) { Q_UNUSED(somenteLeitura); }
