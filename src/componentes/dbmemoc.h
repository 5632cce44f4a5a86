#pragma once
// TDBMemoC: the data-aware multi-line edit, with the caption label and the
// required flag.
#include "componentes/controlec.h"

#include <QPlainTextEdit>

class TDBMemoC : public QPlainTextEdit, public IControleDados, public TControleC {
    Q_OBJECT
public:
    explicit TDBMemoC(QWidget* parent = nullptr);

    QWidget* Widget() override { return this; }
    QString TextoExibido() const override { return toPlainText(); }

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void CarregaValor() override;
    void GravaValor() override;
    void DefineSomenteLeitura(bool somenteLeitura) override;

private:
    bool carregando_ = false;
};
