/*
 * Holds one order item: the produtopedido columns plus product and seller fields read through
 * joins, and lists of extras and chosen options. GetObs turns Observacoes and both lists into text
 * for printing; ClasseInfo forwards to the static Info.
 */
#pragma once
// Order item (table produtopedido). The constructor creates both lists.
#include "orm/clEntidade.h"
#include "entidades/Acrescimo.h"
#include "entidades/OpcoesItens.h"

class TProdutoPedido : public TclEntidade {
public:
    qint32 Sequencia = 0;
    qint32 Codproduto = 0;
    qint32 Codpedido = 0;
    double Acrescimo = 0.0;
    qint32 Codmesaorigem = 0;
    qint32 Codprodutopedido = 0;
    qint32 Codvendedor = 0;
    TDateTime Datahoraimpressao;
    TDateTime Datahorainsercao;
    double Desconto = 0.0;
    QString Imei;
    // GetObs prints this only when it holds more than blanks.
    QString Observacoes;
    QString Prioridade;
    double Quantidade = 0.0;
    QString Referencia;
    qint32 Sequenciaapp = 0;
    QString Situacao;
    double Totalproduto = 0.0;
    double Valortotal = 0.0;
    double Valorunitario = 0.0;
    qint32 Sequenciaacrescimo = 0;
    QString Garcon;
    QString Descricao;
    QString Tipo;
    bool NaoCobrarTaxa = false;
    // GetObs prints each extra's Quantidade with two decimals, followed by its Descricao.
    std::shared_ptr<TObjectList<TAcrescimo>> Acrescimos;
    // GetObs joins the Descricao of each option with commas.
    std::shared_ptr<TObjectList<TOpcoesItens>> Opcoes;
    QString impressao;
    QString MotivoCancelamento;
    bool Rodizio = false;
    bool BaixouEstoque = false;
    qint32 CodProducao = 0;
    double QuantidadeProduto = 0.0;
    qint32 CodBaixar = 0;
    bool VoltouEstoque = false;
    QString VersaoApp;
    bool IndicadorRodizio = false;

    TProdutoPedido();
    // Observation text for printing: "OBS: ...", "ACRESC: ...", "OPÇÕES: ..."
    // lines joined by CR LF.
    QString GetObs() const;

    static const TInfoClasse& Info();
    const TInfoClasse& ClasseInfo() const override { return Info(); }
};
