/*
 * Holds one partial payment as plain fields whose defaults are zero, false or empty; ClasseInfo
 * forwards to the static Info, so code holding a TclEntidade reaches this type's description. The
 * card fields (Pay_*) and Pix fields are all kept as text, Pay_valor, Pay_data and Pay_hora
 * included, apart from the numeric Valorpago and the typed Horapagamento. TPedido keeps a list of
 * these in Pagamentos.
 */
#pragma once
// Partial payment of an order (table pagamentoparcial; in the cloud
// database, MySQL table pagamentos).
#include "orm/clEntidade.h"

class TPagamentoParcial : public TclEntidade {
public:
    qint32 Codpagamentoparcial = 0;
    qint32 Codpedido = 0;
    qint32 Codformapagamento = 0;
    double Valorpago = 0.0;
    QString Nomepagador;
    QString Descformapgto;
    TTime Horapagamento;
    double Troco = 0.0;
    qint32 Codentrega = 0;
    TDateTime Datahorainsercao;
    bool Cancelado = false;
    qint32 Codmovimentoacumulado = 0;
    qint32 Codcaixa = 0;
    QString Imei;
    qint32 Codapp = 0;
    qint32 Codmovimentoapp = 0;
    QString Pay_cnpj;
    QString Pay_bandeira;
    QString Pay_cartao;
    QString Pay_operacao;
    QString Pay_valor;
    QString Pay_tipo;
    QString Pay_data;
    QString Pay_hora;
    QString Pay_nsu;
    QString Pay_aid;
    QString Pay_ns;
    QString Pay_parcelas;
    QString Pay_tipo_operacao;
    QString Vendrelpay_tipo;
    QString Pix_psp;
    QString Pix_chave;
    QString Pix_pagador;
    QString Pix_pagador_documento;
    QString Pix_endtoendid;
    QString Pix_txid;
    qint32 Sequenciaapp = 0;
    QString Pay_atk;
    bool RestLivroCaixa = false;
    qint32 CodPlanoDeContasCaixa = 0;
    qint32 CodRespostaTef = 0;
    bool Tef = false;
    bool Vinculado = false;
    QString Pay_DocumentoVinculado;

    static const TInfoClasse& Info();
    const TInfoClasse& ClasseInfo() const override { return Info(); }
};
