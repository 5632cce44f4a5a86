#pragma once
// TFPesquisaRegime_Tributario: the tax-regime search form ("Pesquisa
// Regime_Tributário") over DMRegime_Tributario's search query; Novo and
// Alterar are the tax-regime module's.
#include "formularios/pesquisapadrao.h"

class TFPesquisaRegime_Tributario : public TFPesquisaPadrao {
    Q_OBJECT
public:
    explicit TFPesquisaRegime_Tributario(QWidget* parent = nullptr);

    void BtnNovoClick() override;
    void BtnAlterarClick() override;
    void BtnImprimirClick() override;
};

extern TFPesquisaRegime_Tributario* FPesquisaRegime_Tributario;
