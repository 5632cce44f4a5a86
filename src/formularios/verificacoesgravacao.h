#pragma once
// The checks an edit form runs before it saves: required fields and
// duplicate values. Each is guarded: an error is logged, shown, and the
// check fails.
#include <QString>

class QWidget;
class TCampo;

// Required-field check: false, without a message, when the form's DSTabela
// is neither editing nor inserting; otherwise the first required control
// (in component order) that shows nothing, or blanks only, gets the alert
// "Verifique Os Campos Em Negrito!" and the focus, and the result is false.
bool VerificaCamposObrigatorios(QWidget* form);
// Duplicate check of the form's controls flagged _04VerificaDuplicado that
// show a value: each value is looked up in the table (texts without regard
// to letter case nor to blanks at either end, on both sides by the same
// rule: every character QString::trimmed() removes, tabs and non-breaking
// spaces included; a text value being edited is kept without those blanks)
// in rows other than the one
// being edited, that is other
// than the stored row of the record's original key (a new record excludes
// nothing), and, with an extra field, with the same extra value (a text one,
// such as a city's state, without regard to letter case). The first duplicate gets the
// alert "<label> <value> já Informado no <key label> <key>" and the focus;
// the result is false. A query the server refuses counts as a duplicate.
bool VerificaRegistroExistente(const QString& tabela, const QString& chave, const QString& campoExtra, QWidget* form);
// One duplicate query; every value is bound, none is written into the text.
bool TestaCampoDuplicado(const QString& tabela, TCampo* campoExtra, TCampo& campoChave, TCampo& campoTestado);
