#pragma once
// TDBCheckBox: the platform's plain data-aware check box over a Boolean
// field (ticked = true; a null value shows unticked).
#include "componentes/fontedados.h"

#include <QCheckBox>

class TDBCheckBox : public QCheckBox, public IControleDados {
    Q_OBJECT
public:
    explicit TDBCheckBox(QWidget* parent = nullptr);

    QWidget* Widget() override { return this; }
    QString TextoExibido() const override { return isChecked() ? QStringLiteral("True") : QStringLiteral("False"); }

protected:
    void CarregaValor() override;
    void GravaValor() override;
    void DefineSomenteLeitura(bool somenteLeitura) override;
};
