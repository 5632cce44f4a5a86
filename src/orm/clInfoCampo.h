#pragma once
// What the statement writers need to know about one mapped property in one
// dialect: its column, the alias of the table that holds it and the rules for
// its literals. The mapper (clMapeador.h) builds one per property and dialect
// once per entity type; the condition descriptors (clCampoValor.h) read it.
#include <QString>

struct TInfoCampo {
    QString Nome;   // column name of the dialect, lower case (may be empty)
    QString Alias;  // alias of the table that holds the column, lower case
    bool FK = false;  // foreign key of the dialect: integer 0 is NULL
    bool VazioNull = false;
    bool DoubleZeroNull = false;
    bool BooleanFalseNull = false;
    int TamanhoMaximo = 0;  // FormatField size (0: no limit)
    int Precisao = 0;       // FormatField decimals (0: general notation)

    // Column name, prefixed by "alias." when asked and there is an alias.
    QString NomeCompleto(bool comAlias) const {
        if (comAlias && !Alias.isEmpty()) return Alias + QLatin1Char('.') + Nome;
        return Nome;
    }
};
