#pragma once
// Small text routines shared by the program.
#include <QChar>
#include <QString>
#include <QStringList>

// The text without leading and trailing blanks and control characters (every
// character up to and including the blank).
QString AparaTexto(const QString& s);
// Text for a string value written into SQL: every single quote becomes a
// blank, then every backslash is doubled.
QString EscapaTextoSQL(const QString& s);
// The first `quantidade` characters (the whole text when it is shorter; empty
// for zero or a negative count).
QString CortaTexto(const QString& s, int quantidade);
// Base64 text (no line breaks) of one gzip member at the maximum level holding
// the text's UTF-8 bytes. Raises EZLibException when the text cannot be
// encoded (a lone surrogate).
QString CompactaTextoGzip(const QString& texto);

// The platform's strict whole-number reading: decimal with an optional sign,
// or hexadecimal after "$" or "0x". Raises EConvertError
// "O valor "<texto>" não é válido para o tipo número inteiro." (the wording of
// the value layer's conversion errors).
int StrToInt(const QString& texto);
// Fills `lista` with the parts of `entrada` split at `delimitador` the way the
// platform's string lists read delimited text (blanks also separate parts and
// are skipped; double quotes group).
void Split(QChar delimitador, const QString& entrada, QStringList& lista);
// Address check: every part of the text split at "." (blanks also split) must
// be a whole number no greater than 255. The number of parts is not examined.
// A part that is not a whole number (an empty one included) raises
// EConvertError.
bool fncIsIP(const QString& texto);
