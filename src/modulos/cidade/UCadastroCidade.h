#pragma once
// TFCadastroCidade: the city edit form ("Cadastro Cidade") over
// DMCidade->TabCidade: code, name, state, region, IBGE code and abroad.
#include "formularios/cadastropadrao.h"

class QLabel;
class TDBCheckBox;
class TDBComboBoxC;
class TDBEditC;

class TFCadastroCidade : public TFCadastroPadrao {
    Q_OBJECT
public:
    explicit TFCadastroCidade(QWidget* parent = nullptr);

    QLabel* lbCodigo;
    TDBEditC* DBEditC1;  // codcidade
    QLabel* lbCidade;
    TDBEditC* DBEditC2;  // nomecidade
    QLabel* lbUF;
    TDBComboBoxC* dbcUF;  // uf
    QLabel* lbRegiao;
    TDBComboBoxC* DBComboBoxC1;  // regiao
    QLabel* lbIBGE;
    TDBEditC* DBEditC4;  // codigomunicipio
    TDBCheckBox* DBCheckBox1;  // exterior

    void FormShow() override;
    void BtnConfirmarClick() override;
    void BtnCancelarClick() override;
    void BtnPrimeiroClick() override;
    void BtnAnteriorClick() override;
    void BtnProximoClick() override;
    void BtnUltimoClick() override;
};

extern TFCadastroCidade* FCadastroCidade;
