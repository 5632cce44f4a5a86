#pragma once
// Small text routines shared by the program.
#include <QString>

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
