#pragma once
// Table or tab of the point of sale (table mesa). The turnstile reads
// Codmesa and Status of the rows it looks up by card code (Nome).
#include "orm/clEntidade.h"
#include "entidades/Pedido.h"

class TMesa : public TclEntidade {
public:
    qint32 Codmesa = 0;
    QString Nome;
    QString Status;
    QString Nomecliente;
    bool Fecharmesa = false;
    qint32 Codpedido = 0;
    qint32 Numpessoas = 0;
    QString Garcom;
    std::shared_ptr<TPedido> Pedido;
    bool ProducaoPendente = false;
    qint32 CodVendedor = 0;
    double ValorTotalGeral = 0.0;
    double TotalPago = 0.0;
    Nullable<TDateTime> DataUltimoItem;
    QString TelefoneCliente;
    QString NomeCliente2;
    qint32 QtdRodizio = 0;

    static const TInfoClasse& Info();
    const TInfoClasse& ClasseInfo() const override { return Info(); }
};
