#pragma once
// TFListaCidade: the city list ("Lista Cidade") over DMCidade's list query.
#include "formularios/listapadrao.h"

class TFListaCidade : public TFListaPadrao {
    Q_OBJECT
public:
    explicit TFListaCidade(QWidget* parent = nullptr);

    void BtnNovoClick() override;
    void BtnAlterarClick() override;
    void BtnApagarClick() override;
    void BtnHistoricoClick() override;
    void BtnPesquisaClick() override;
};

extern TFListaCidade* FListaCidade;
