#pragma once
// TDBComboBoxC: the data-aware combo box over a fixed list of texts (the
// drop-down list kind: only the items can be chosen), with the caption label
// and the required flag. The chosen item's text is written to the field; a
// stored value that matches an item but for letter case shows as that item.
#include "componentes/controlec.h"

#include <QComboBox>

class TDBComboBoxC : public QComboBox, public IControleDados, public TControleC {
    Q_OBJECT
public:
    explicit TDBComboBoxC(QWidget* parent = nullptr);

    QWidget* Widget() override { return this; }
    QString TextoExibido() const override { return currentIndex() < 0 ? QString() : currentText(); }

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void CarregaValor() override;
    void GravaValor() override;
    void DefineSomenteLeitura(bool somenteLeitura) override;
};
