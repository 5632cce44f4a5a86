/*
 * Builds a titled box of radio buttons, one per item, where each button's group id equals its
 * item's index. A click writes the chosen item's text to the bound field. Loading checks the
 * button whose item equals the field's text.
 */
#include "componentes/dbradiogroup.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

TDBRadioGroup::TDBRadioGroup(const QString& titulo, const QStringList& itens, int colunas, QWidget* parent)
    : QGroupBox(titulo, parent), itens_(itens), grupo_(new QButtonGroup(this)) {
    auto* grade = new QGridLayout(this);
    grade->setContentsMargins(6, 2, 6, 2);
    const int n = std::max(1, colunas);
    // Buttons fill columns from top to bottom: 5 items in 2 columns give 3 rows, so items 0 to 2
    // go to column 0 and items 3 and 4 go to column 1.
    const int linhas = (static_cast<int>(itens.size()) + n - 1) / n;
    for (int i = 0; i < itens.size(); ++i) {
        auto* b = new QRadioButton(itens[i], this);
        b->setObjectName(QStringLiteral("item%1").arg(i));
        grupo_->addButton(b, i);
        grade->addWidget(b, i % linhas, i / linhas);
    }
    connect(grupo_, &QButtonGroup::idClicked, this, [this](int) { GravaEscolha(); });
}

int TDBRadioGroup::ItemIndex() const { return grupo_->checkedId(); }

QString TDBRadioGroup::TextoExibido() const {
    const int i = ItemIndex();
    return i >= 0 ? itens_[i] : QString();
}

void TDBRadioGroup::CarregaValor() {
    const int i = Field() && !Field()->IsNull() ? static_cast<int>(itens_.indexOf(Field()->AsString())) : -1;
    // An exclusive group cannot leave every button unchecked, so exclusivity is lifted while a
    // field value matching no item (index -1) clears them all. Each button's signals are blocked
    // while it is set.
    grupo_->setExclusive(false);
    for (QAbstractButton* b : grupo_->buttons()) {
        const bool antes = b->blockSignals(true);
        b->setChecked(grupo_->id(b) == i);
        b->blockSignals(antes);
    }
    grupo_->setExclusive(true);
}

void TDBRadioGroup::GravaValor() {
    if (TCampo* c = Field()) {
        const int i = ItemIndex();
        if (i >= 0) c->SetAsString(itens_[i]);
    }
}

void TDBRadioGroup::DefineSomenteLeitura(bool somenteLeitura) {
    for (QAbstractButton* b : grupo_->buttons()) b->setEnabled(!somenteLeitura);
}
