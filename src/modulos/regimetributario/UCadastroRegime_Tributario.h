#pragma once
// TFCadastroRegime_Tributario: the tax-regime edit form ("Cadastro
// Regime_Tributário") over DMRegime_Tributario->TabRegime_Tributario: code,
// name and rate.
#include "formularios/cadastropadrao.h"

class QLabel;
class TDBEditC;

class TFCadastroRegime_Tributario : public TFCadastroPadrao {
    Q_OBJECT
public:
    explicit TFCadastroRegime_Tributario(QWidget* parent = nullptr);

    QLabel* lbCodigo;
    TDBEditC* DBEditC1;  // codregime
    QLabel* lbNome;
    TDBEditC* DBEditC2;  // nomeregime
    QLabel* lbAliquota;
    TDBEditC* DBEditC3;  // aliquota

    void FormShow() override;
    void BtnConfirmarClick() override;
    void BtnCancelarClick() override;
    void BtnPrimeiroClick() override;
    void BtnAnteriorClick() override;
    void BtnProximoClick() override;
    void BtnUltimoClick() override;
};

extern TFCadastroRegime_Tributario* FCadastroRegime_Tributario;
