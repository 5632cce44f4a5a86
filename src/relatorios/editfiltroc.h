#pragma once
// TEditFiltroC: the one-line input of a report filter in the filter prompt.
// It knows the field it filters (Campo), the operator word (Filtro) and the
// kind of answer (TipoValor); its key filter lets through only digits (and
// Backspace) for whole numbers, also "," for decimals, and every key for
// texts. A date answer gets a dd/mm/yyyy input.
#include "relatorios/filtro.h"

#include <QLineEdit>

class TEditFiltroC : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString Campo READ Campo WRITE SetCampo)
    Q_PROPERTY(QString Filtro READ Filtro WRITE SetFiltro)
public:
    explicit TEditFiltroC(QWidget* parent = nullptr);

    TTipoValor TipoValor() const { return FTipoValor; }
    void SetTipoValor(TTipoValor t);
    QString Campo() const { return FCampo; }
    void SetCampo(const QString& c) { FCampo = c; }
    QString Filtro() const { return FFiltro; }
    void SetFiltro(const QString& f) { FFiltro = f; }

    // Whether the key filter lets the character through.
    bool AceitaCaractere(QChar c) const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    TTipoValor FTipoValor = TTipoValor::TNenhum;
    QString FFiltro;
    QString FCampo;
};
