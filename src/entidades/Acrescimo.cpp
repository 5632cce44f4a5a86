/*
 * Describes how TAcrescimo maps onto the produto table for the entity layer.
 */
#include "entidades/Acrescimo.h"

const TInfoClasse& TAcrescimo::Info() {
    using C = TAcrescimo;
    // Built once on the first call and reused after that; Codproduto is the key, and Quantidade,
    // Total and Inativo carry IgnorePg while Descricao, Preco and Tipo carry no attribute.
    static const TInfoClasse info = TDescreve<C>(QStringLiteral("TAcrescimo"))
        .Atributos(Tabela("produto", "", ""))
        .Prop("Codproduto", &C::Codproduto, Campo("codproduto", ""), PKPg())
        .Prop("Descricao", &C::Descricao, Campo("descricao", ""))
        .Prop("Preco", &C::Preco, Campo("preco", ""))
        .Prop("Quantidade", &C::Quantidade, Campo("quantidade", ""), IgnorePg())
        .Prop("Total", &C::Total, Campo("total", ""), IgnorePg())
        .Prop("Inativo", &C::Inativo, Campo("inativo", ""), IgnorePg())
        .Prop("Tipo", &C::Tipo, Campo("tipo", ""));
    return info;
}
