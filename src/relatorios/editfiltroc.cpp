#include "relatorios/editfiltroc.h"

#include <QKeyEvent>
#include <QRegularExpression>

TEditFiltroC::TEditFiltroC(QWidget* parent) : QLineEdit(parent) {}

void TEditFiltroC::SetTipoValor(TTipoValor t) {
    FTipoValor = t;
    setInputMask(t == TTipoValor::TData ? QStringLiteral("99/99/9999;_") : QString());
}

bool TEditFiltroC::AceitaCaractere(QChar c) const {
    switch (FTipoValor) {
        case TTipoValor::TInteiro: return c.isDigit() && c.unicode() < 128;
        case TTipoValor::TFloat: return (c.isDigit() && c.unicode() < 128) || c == QLatin1Char(',');
        case TTipoValor::TData: return c.isDigit() && c.unicode() < 128;
        case TTipoValor::TNenhum: return true;
    }
    return true;
}

void TEditFiltroC::keyPressEvent(QKeyEvent* e) {
    // Only typed characters are filtered; Backspace, arrows, Tab and the
    // like are not characters and always pass.
    const QString t = e->text();
    if (!t.isEmpty() && t[0].isPrint()) {
        for (QChar c : t)
            if (!AceitaCaractere(c)) {
                e->accept();
                return;
            }
    }
    QLineEdit::keyPressEvent(e);
}

void TEditFiltroC::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    // An empty date box starts typing at its first position.
    if (FTipoValor == TTipoValor::TData && !text().contains(QRegularExpression(QStringLiteral("\\d"))))
        setCursorPosition(0);
}
