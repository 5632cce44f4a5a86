#pragma once
// Sort descriptor: a column by its logical name, the direction and whether
// the column is qualified with its table alias.
#include <QString>
#include <vector>

enum TCOType : quint8 { tcoCrescente, tcoDecrescente };

class TCampoOrder {
public:
    TCampoOrder(const QString& aNome, TCOType aTipo) : Nome(aNome.toLower()), Tipo(aTipo) {}

    QString Nome;
    TCOType Tipo;
    bool AdicionaAlias = true;
};

using TCamposOrder = std::vector<TCampoOrder>;

inline TCampoOrder NovoCampoOrder(const QString& aNome, TCOType aTipo, bool aAdicionaAlias) {
    TCampoOrder c(aNome, aTipo);
    c.AdicionaAlias = aAdicionaAlias;
    return c;
}

inline void LiberaCamposOrder(TCamposOrder& aCampos) { aCampos.clear(); }
