/*
 * Holds one order as plain fields, with its items and partial payments as shared lists; ClasseInfo
 * forwards to the static Info. TMesa keeps a TPedido in Pedido and maps Numpessoas,
 * ValorTotalGeral and QtdRodizio from the joined pedido row.
 */
#pragma once
// Order (table pedido). Its two lists are not created here: they stay
// empty references until a caller sets them.
#include "orm/clEntidade.h"
#include "entidades/PagamentoParcial.h"
#include "entidades/ProdutoPedido.h"

class TPedido : public TclEntidade {
public:
    qint32 CodPedido = 0;
    double Acrescimo = 0.0;
    double Acrescimopedido = 0.0;
    bool Cancelado = false;
    qint32 Codmesa = 0;
    qint32 Codvendedor = 0;
    TDate Dataemisao;
    TDateTime Datahoraabertura;
    TDateTime Datahorafechamento;
    TDate Datasaida;
    double Descontopedido = 0.0;
    bool Exportado = false;
    bool Fechado = false;
    QString Horasaida;
    QString Localizacao;
    qint32 Numpessoas = 0;
    double Troco = 0.0;
    double Valortotalcomissao = 0.0;
    double Valortotalnf = 0.0;
    double Valortotalproduto = 0.0;
    double ValortotalProd = 0.0;
    bool Zerarcomissao = false;
    double ValorTotalGeral = 0.0;
    // Null by default, unlike TProdutoPedido's lists, so code must check both pointers before
    // walking them.
    std::shared_ptr<TObjectList<TProdutoPedido>> Produtos;
    std::shared_ptr<TObjectList<TPagamentoParcial>> Pagamentos;
    QString Situacao;
    QString MotivoCancelamentoPedido;
    QString NomeMesaCliente;
    qint32 CodCliente = 0;
    qint32 CodVenda = 0;
    QString CnpjCpf;
    QString RazaoSocialNome;
    qint32 NumeroNf = 0;
    QString Dfe_Status;
    QString Telefone;
    QString Email;
    qint32 CodCupomDesconto = 0;
    double ValorCupomDesconto = 0.0;
    // TelefoneCliente, QtdRodizio and NomeCliente2 repeat fields that TMesa also carries.
    QString TelefoneCliente;
    qint32 QtdRodizio = 0;
    QString NomeCliente2;

    static const TInfoClasse& Info();
    const TInfoClasse& ClasseInfo() const override { return Info(); }
};
