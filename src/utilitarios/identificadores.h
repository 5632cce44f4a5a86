#pragma once
// Field routines of the issuing company: the Brazilian tax identifiers CPF
// (11 digits, persons) and CNPJ (14 digits, companies), phone numbers, and
// the text of a floating-point value with a point as decimal separator.
#include <QString>

class TCampo;

// The text without ".", " ", ",", "-", "/", "(" and ")"; every other
// character (letters included) stays.
QString SomenteNumeros(const QString& texto);

// CPF check digits of a text of 11 decimal digits. Empty texts, texts of
// another length or with other characters, and texts of one repeated
// character are invalid.
bool ValidaCPF(const QString& texto);
// CNPJ check digits of a text of 14 decimal digits. Repeated digits are not
// refused as such: fourteen zeros are a valid CNPJ (both check digits are
// 0), every other text of one repeated digit fails its check digits.
bool ValidaCNPJ(const QString& texto);

// 999.999.999-99 and 99.999.999/9999-99, inserted into the text as it is.
QString FormataCPF(const QString& texto);
QString FormataCNPJ(const QString& texto);

// What a CPF/CNPJ field holds after its check: the formatted CPF or CNPJ
// when the digits form a valid one (by length: 11 a CPF, 14 a CNPJ), an
// empty text when nothing is left once blanks and separators are removed,
// and no value (`valido` false) otherwise.
struct TResultadoCPFCNPJ {
    bool valido = false;
    QString texto;
};
TResultadoCPFCNPJ ConfereCPFCNPJ(const QString& texto);

// Checks and formats a CPF or CNPJ field while its dataset is editing or
// inserting (nothing happens otherwise). A valid identifier is written back
// formatted; a field of blanks and separators only is emptied without a
// word (the required-field check of the form then decides about it);
// anything else is, with `informa`, reported with
// "Valor Digitado Incorretamente"; it stays as typed, to be corrected.
void VerificaCPFCNPJ(TCampo& campo, bool informa);

// Phone layout by the number of characters left by SomenteNumeros: 8 and 9
// get "(  )" for the missing area code, 10 and 11 the area code in
// parentheses, and the last four after a "-". Any other count is returned
// exactly as typed.
QString TextoTelefone(const QString& texto);
// Formats a phone field while its dataset is editing or inserting.
void FormataTelefone(TCampo& campo);

// The value in the general format (up to 15 significant digits, no
// thousands separator) with a point as decimal separator: 1234.5, 0.1, 1E20.
QString FloatParaTextoPonto(double valor);
