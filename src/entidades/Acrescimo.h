/*
 * Plain fields of one extra, held in TProdutoPedido::Acrescimos; ClasseInfo returns the shared
 * static description from Info.
 */
#pragma once
// Extra of an order item (table produto).
#include "orm/clEntidade.h"

class TAcrescimo : public TclEntidade {
public:
    qint32 Codproduto = 0;
    QString Descricao;
    double Preco = 0.0;
    double Quantidade = 0.0;
    double Total = 0.0;
    bool Inativo = false;
    QString Tipo;

    static const TInfoClasse& Info();
    const TInfoClasse& ClasseInfo() const override { return Info(); }
};
