/*
 * Connects a QLineEdit to a bound field through the control base: each user edit reports a change,
 * losing focus writes the text back to the field, and loading sets the text from the field. An
 * optional key filter drops typed characters other than digits, comma and period before the line
 * edit sees them.
 */
#include "componentes/dbeditc.h"

#include "plataforma/erropadrao.h"

#include <QFocusEvent>
#include <QKeyEvent>

TDBEditC::TDBEditC(QWidget* parent) : QLineEdit(parent) {
    connect(this, &QLineEdit::textEdited, this, [this] { editado(); });
}

// QChar(8) is Backspace, so a caller testing a raw character code lets it through.
bool TDBEditC::CaractereNumericoAceito(QChar c) {
    return c == QChar(8) || c == QLatin1Char(',') || c == QLatin1Char('.') ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9'));
}

void TDBEditC::keyPressEvent(QKeyEvent* e) {
    if (somenteNumeros_) {
        const QString t = e->text();
        // Only typed characters are filtered; keys without text (arrows,
        // function keys) and control characters (Enter, Ctrl+V) pass.
        if (t.size() == 1 && t.at(0).unicode() >= 32 && !CaractereNumericoAceito(t.at(0))) {
            // Accepting the event without calling the base class swallows the key, so the
            // character never reaches the text.
            e->accept();
            return;
        }
    }
    QLineEdit::keyPressEvent(e);
}

void TDBEditC::editado() { AceitaAlteracao(); }

void TDBEditC::focusInEvent(QFocusEvent* e) {
    QLineEdit::focusInEvent(e);
    Entrou(this, e->reason());
}

void TDBEditC::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    EntregaComErroPadrao([this] {
        GravaAoSair();
        return true;
    });
    Saiu(this, e->reason());
}

void TDBEditC::CarregaValor() {
    TCampo* c = Field();
    // Only string fields with a positive size set the length limit; other types and size 0 leave
    // the current maximum in place.
    if (c && c->DataType() == TTipoCampo::ftString && c->Size() > 0) setMaxLength(c->Size());
    setText(c ? c->AsString() : QString());
}

void TDBEditC::GravaValor() {
    if (TCampo* c = Field()) c->SetAsString(text());
}

void TDBEditC::DefineSomenteLeitura(bool somenteLeitura) { setReadOnly(somenteLeitura); }
