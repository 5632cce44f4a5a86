/*
 * Describes how TOpcoesItens maps onto table opcoesitens: Codopcoesitens is the key and
 * Codgrupoopcoes a foreign key; the description is built once, on the first call.
 */
#include "entidades/OpcoesItens.h"

const TInfoClasse& TOpcoesItens::Info() {
    using C = TOpcoesItens;
    static const TInfoClasse info = TDescreve<C>(QStringLiteral("TOpcoesItens"))
        .Atributos(Tabela("opcoesitens", "", ""))
        .Prop("Codopcoesitens", &C::Codopcoesitens, Campo("codopcoesitens", ""), PKPg())
        .Prop("Codgrupoopcoes", &C::Codgrupoopcoes, Campo("codgrupoopcoes", ""), FKPg())
        .Prop("Descricao", &C::Descricao, Campo("descricao", ""), FormatField(100, 0));
    return info;
}
