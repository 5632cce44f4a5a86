#pragma once
// Grouping descriptor: a column selected and grouped by (TCATNenhum) or an
// aggregate of it (min, max, sum).
#include <QString>
#include <vector>

enum TCAType : quint8 { TCATNenhum, TCATMin, TCATMax, TCATSum };

class TCampoAgrupado {
public:
    TCampoAgrupado(const QString& aNome, TCAType aTipo) : Nome(aNome.toLower()), Tipo(aTipo) {}

    QString Nome;
    TCAType Tipo;
};

using TCamposAgrupado = std::vector<TCampoAgrupado>;

inline void LiberaCamposAgrupado(TCamposAgrupado& aCampos) { aCampos.clear(); }
