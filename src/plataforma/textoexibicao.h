#pragma once
// The one text a person sees for a value of a field: what the grid shows,
// what the live filter and the searches match, what reports and grid prints
// draw, what lookups list and what the record history writes.
//   - Booleans: the field's display values ("Sim;Não": the first for true,
//     the second for false); without them "True" / "False".
//   - Money (currency fields): "R$ 1.234,50", negative "-R$ 1.234,50".
//   - Dates dd/mm/yyyy, times hh:mm:ss, numbers with a decimal comma.
//   - Null: the empty text.
// Numbers and money are written in Brazilian Portuguese whatever the
// machine's locale is.
#include "plataforma/campoconsulta.h"

#include <QString>
#include <QVariant>

// How the values of one field read: its type and, for Booleans, its display
// values. A copy is cheap; it needs no dataset.
struct TFormatoExibicao {
    TTipoCampo tipo = TTipoCampo::ftUnknown;
    QString valoresExibicao{};
    bool operator==(const TFormatoExibicao&) const = default;
};

// The shown text of a value (stored in any Qt type) in the field's format.
QString TextoExibicao(const TFormatoExibicao& formato, const QVariant& valor);

// Whether a value of this kind is a number, a date or a time: its text is
// drawn whole or not at all, never cut (a part of a number is another
// number).
bool ValorSemCorte(TTipoCampo tipo);
// The same for a value known only by its Qt type (rows without fields).
bool ValorSemCorte(const QVariant& valor);

// General format: up to 15 significant digits, decimal comma, no thousands
// separator, exponent only for very large or small values ("1234,5", "0,3",
// "-2", "1E20").
QString TextoNumeroGeral(double valor);
// Fixed decimals, decimal comma, no thousands separator ("1234,50", "-0,50").
QString TextoNumeroFixo(double valor, int casas);
// Money: "R$ " and the value with "." between thousands and a decimal comma;
// negative values start with "-" ("-R$ 1.234,50").
QString TextoMoeda(double valor, int casas);
