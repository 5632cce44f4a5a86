#pragma once
// TDBEditC: the data-aware one-line edit of every form, with the caption
// label, the required flag, the duplicate-check flag read by the form
// framework and an optional key filter that lets only digits and separators
// through.
#include "componentes/controlec.h"

#include <QLineEdit>

class TDBEditC : public QLineEdit, public IControleDados, public TControleC {
    Q_OBJECT
public:
    explicit TDBEditC(QWidget* parent = nullptr);

    // Key filter: typed characters pass only when they are digits, "," or "."
    // (Backspace and control keys always pass; paste is not filtered).
    bool _03SomenteNumeros() const { return somenteNumeros_; }
    void Set_03SomenteNumeros(bool v) { somenteNumeros_ = v; }
    // The value must not exist in another row of the table (Part of the
    // framework's duplicate check).
    bool _04VerificaDuplicado() const { return verificaDuplicado_; }
    void Set_04VerificaDuplicado(bool v) { verificaDuplicado_ = v; }
    // Kept and stored; nothing reads them.
    QString _05FormulaEntrada;
    QString _06FormulaSaida;

    // Whether the key filter lets a typed character through.
    static bool CaractereNumericoAceito(QChar c);

    QWidget* Widget() override { return this; }
    QString TextoExibido() const override { return text(); }

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void CarregaValor() override;
    void GravaValor() override;
    void DefineSomenteLeitura(bool somenteLeitura) override;

private:
    void editado();

    bool somenteNumeros_ = false;
    bool verificaDuplicado_ = false;
};
