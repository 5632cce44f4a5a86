#pragma once
// Texts of the JSON layer: how strings and numbers are written (the contract
// with the peers of the family) and how number tokens are read back. Plain
// functions of Qt Core, independent of any locale setting.
//
//   QString s;
//   JsonAcrescentaTexto(s, u"a\"b");      // "a\"b"
//   JsonAcrescentaReal(s, 12.5);          // 12.5   (15 significant digits)
//   JsonAcrescentaReal(s, 1e20);          // 1E20
//   JsonAcrescentaMoeda(s, 125000);       // 12.5   (ten-thousandths, exact)
//
// The date-time texts (DataHoraParaTexto, TextoParaDataHora) live in
// orm/datahoratexto.h; the layer writes dates in their ISO form.
#include <QString>
#include <QStringView>

// `texto` between double quotes: backspace \b, tab \t, line feed \n, form
// feed \f, carriage return \r, double quote \", backslash \\, any other
// character below 32 as \u00XX (upper-case hex); everything else unchanged
// (the slash too).
void JsonAcrescentaTexto(QString& s, QStringView texto);
QString JsonTexto(QStringView texto);
// Decimal digits with a minus sign when negative.
void JsonAcrescentaInteiro(QString& s, qint64 v);
// General format with up to 15 significant digits and "." as decimal
// separator: 12.5, 10, 0.0001, 1E20, 1.5E-7. Not-a-number and infinities
// have no JSON form: EConvertError.
void JsonAcrescentaReal(QString& s, double v);
// A currency value (count of ten-thousandths) exactly: 12.5, 3, -0.0001,
// 922337203685477.5807.
void JsonAcrescentaMoeda(QString& s, qint64 dezMilesimos);

// A number token as the reader accepts it: an optional minus sign, digits, an
// optional "." with digits, an optional exponent ("e" or "E", an optional
// sign, digits).
bool JsonNumeroValido(QStringView token);
// The token as a 64-bit integer when it is one (no fraction or exponent, in
// range).
bool JsonLeInteiro(QStringView token, qint64& v);
// The token as a double ("." always); false when it is not a number or too
// large for a double (a value too small becomes 0).
bool JsonLeReal(QStringView token, double& v);
// The token as a count of ten-thousandths, exactly (further decimals rounded
// half away from zero; a value too small becomes 0, as JsonLeReal does);
// false when it is not a number or out of range.
bool JsonLeMoeda(QStringView token, qint64& dezMilesimos);
