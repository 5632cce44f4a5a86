/*
 * Connects a QPlainTextEdit to a bound field: user text changes report a change, loading fills the
 * text from the field, and losing focus writes the text back through the control base.
 */
#include "componentes/dbmemoc.h"

#include "plataforma/erropadrao.h"

#include <QFocusEvent>

TDBMemoC::TDBMemoC(QWidget* parent) : QPlainTextEdit(parent) {
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        if (!carregando_) AceitaAlteracao();
    });
}

void TDBMemoC::focusInEvent(QFocusEvent* e) {
    QPlainTextEdit::focusInEvent(e);
    Entrou(this, e->reason());
}

void TDBMemoC::focusOutEvent(QFocusEvent* e) {
    QPlainTextEdit::focusOutEvent(e);
    EntregaComErroPadrao([this] {
        GravaAoSair();
        return true;
    });
    Saiu(this, e->reason());
}

void TDBMemoC::CarregaValor() {
    // setPlainText raises textChanged; the flag keeps a load from counting as a user edit.
    carregando_ = true;
    setPlainText(Field() ? Field()->AsString() : QString());
    carregando_ = false;
}

void TDBMemoC::GravaValor() {
    if (TCampo* c = Field()) c->SetAsString(toPlainText());
}

void TDBMemoC::DefineSomenteLeitura(bool somenteLeitura) { setReadOnly(somenteLeitura); }
