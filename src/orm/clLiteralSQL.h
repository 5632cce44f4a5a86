#pragma once
// The pieces of SQL literals shared by the entity mapper and the condition
// descriptors.
//
// Text rules (both writers):
//  - NUL characters are dropped: PostgreSQL text cannot hold them and a NUL
//    inside a statement would cut it short in the client library.
//  - A value is cut to its maximum size before it is escaped, and the cut
//    never leaves the first half of a UTF-16 surrogate pair behind.
//  - PostgreSQL sessions run with standard_conforming_strings on: inside
//    '...' a backslash is an ordinary character and is written once.
//  - MySQL treats a backslash inside '...' as an escape, so every backslash is
//    doubled there.
// The mapper additionally turns every "'" into a blank (its storing rule);
// the descriptors double "'" (their searching rule).
#include <QString>

namespace literal_sql {

// Text without NUL characters.
QString SemNul(const QString& texto);

// First n characters (n <= 0: unchanged), without a dangling high surrogate.
QString Corta(const QString& texto, int n);

// Mapper's text value, escaped for the dialect but not quoted: NUL dropped,
// cut to tamanhoMaximo, then "'" -> " " and, on MySQL, "\" -> "\\".
QString TextoMapeador(const QString& texto, int tamanhoMaximo, bool pg);

// Descriptor quoting Q(x): x in single quotes, "'" doubled, NUL dropped and,
// on MySQL, "\" doubled.
QString Aspas(const QString& texto, bool pg);

// Date-time number written with the patterns of the system's formatting:
// "yyyy-mm-dd hh:nn:ss", "yyyy-mm-dd", "hh:nn:ss" (":" is the locale's time
// separator; fractions of a second are dropped).
enum class TPadraoData { DataHoraIso, DataIso, Hora, DataHoraBr, DataBr };
QString FormataData(double valor, TPadraoData padrao);

// Floating-point value in general notation with at most 16 significant
// digits and no trailing zeros, with the given decimal separator.
QString FormataGeral(double valor, QChar separador);
// Fixed notation with exactly `decimais` decimals.
QString FormataFixo(double valor, int decimais, QChar separador);

}  // namespace literal_sql
