#pragma once
// Chosen option of an order item (table opcoesitens).
#include "orm/clEntidade.h"

class TOpcoesItens : public TclEntidade {
public:
    qint32 Codopcoesitens = 0;
    qint32 Codgrupoopcoes = 0;
    QString Descricao;

    static const TInfoClasse& Info();
    const TInfoClasse& ClasseInfo() const override { return Info(); }
};
