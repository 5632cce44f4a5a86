#pragma once
// The comparison kinds that answer alike on PostgreSQL and MariaDB, for the
// two data-access suites. Both fill their table with the same five rows
// (key, nome, valor): (1, 'abc', 1), (2, 'ABD' — 'ÁBD' on PostgreSQL, 2),
// (3, 'x-12-y', 3), (4, NULL, 4), (5, '12ab', 5); each suite adds the kinds
// whose answer depends on the dialect (case, accents, digits only).
#include "orm/clCampoValor.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

struct CasoComparacao {
    TCampoValor v;
    int qtd;  // rows found
};

// `chave`: the table's key column.
inline std::vector<CasoComparacao> ComparacoesComuns(const QString& chave) {
    return {
        {NovoCampoValor("nome", "abc", twIgual), 1},
        {NovoCampoValor("nome", "abc", twDiferente), 3},
        {NovoCampoValor("valor", 3.0, twMenor), 2},
        {NovoCampoValor("valor", 3.0, twMaior), 2},
        {NovoCampoValor("valor", 3.0, twMenorIgual), 3},
        {NovoCampoValor("valor", 3.0, twMaiorIgual), 3},
        {NovoCampoValor("nome", "ab%", twLikeSemAcento), 2},
        {NovoCampoValor("nome", QStringList{"abc", "12ab"}, twIn), 2},
        {NovoCampoValor(chave, QList<qint32>{1, 2}, twNotIn), 3},
        {NovoCampoValorNulo("nome"), 1},
        {NovoCampoValorNaoNulo("nome"), 4},
    };
}
