#pragma once
// TFPesquisaCidade: the city search form ("Pesquisa Cidade") over DMCidade's
// search query; Novo and Alterar are the city module's.
#include "formularios/pesquisapadrao.h"

class TFPesquisaCidade : public TFPesquisaPadrao {
    Q_OBJECT
public:
    explicit TFPesquisaCidade(QWidget* parent = nullptr);

    void BtnNovoClick() override;
    void BtnAlterarClick() override;
    void BtnImprimirClick() override;
};

extern TFPesquisaCidade* FPesquisaCidade;
