#pragma once
// Date-time values as text and back.
//
// DataHoraParaTexto(iso, valor): 0 gives ""; the date as "yyyy-mm-dd" (iso)
// or in the short date format of FormatSettings(); when the value has a time
// part, a blank and "hh:nn:ss" with the locale's time separator follow.
//
// TextoParaDataHora(texto): reads, by character position, the first of
// "yyyy-mm-dd hh:nn:ss", "yyyy-mm-dd", "dd/mm/yyyy hh:nn:ss", "dd/mm/yyyy"
// whose parts are integers forming a valid date and time (the separator
// characters are not examined; anything after the 19th character is
// ignored); 0 when none fits. Neither routine raises.
//
// DataHoraPeloTexto(valor, tipo): what TextoParaDataHora gives for the
// dataset's text of a value of a field of that type (TCampo::TextoDe),
// worked out without the text for
// dates and date-times: the same day, the time cut to whole seconds, 0 for
// a time alone. Other values go through the text.
//
// FormataDataHora(formato, valor): a date-time in a format of the kind the
// format settings hold: yyyy yy m mm d dd h hh n nn s ss zzz; "/" is the
// date separator and ":" the time separator of FormatSettings(); text
// between quotes is copied.
#include <QString>

class QVariant;
enum class TTipoCampo;

QString DataHoraParaTexto(bool iso, double valor);
double TextoParaDataHora(const QString& texto);
double DataHoraPeloTexto(const QVariant& valor, TTipoCampo tipo);
QString FormataDataHora(const QString& formato, double valor);
