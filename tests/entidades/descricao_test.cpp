// Each entity's description against the table of columns it maps: property
// names in declaration order, value types, every attribute with its arguments
// in attachment order, and the class attributes.
#include "entidades/Mesa.h"
#include "orm/clRTTIHelper.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// One expected property of the class named in classe. Rows of the same class must follow that
// class's property declaration order, because the test below matches each row to the next property
// of its class by position, not by name.
struct Linha {
    const char* classe;
    const char* propriedade;
    // Compared after every "System." is removed from the reported type name, so a qualified name
    // such as System.Integer matches the table's Integer.
    const char* tipo;
    const char* nomePg;
    // Empty in most rows; it is compared as-is with Campo::NameMy, so an empty string here
    // requires an empty My column name.
    const char* nomeMy;
    // Checked against both AliasPg and AliasMy, so a row can only describe properties whose two
    // aliases are equal.
    const char* alias;
    // An empty string means the Campo is the property's only attribute, since the rendered list
    // then joins to "".
    const char* outros;  // attributes after Campo, in order
};

// clang-format off
const Linha kLinhas[] = {
    {"TMesa", "Codmesa", "Integer", "codmesa", "", "m", "PKPg"},
    {"TMesa", "Nome", "string", "nome", "", "m", "FormatField(10, 0)"},
    {"TMesa", "Status", "string", "status", "", "m", "FormatField(20, 0)"},
    {"TMesa", "Nomecliente", "string", "nomecliente", "", "m", "FormatField(100, 0)"},
    {"TMesa", "Fecharmesa", "Boolean", "fecharmesa", "", "m", ""},
    {"TMesa", "Codpedido", "Integer", "codpedido", "", "m", "FKPg"},
    {"TMesa", "Numpessoas", "Integer", "numpessoas", "", "p", "CampoJoinPg"},
    {"TMesa", "Garcom", "string", "nome", "", "v", "AliasCampo(\"garcom\") CampoJoinPg FormatField(41, 0)"},
    {"TMesa", "Pedido", "TPedido", "pedido", "", "", "IgnorePg IgnoreMy"},
    {"TMesa", "ProducaoPendente", "Boolean", "producaopendente", "", "pp", "CampoJoinPg"},
    {"TMesa", "CodVendedor", "Integer", "codvendedor", "", "v", "CampoJoinPg"},
    {"TMesa", "ValorTotalGeral", "Double", "valortotalgeral", "", "p", "CampoJoinPg"},
    {"TMesa", "TotalPago", "Double", "totalpago", "", "tp", "CampoJoinPg"},
    {"TMesa", "DataUltimoItem", "Nullable<TDateTime>", "dataultimoitem", "", "m", ""},
    {"TMesa", "TelefoneCliente", "string", "telefonecliente", "telefonecliente", "m", ""},
    {"TMesa", "NomeCliente2", "string", "nomecliente2", "nomecliente2", "m", "FormatField(100, 0)"},
    {"TMesa", "QtdRodizio", "Integer", "qtdrodizio", "qtdrodizio", "p", "IgnoreMy CampoJoinPg"},
    {"TPedido", "CodPedido", "Integer", "codpedido", "", "p", "PKPg"},
    {"TPedido", "Acrescimo", "Double", "acrescimo", "", "p", ""},
    {"TPedido", "Acrescimopedido", "Double", "acrescimopedido", "", "p", ""},
    {"TPedido", "Cancelado", "Boolean", "cancelado", "", "p", ""},
    {"TPedido", "Codmesa", "Integer", "codmesa", "", "p", "FKPg"},
    {"TPedido", "Codvendedor", "Integer", "codvendedor", "", "p", "FKPg"},
    {"TPedido", "Dataemisao", "TDate", "dataemisao", "", "p", ""},
    {"TPedido", "Datahoraabertura", "TDateTime", "datahoraabertura", "", "p", ""},
    {"TPedido", "Datahorafechamento", "TDateTime", "datahorafechamento", "", "p", ""},
    {"TPedido", "Datasaida", "TDate", "datasaida", "", "p", ""},
    {"TPedido", "Descontopedido", "Double", "descontopedido", "", "p", ""},
    {"TPedido", "Exportado", "Boolean", "exportado", "", "p", ""},
    {"TPedido", "Fechado", "Boolean", "fechado", "", "p", ""},
    {"TPedido", "Horasaida", "string", "horasaida", "", "p", "FormatField(5, 0)"},
    {"TPedido", "Localizacao", "string", "localizacao", "", "p", "FormatField(10, 0)"},
    {"TPedido", "Numpessoas", "Integer", "numpessoas", "", "p", ""},
    {"TPedido", "Troco", "Double", "troco", "", "p", ""},
    {"TPedido", "Valortotalcomissao", "Double", "valortotalcomissao", "", "p", ""},
    {"TPedido", "Valortotalnf", "Double", "valortotalnf", "", "p", ""},
    {"TPedido", "Valortotalproduto", "Double", "valortotalproduto", "", "p", ""},
    {"TPedido", "ValortotalProd", "Double", "valortotalprod", "", "p", ""},
    {"TPedido", "Zerarcomissao", "Boolean", "zerarcomissao", "", "p", ""},
    {"TPedido", "ValorTotalGeral", "Double", "valortotalgeral", "", "p", ""},
    {"TPedido", "Produtos", "TObjectList<TProdutoPedido>", "produtos", "", "", "IgnorePg IgnoreMy"},
    {"TPedido", "Pagamentos", "TObjectList<TPagamentoParcial>", "pagamentos", "", "", "IgnorePg IgnoreMy"},
    {"TPedido", "Situacao", "string", "situacao", "", "p", "FormatField(100, 0)"},
    {"TPedido", "MotivoCancelamentoPedido", "string", "motivocancelamentopedido", "", "p", "FormatField(255, 0)"},
    {"TPedido", "NomeMesaCliente", "string", "nomemesacliente", "", "p", "FormatField(100, 0)"},
    {"TPedido", "CodCliente", "Integer", "codcliente", "", "p", "FKPg"},
    {"TPedido", "CodVenda", "Integer", "codvenda", "", "p", "FKPg"},
    {"TPedido", "CnpjCpf", "string", "cnpjcpf", "", "p", "FormatField(18, 0)"},
    {"TPedido", "RazaoSocialNome", "string", "razaosocialnome", "", "c", "CampoJoinPg"},
    {"TPedido", "NumeroNf", "Integer", "numeronf", "", "v", "CampoJoinPg"},
    {"TPedido", "Dfe_Status", "string", "dfe_status", "", "v", "CampoJoinPg"},
    {"TPedido", "Telefone", "string", "telefone", "", "c", "CampoJoinPg"},
    {"TPedido", "Email", "string", "email", "", "c", "CampoJoinPg"},
    {"TPedido", "CodCupomDesconto", "Integer", "codcupomdesconto", "", "p", "FKPg IgnoreMy"},
    {"TPedido", "ValorCupomDesconto", "Double", "valorcupomdesconto", "", "p", "IgnoreMy"},
    {"TPedido", "TelefoneCliente", "string", "telefonecliente", "telefonecliente", "p", "IgnoreMy"},
    {"TPedido", "QtdRodizio", "Integer", "qtdrodizio", "qtdrodizio", "p", "IgnoreMy"},
    {"TPedido", "NomeCliente2", "string", "nomecliente2", "nomecliente2", "p", "FormatField(100, 0)"},
    {"TProdutoPedido", "Sequencia", "Integer", "sequencia", "", "pp", "PKPg"},
    {"TProdutoPedido", "Codproduto", "Integer", "codproduto", "", "pp", "FKPg"},
    {"TProdutoPedido", "Codpedido", "Integer", "codpedido", "", "pp", "FKPg"},
    {"TProdutoPedido", "Acrescimo", "Double", "acrescimo", "", "pp", ""},
    {"TProdutoPedido", "Codmesaorigem", "Integer", "codmesaorigem", "", "pp", "FKPg"},
    {"TProdutoPedido", "Codprodutopedido", "Integer", "codprodutopedido", "", "pp", ""},
    {"TProdutoPedido", "Codvendedor", "Integer", "codvendedor", "", "pp", "FKPg"},
    {"TProdutoPedido", "Datahoraimpressao", "TDateTime", "datahoraimpressao", "", "pp", ""},
    {"TProdutoPedido", "Datahorainsercao", "TDateTime", "datahorainsercao", "", "pp", ""},
    {"TProdutoPedido", "Desconto", "Double", "desconto", "", "pp", ""},
    {"TProdutoPedido", "Imei", "string", "imei", "", "pp", "FormatField(200, 0)"},
    {"TProdutoPedido", "Observacoes", "string", "observacoes", "", "pp", "FormatField(200, 0)"},
    {"TProdutoPedido", "Prioridade", "string", "prioridade", "", "pp", "FormatField(1, 0)"},
    {"TProdutoPedido", "Quantidade", "Double", "quantidade", "", "pp", ""},
    {"TProdutoPedido", "Referencia", "string", "referencia", "", "pp", "FormatField(100, 0)"},
    {"TProdutoPedido", "Sequenciaapp", "Integer", "sequenciaapp", "", "pp", ""},
    {"TProdutoPedido", "Situacao", "string", "situacao", "", "pp", "FormatField(13, 0)"},
    {"TProdutoPedido", "Totalproduto", "Double", "totalproduto", "", "pp", ""},
    {"TProdutoPedido", "Valortotal", "Double", "valortotal", "", "pp", ""},
    {"TProdutoPedido", "Valorunitario", "Double", "valorunitario", "", "pp", ""},
    {"TProdutoPedido", "Sequenciaacrescimo", "Integer", "sequenciaacrescimo", "", "pp", ""},
    {"TProdutoPedido", "Garcon", "string", "nome", "", "v", "AliasCampo(\"garcon\") FormatField(41, 0) CampoJoinPg"},
    {"TProdutoPedido", "Descricao", "string", "descricao", "", "p", "FormatField(50, 0) CampoJoinPg"},
    {"TProdutoPedido", "Tipo", "string", "tipo", "", "p", "FormatField(20, 0) CampoJoinPg"},
    {"TProdutoPedido", "NaoCobrarTaxa", "Boolean", "naocobrartaxa", "", "p", "CampoJoinPg"},
    {"TProdutoPedido", "Acrescimos", "TObjectList<TAcrescimo>", "acrescimos", "", "", "IgnorePg IgnoreMy"},
    {"TProdutoPedido", "Opcoes", "TObjectList<TOpcoesItens>", "opcoes", "", "", "IgnorePg IgnoreMy"},
    {"TProdutoPedido", "impressao", "string", "impressao", "", "pp", "FormatField(1, 0) VazioNull"},
    {"TProdutoPedido", "MotivoCancelamento", "string", "motivocancelamento", "", "pp", "FormatField(200, 0)"},
    {"TProdutoPedido", "Rodizio", "Boolean", "rodizio", "", "pp", ""},
    {"TProdutoPedido", "BaixouEstoque", "Boolean", "baixouestoque", "", "pp", ""},
    {"TProdutoPedido", "CodProducao", "Integer", "codproducao", "", "pp", "FKPg"},
    {"TProdutoPedido", "QuantidadeProduto", "Double", "quantidadeproduto", "", "pp", ""},
    {"TProdutoPedido", "CodBaixar", "Integer", "codbaixar", "", "pp", "FKPg"},
    {"TProdutoPedido", "VoltouEstoque", "Boolean", "voltouestoque", "", "pp", ""},
    {"TProdutoPedido", "VersaoApp", "string", "versaoapp", "", "pp", ""},
    {"TProdutoPedido", "IndicadorRodizio", "Boolean", "indicadorrodizio", "indicadorrodizio", "p", "CampoJoinPg IgnoreMy"},
    {"TAcrescimo", "Codproduto", "Integer", "codproduto", "", "", "PKPg"},
    {"TAcrescimo", "Descricao", "string", "descricao", "", "", ""},
    {"TAcrescimo", "Preco", "Double", "preco", "", "", ""},
    {"TAcrescimo", "Quantidade", "Double", "quantidade", "", "", "IgnorePg"},
    {"TAcrescimo", "Total", "Double", "total", "", "", "IgnorePg"},
    {"TAcrescimo", "Inativo", "Boolean", "inativo", "", "", "IgnorePg"},
    {"TAcrescimo", "Tipo", "string", "tipo", "", "", ""},
    {"TOpcoesItens", "Codopcoesitens", "Integer", "codopcoesitens", "", "", "PKPg"},
    {"TOpcoesItens", "Codgrupoopcoes", "Integer", "codgrupoopcoes", "", "", "FKPg"},
    {"TOpcoesItens", "Descricao", "string", "descricao", "", "", "FormatField(100, 0)"},
    {"TPagamentoParcial", "Codpagamentoparcial", "Integer", "codpagamentoparcial", "id", "", "PKPg PKMy AutoIncMy"},
    {"TPagamentoParcial", "Codpedido", "Integer", "codpedido", "", "p", "FKPg IgnoreMy"},
    {"TPagamentoParcial", "Codformapagamento", "Integer", "codformapagamento", "forma_pagamento_app_id", "p", "FKPg FKMy"},
    {"TPagamentoParcial", "Valorpago", "Double", "valorpago", "valor", "p", "FormatField(10, 4)"},
    {"TPagamentoParcial", "Nomepagador", "string", "nomepagador", "nomepagador", "p", "FormatField(15, 0)"},
    {"TPagamentoParcial", "Descformapgto", "string", "descformapgto", "descricao", "p", "FormatField(50, 0)"},
    {"TPagamentoParcial", "Horapagamento", "TTime", "horapagamento", "horapagamento", "p", ""},
    {"TPagamentoParcial", "Troco", "Double", "troco", "troco", "p", "FormatField(10, 4)"},
    {"TPagamentoParcial", "Codentrega", "Integer", "codentrega", "venda_caixa_id", "p", "FKPg"},
    {"TPagamentoParcial", "Datahorainsercao", "TDateTime", "datahorainsercao", "created_at", "p", ""},
    {"TPagamentoParcial", "Cancelado", "Boolean", "cancelado", "cancelado", "p", ""},
    {"TPagamentoParcial", "Codmovimentoacumulado", "Integer", "codmovimentoacumulado", "abertura_id", "p", "FKPg FKMy"},
    {"TPagamentoParcial", "Codcaixa", "Integer", "codcaixa", "", "p", "FKPg IgnoreMy"},
    {"TPagamentoParcial", "Imei", "string", "imei", "imei", "p", "FormatField(200, 0)"},
    {"TPagamentoParcial", "Codapp", "Integer", "codapp", "codapp", "p", "FKPg FKMy"},
    {"TPagamentoParcial", "Codmovimentoapp", "Integer", "codmovimentoapp", "codmovimentoapp", "p", "FKPg FKMy"},
    {"TPagamentoParcial", "Pay_cnpj", "string", "pay_cnpj", "pay_cnpj", "p", ""},
    {"TPagamentoParcial", "Pay_bandeira", "string", "pay_bandeira", "pay_bandeira", "p", ""},
    {"TPagamentoParcial", "Pay_cartao", "string", "pay_cartao", "pay_cartao", "p", ""},
    {"TPagamentoParcial", "Pay_operacao", "string", "pay_operacao", "pay_operacao", "p", ""},
    {"TPagamentoParcial", "Pay_valor", "string", "pay_valor", "pay_valor", "p", ""},
    {"TPagamentoParcial", "Pay_tipo", "string", "pay_tipo", "pay_tipo", "p", ""},
    {"TPagamentoParcial", "Pay_data", "string", "pay_data", "pay_data", "p", ""},
    {"TPagamentoParcial", "Pay_hora", "string", "pay_hora", "pay_hora", "p", ""},
    {"TPagamentoParcial", "Pay_nsu", "string", "pay_nsu", "pay_nsu", "p", ""},
    {"TPagamentoParcial", "Pay_aid", "string", "pay_aid", "pay_aid", "p", ""},
    {"TPagamentoParcial", "Pay_ns", "string", "pay_ns", "pay_ns", "p", ""},
    {"TPagamentoParcial", "Pay_parcelas", "string", "pay_parcelas", "pay_parcelas", "p", ""},
    {"TPagamentoParcial", "Pay_tipo_operacao", "string", "pay_tipo_operacao", "pay_tipo_operacao", "p", ""},
    {"TPagamentoParcial", "Vendrelpay_tipo", "string", "vendrelpay_tipo", "vendrelpay_tipo", "p", "FormatField(20, 0)"},
    {"TPagamentoParcial", "Pix_psp", "string", "pix_psp", "pix_psp", "p", "FormatField(150, 0)"},
    {"TPagamentoParcial", "Pix_chave", "string", "pix_chave", "pix_chave", "p", "FormatField(150, 0)"},
    {"TPagamentoParcial", "Pix_pagador", "string", "pix_pagador", "pix_pagador", "p", "FormatField(150, 0)"},
    {"TPagamentoParcial", "Pix_pagador_documento", "string", "pix_pagador_documento", "pix_pagador_documento", "p", "FormatField(30, 0)"},
    {"TPagamentoParcial", "Pix_endtoendid", "string", "pix_endtoendid", "pix_endtoendid", "p", "FormatField(150, 0)"},
    {"TPagamentoParcial", "Pix_txid", "string", "pix_txid", "pix_txid", "p", "FormatField(150, 0)"},
    {"TPagamentoParcial", "Sequenciaapp", "Integer", "sequenciaapp", "sequenciaapp", "p", "FKPg FKMy"},
    {"TPagamentoParcial", "Pay_atk", "string", "pay_atk", "pay_atk", "p", ""},
    {"TPagamentoParcial", "RestLivroCaixa", "Boolean", "restlivrocaixa", "restlivrocaixa", "fp", "CampoJoinPg IgnoreMy"},
    {"TPagamentoParcial", "CodPlanoDeContasCaixa", "Integer", "codplanodecontascaixa", "codplanodecontascaixa", "fp", "CampoJoinPg IgnoreMy"},
    {"TPagamentoParcial", "CodRespostaTef", "Integer", "codrespostatef", "codrespostatef", "p", "FKPg FKMy"},
    {"TPagamentoParcial", "Tef", "Boolean", "tef", "tef", "p", ""},
    {"TPagamentoParcial", "Vinculado", "Boolean", "vinculado", "vinculado", "p", ""},
    {"TPagamentoParcial", "Pay_DocumentoVinculado", "string", "pay_documentovinculado", "pay_documentovinculado", "p", ""},

};
// clang-format on

QString descreve(const TAtributo& a) {
    // Renders one attribute in the table's notation. FormatField is rendered with its two
    // arguments, e.g. MaxSize 100 and Precision 0 give "FormatField(100, 0)", and Valorpago's 10
    // and 4 give "FormatField(10, 4)".
    if (auto* f = dynamic_cast<const FormatField*>(&a))
        return QStringLiteral("FormatField(%1, %2)").arg(f->MaxSize()).arg(f->Precision());
    // The alias is wrapped in double quotes, matching the escaped quotes in rows such as
    // AliasCampo(\"garcom\").
    if (auto* c = dynamic_cast<const AliasCampo*>(&a)) return QStringLiteral("AliasCampo(\"%1\")").arg(c->Alias());
// Each MARCA expands to a dynamic_cast check that returns the type's own name through stringizing.
// The checks run in the written order and the first match wins.
#define MARCA(M) if (dynamic_cast<const M*>(&a)) return QStringLiteral(#M);
    // Any attribute type not listed here falls through to "?". No table row contains "?", so an
    // unlisted attribute makes its row's comparison fail instead of being silently skipped.
    MARCA(PKPg) MARCA(PKMy) MARCA(FKPg) MARCA(FKMy) MARCA(IgnorePg) MARCA(IgnoreMy) MARCA(CampoJoinPg)
    MARCA(CampoJoinMy) MARCA(AutoIncPG) MARCA(AutoIncMy) MARCA(VazioNull) MARCA(DoubleZeroNull)
    MARCA(BooleanFalseNull) MARCA(FotoBytea) MARCA(PfxPg)
#undef MARCA
    return QStringLiteral("?");
}

// Maps each class name used by both tests to the descriptor returned by its Info(). The
// function-local static is built once, on first use. Iterating it visits the six classes in
// QString key order, which the final count check in the first test relies on.
const std::map<QString, const TInfoClasse*>& classes() {
    static const std::map<QString, const TInfoClasse*> m = {
        {"TMesa", &TMesa::Info()},
        {"TPedido", &TPedido::Info()},
        {"TProdutoPedido", &TProdutoPedido::Info()},
        {"TAcrescimo", &TAcrescimo::Info()},
        {"TOpcoesItens", &TOpcoesItens::Info()},
        {"TPagamentoParcial", &TPagamentoParcial::Info()},
    };
    return m;
}

}  // namespace

// Walks kLinhas once, keeping a per-class cursor so each row is checked against the next declared
// property of its class. After the walk, each cursor must equal that class's property count. A
// missing row, an extra row or a reordered property therefore fails either here or in the final
// loop.
TEST(DescricaoEntidadesTest, PropriedadesNaOrdemComTiposEAtributos) {
    // Keyed by descriptor name. operator[] starts an unseen class at 0, both during the walk and
    // in the final loop.
    std::map<QString, size_t> posicao;
    for (const Linha& l : kLinhas) {
        // at() throws std::out_of_range for a class name absent from classes(), so a mistyped row
        // fails the test instead of dereferencing a missing entry.
        const TInfoClasse& c = *classes().at(QString::fromLatin1(l.classe));
        // Post-increment: the row uses the current index and then advances it. For example, the
        // third TPedido row (Acrescimopedido) reads Propriedades()[2]. The final loop looks
        // cursors up by map key, so this relies on Nome() equalling that key, which
        // AtributosDeClasse checks.
        const size_t i = posicao[c.Nome()]++;
        // Prevents indexing past the end when a class has more rows than properties. Being an
        // ASSERT, it returns from the whole test, so the remaining rows and the final count check
        // are skipped.
        ASSERT_LT(i, c.Propriedades().size()) << l.classe << " " << l.propriedade;
        const TPropriedade& p = c.Propriedades()[i];
        // Labels every failure in the rest of this iteration with Class.Property, so a mismatch
        // deep in the long table still names its row.
        SCOPED_TRACE(std::string(l.classe) + "." + l.propriedade);
        EXPECT_EQ(p.Nome(), l.propriedade);
        // replace removes all occurrences of "System.", not just a leading one.
        EXPECT_EQ(p.Tipo().Nome().replace("System.", ""), l.tipo);

        // Each property is required to carry a Campo as its first attribute. This ASSERT keeps
        // front() from running on an empty list, and it also aborts the whole test rather than
        // just this row.
        ASSERT_FALSE(p.Atributos().empty());
        // dynamic_cast yields null when the first attribute is of any other type, which the next
        // ASSERT reports as "Campo first".
        auto* campo = dynamic_cast<const Campo*>(p.Atributos().front().get());
        ASSERT_NE(campo, nullptr) << "Campo first";
        EXPECT_EQ(campo->NamePg(), l.nomePg);
        EXPECT_EQ(campo->NameMy(), l.nomeMy);
        EXPECT_EQ(campo->AliasPg(), l.alias);
        EXPECT_EQ(campo->AliasMy(), l.alias);
        // Renders every attribute after the Campo, in attachment order, and joins them with single
        // spaces. For example, Garcom yields AliasCampo("garcom") CampoJoinPg FormatField(41, 0),
        // and a Campo-only property yields "".
        QStringList outros;
        for (size_t k = 1; k < p.Atributos().size(); ++k) outros << descreve(*p.Atributos()[k]);
        EXPECT_EQ(outros.join(' '), l.outros);
    }
    // Checks each class in classes(), including any without rows. Such a class reads cursor 0
    // through operator[] and fails unless it has no properties. A class with fewer rows than
    // properties stops short of its count and fails too.
    for (const auto& [nome, c] : classes()) EXPECT_EQ(posicao[nome], c->Propriedades().size()) << nome.toStdString();
}

// Class-level attributes: each descriptor must carry a Tabela, a RelacionamentoPg exactly when
// join text is expected, no RelacionamentoMy, and nothing else. The attribute count is therefore 2
// with a join and 1 without.
TEST(DescricaoEntidadesTest, AtributosDeClasse) {
    struct {
        const char* classe;
        const char* pg;
        const char* my;
        const char* alias;
        // The join text is compared character for character, so leading, doubled and trailing
        // spaces in these literals are significant. For example, TMesa's text ends with two
        // spaces.
        const char* joinPg;  // nullptr: none
    } casos[] = {
        {"TMesa", "mesa", "", "m",
         " left JOIN pedido p ON p.codpedido = m.codpedido  LEFT JOIN vendedor v ON v.codvendedor=p.codvendedor  "
         "left join producao_pendente_mesa pp on pp.codmesa = m.codmesa  left join mesa_total_pago tp on tp.codpedido "
         "= m.codpedido  "},
        {"TPedido", "pedido", "", "p",
         " left join cliente c on c.codcliente = p.codcliente  left join venda v on v.codvenda = p.codvenda"},
        {"TProdutoPedido", "produtopedido", "", "pp",
         " inner join produto p on p.codproduto=pp.codproduto  left join vendedor v on v.codvendedor = pp.codvendedor "},
        {"TAcrescimo", "produto", "", "", nullptr},
        {"TOpcoesItens", "opcoesitens", "", "", nullptr},
        {"TPagamentoParcial", "pagamentoparcial", "pagamentos", "p",
         " inner join formapagamento fp on fp.codformapagamento = p.codformapagamento "},
    };
    for (const auto& k : casos) {
        const TInfoClasse& c = *classes().at(QString::fromLatin1(k.classe));
        SCOPED_TRACE(k.classe);
        // Also guarantees that descriptor names equal the keys of classes(), which the property
        // test's final loop depends on.
        EXPECT_EQ(c.Nome(), k.classe);
        const Tabela* t = GetAtributoTipo<Tabela>(c);
        // Each class is required to have a Tabela. The ASSERT ends the test before t is
        // dereferenced on the lines below.
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->NamePg(), k.pg);
        EXPECT_EQ(t->NameMy(), k.my);
        EXPECT_EQ(t->Alias(), k.alias);
        const RelacionamentoPg* r = GetAtributoTipo<RelacionamentoPg>(c);
        // Presence of the join attribute must agree with whether the case supplies text. The
        // string comparison runs only when both exist, so a mismatch never dereferences a null
        // pointer.
        EXPECT_EQ(r != nullptr, k.joinPg != nullptr);
        if (r && k.joinPg) {
            EXPECT_EQ(r->Join(), k.joinPg);
        }
        EXPECT_FALSE(TemAtributoTipo<RelacionamentoMy>(c));
        // Counting every class attribute catches extras that the typed lookups above would miss.
        // For example, TMesa must have exactly Tabela plus RelacionamentoPg, giving 2, while
        // TAcrescimo must have only Tabela, giving 1.
        EXPECT_EQ(c.Atributos().size(), k.joinPg ? 2u : 1u);
    }
}

// Checks default-constructed state. TMesa and TPedido start with zero or empty scalars, a Nullable
// without a value and null object pointers. An item made through the descriptor's Cria, by
// contrast, already owns empty Acrescimos and Opcoes lists.
TEST(DescricaoEntidadesTest, EstadoInicial) {
    TMesa m;
    EXPECT_EQ(m.Codmesa, 0);
    EXPECT_TRUE(m.Nome.isEmpty());
    EXPECT_TRUE(m.Status.isEmpty());
    // The Nullable must report no value rather than holding a zero date.
    EXPECT_FALSE(m.DataUltimoItem.GetHasValue());
    EXPECT_EQ(m.Pedido, nullptr);

    TPedido p;
    EXPECT_EQ(p.Produtos, nullptr);
    EXPECT_EQ(p.Pagamentos, nullptr);
    // TDate exposes its raw number as valor, and a new order must start at 0.0.
    EXPECT_EQ(p.Dataemisao.valor, 0.0);

    // Built through the factory as well.
    auto criado = TProdutoPedido::Info().Cria();
    // A reference dynamic_cast throws std::bad_cast if Cria produced a different type, which fails
    // the test instead of yielding a null object.
    auto& item = dynamic_cast<TProdutoPedido&>(*criado);
    // ASSERTs are used because the next line dereferences Acrescimos to call Count.
    ASSERT_NE(item.Acrescimos, nullptr);
    ASSERT_NE(item.Opcoes, nullptr);
    EXPECT_EQ(item.Acrescimos->Count(), 0);
    // Compares addresses, so ClasseInfo must return the very same static descriptor, not an equal
    // copy.
    EXPECT_EQ(&item.ClasseInfo(), &TProdutoPedido::Info());
}
