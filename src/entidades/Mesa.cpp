/*
 * Describes how TMesa maps onto table mesa (alias m) and the rows joined to it, so one query can
 * return a table together with its order, the order's seller, pending production and amount paid.
 */
#include "entidades/Mesa.h"

const TInfoClasse& TMesa::Info() {
    using C = TMesa;
    // Every join is a left join, so a table with no order, seller, pending production or payment
    // row still gives a row; the seller is joined through p.codvendedor, so it is the order's.
    // Fields from aliases p, v, pp and tp carry CampoJoinPg, and Garcom reads v.nome under the
    // alias garcom so it stays apart from m.nome. Pedido, an object rather than a column value,
    // carries IgnorePg and IgnoreMy.
    static const TInfoClasse info = TDescreve<C>(QStringLiteral("TMesa"))
        .Atributos(Tabela("mesa", "", "m"),
                   RelacionamentoPg(
            " left JOIN pedido p ON p.codpedido = m.codpedido  LEFT JOIN vendedor v ON v.codvendedor=p.codvendedor  left join producao_pendente_mesa pp on pp.codmesa = m.codmesa  left join mesa_total_pago tp on tp.codpedido = m.codpedido  "))
        .Prop("Codmesa", &C::Codmesa, Campo("codmesa", "", "m"), PKPg())
        .Prop("Nome", &C::Nome, Campo("nome", "", "m"), FormatField(10, 0))
        .Prop("Status", &C::Status, Campo("status", "", "m"), FormatField(20, 0))
        .Prop("Nomecliente", &C::Nomecliente, Campo("nomecliente", "", "m"), FormatField(100, 0))
        .Prop("Fecharmesa", &C::Fecharmesa, Campo("fecharmesa", "", "m"))
        .Prop("Codpedido", &C::Codpedido, Campo("codpedido", "", "m"), FKPg())
        .Prop("Numpessoas", &C::Numpessoas, Campo("numpessoas", "", "p"), CampoJoinPg())
        .Prop("Garcom", &C::Garcom, Campo("nome", "", "v"), AliasCampo("garcom"), CampoJoinPg(), FormatField(41, 0))
        .Prop("Pedido", &C::Pedido, Campo("pedido", ""), IgnorePg(), IgnoreMy())
        .Prop("ProducaoPendente", &C::ProducaoPendente, Campo("producaopendente", "", "pp"), CampoJoinPg())
        .Prop("CodVendedor", &C::CodVendedor, Campo("codvendedor", "", "v"), CampoJoinPg())
        .Prop("ValorTotalGeral", &C::ValorTotalGeral, Campo("valortotalgeral", "", "p"), CampoJoinPg())
        .Prop("TotalPago", &C::TotalPago, Campo("totalpago", "", "tp"), CampoJoinPg())
        .Prop("DataUltimoItem", &C::DataUltimoItem, Campo("dataultimoitem", "", "m"))
        .Prop("TelefoneCliente", &C::TelefoneCliente, Campo("telefonecliente", "telefonecliente", "m"))
        .Prop("NomeCliente2", &C::NomeCliente2, Campo("nomecliente2", "nomecliente2", "m"), FormatField(100, 0))
        .Prop("QtdRodizio", &C::QtdRodizio, Campo("qtdrodizio", "qtdrodizio", "p"), IgnoreMy(), CampoJoinPg());
    return info;
}
