/*
 * Describes how an order item maps onto produtopedido together with its product and seller, and
 * builds the item's printable observation text. The constructor gives every item empty lists of
 * extras and options; GetObs reads those lists together with Observacoes and uses apara to decide
 * which parts are blank.
 */
#include "entidades/ProdutoPedido.h"

#include <QStringList>

const TInfoClasse& TProdutoPedido::Info() {
    using C = TProdutoPedido;
    // Table produtopedido has alias pp; produto is an inner join, so an item whose product row is
    // missing is not returned, while vendedor is a left join and items without a seller stay.
    // Garcon, Descricao, Tipo, NaoCobrarTaxa and IndicadorRodizio come from those joins, and the
    // two lists carry IgnorePg and IgnoreMy.
    static const TInfoClasse info = TDescreve<C>(QStringLiteral("TProdutoPedido"))
        .Atributos(Tabela("produtopedido", "", "pp"),
                   RelacionamentoPg(" inner join produto p on p.codproduto=pp.codproduto  left join vendedor v on v.codvendedor = pp.codvendedor "))
        .Prop("Sequencia", &C::Sequencia, Campo("sequencia", "", "pp"), PKPg())
        .Prop("Codproduto", &C::Codproduto, Campo("codproduto", "", "pp"), FKPg())
        .Prop("Codpedido", &C::Codpedido, Campo("codpedido", "", "pp"), FKPg())
        .Prop("Acrescimo", &C::Acrescimo, Campo("acrescimo", "", "pp"))
        .Prop("Codmesaorigem", &C::Codmesaorigem, Campo("codmesaorigem", "", "pp"), FKPg())
        .Prop("Codprodutopedido", &C::Codprodutopedido, Campo("codprodutopedido", "", "pp"))
        .Prop("Codvendedor", &C::Codvendedor, Campo("codvendedor", "", "pp"), FKPg())
        .Prop("Datahoraimpressao", &C::Datahoraimpressao, Campo("datahoraimpressao", "", "pp"))
        .Prop("Datahorainsercao", &C::Datahorainsercao, Campo("datahorainsercao", "", "pp"))
        .Prop("Desconto", &C::Desconto, Campo("desconto", "", "pp"))
        .Prop("Imei", &C::Imei, Campo("imei", "", "pp"), FormatField(200, 0))
        .Prop("Observacoes", &C::Observacoes, Campo("observacoes", "", "pp"), FormatField(200, 0))
        .Prop("Prioridade", &C::Prioridade, Campo("prioridade", "", "pp"), FormatField(1, 0))
        .Prop("Quantidade", &C::Quantidade, Campo("quantidade", "", "pp"))
        .Prop("Referencia", &C::Referencia, Campo("referencia", "", "pp"), FormatField(100, 0))
        .Prop("Sequenciaapp", &C::Sequenciaapp, Campo("sequenciaapp", "", "pp"))
        .Prop("Situacao", &C::Situacao, Campo("situacao", "", "pp"), FormatField(13, 0))
        .Prop("Totalproduto", &C::Totalproduto, Campo("totalproduto", "", "pp"))
        .Prop("Valortotal", &C::Valortotal, Campo("valortotal", "", "pp"))
        .Prop("Valorunitario", &C::Valorunitario, Campo("valorunitario", "", "pp"))
        .Prop("Sequenciaacrescimo", &C::Sequenciaacrescimo, Campo("sequenciaacrescimo", "", "pp"))
        .Prop("Garcon", &C::Garcon, Campo("nome", "", "v"), AliasCampo("garcon"), FormatField(41, 0), CampoJoinPg())
        .Prop("Descricao", &C::Descricao, Campo("descricao", "", "p"), FormatField(50, 0), CampoJoinPg())
        .Prop("Tipo", &C::Tipo, Campo("tipo", "", "p"), FormatField(20, 0), CampoJoinPg())
        .Prop("NaoCobrarTaxa", &C::NaoCobrarTaxa, Campo("naocobrartaxa", "", "p"), CampoJoinPg())
        .Prop("Acrescimos", &C::Acrescimos, Campo("acrescimos", ""), IgnorePg(), IgnoreMy())
        .Prop("Opcoes", &C::Opcoes, Campo("opcoes", ""), IgnorePg(), IgnoreMy())
        .Prop("impressao", &C::impressao, Campo("impressao", "", "pp"), FormatField(1, 0), VazioNull())
        .Prop("MotivoCancelamento", &C::MotivoCancelamento, Campo("motivocancelamento", "", "pp"), FormatField(200, 0))
        .Prop("Rodizio", &C::Rodizio, Campo("rodizio", "", "pp"))
        .Prop("BaixouEstoque", &C::BaixouEstoque, Campo("baixouestoque", "", "pp"))
        .Prop("CodProducao", &C::CodProducao, Campo("codproducao", "", "pp"), FKPg())
        .Prop("QuantidadeProduto", &C::QuantidadeProduto, Campo("quantidadeproduto", "", "pp"))
        .Prop("CodBaixar", &C::CodBaixar, Campo("codbaixar", "", "pp"), FKPg())
        .Prop("VoltouEstoque", &C::VoltouEstoque, Campo("voltouestoque", "", "pp"))
        .Prop("VersaoApp", &C::VersaoApp, Campo("versaoapp", "", "pp"))
        .Prop("IndicadorRodizio", &C::IndicadorRodizio, Campo("indicadorrodizio", "indicadorrodizio", "p"), CampoJoinPg(), IgnoreMy());
    return info;
}

#include "plataforma/formatos.h"

namespace {
// Removes blanks and control characters at both ends.
QString apara(const QString& s) {
    // Every character with code 32 or below counts as blank, so spaces, tabs, CR and LF are cut
    // but a non-breaking space is kept; two spaces, "x", CR, LF gives "x", and an all-blank string
    // gives an empty one.
    qsizetype i = 0, f = s.size();
    while (i < f && s[i].unicode() <= 32) ++i;
    while (f > i && s[f - 1].unicode() <= 32) --f;
    return s.mid(i, f - i);
}
}  // namespace

TProdutoPedido::TProdutoPedido()
    : Acrescimos(std::make_shared<TObjectList<TAcrescimo>>()), Opcoes(std::make_shared<TObjectList<TOpcoesItens>>()) {}

QString TProdutoPedido::GetObs() const {
    QStringList linhas;
    // The test uses the trimmed text, but the line keeps Observacoes as typed, so its inner and
    // outer spacing is printed.
    if (!apara(Observacoes).isEmpty()) linhas << QStringLiteral("OBS: ") + Observacoes;

    QStringList extras;
    if (Acrescimos) {
        for (const auto& a : *Acrescimos) {
            // QString::number with 'f' always writes a dot, which is then swapped for the
            // configured separator: 1.5 gives "1.50", then "1,50" when the separator is a comma.
            QString qtd = QString::number(a->Quantidade, 'f', 2);
            qtd.replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
            extras << qtd + QStringLiteral(" - ") + a->Descricao;
        }
    }
    if (!extras.isEmpty()) linhas << QStringLiteral("ACRESC: ") + extras.join(QStringLiteral(", "));

    QStringList opcoes;
    if (Opcoes)
        for (const auto& o : *Opcoes) opcoes << o->Descricao;
    // Only an all-empty join is dropped: one option with an empty description gives no line, but
    // two such options give "OPÇÕES: , ".
    const QString textoOpcoes = opcoes.join(QStringLiteral(", "));
    if (!textoOpcoes.isEmpty()) linhas << QStringLiteral("OPÇÕES: ") + textoOpcoes;

    QString resultado;
    // Lines that are blank after trimming are skipped, and CR LF goes only between kept lines, so
    // the text never starts or ends with a break; Observacoes "sem sal" with one option "Sem gelo"
    // gives "OBS: sem sal", CR LF, "OPÇÕES: Sem gelo".
    for (const QString& l : linhas) {
        if (apara(l).isEmpty()) continue;
        if (!apara(resultado).isEmpty()) resultado += QStringLiteral("\r\n");
        resultado += l;
    }
    return resultado;
}
