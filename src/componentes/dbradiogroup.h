#pragma once
// TDBRadioGroup: the platform's data-aware radio group: a titled box of
// radio buttons, one per item text, in a number of columns; the chosen item's
// text is the bound text field's value (a value matching no item shows no
// choice).
#include "componentes/fontedados.h"

#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

class TDBRadioGroup : public QGroupBox, public IControleDados {
    Q_OBJECT
public:
    TDBRadioGroup(const QString& titulo, const QStringList& itens, int colunas, QWidget* parent = nullptr);

    // Index of the chosen item (-1: none).
    int ItemIndex() const;
    QStringList Items() const { return itens_; }

    QWidget* Widget() override { return this; }
    QString TextoExibido() const override;

protected:
    void CarregaValor() override;
    void GravaValor() override;
    void DefineSomenteLeitura(bool somenteLeitura) override;

private:
    QStringList itens_;
    QButtonGroup* grupo_;
};
