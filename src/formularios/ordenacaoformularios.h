#pragma once
// The forms of the saved sort orders: the list of a module's orders, the
// order's edit form with its columns embedded, the column list and the
// column dialog, and the history browser. Their buttons call the routines
// of ordenacao.h.
#include "componentes/dbcheckbox.h"
#include "componentes/dbeditc.h"
#include "componentes/dbgridc.h"
#include "componentes/dblookupcomboboxc.h"
#include "formularios/cadastropadrao.h"
#include "formularios/historicopadrao.h"
#include "formularios/listabasicopadrao.h"
#include "formularios/listapadrao.h"
#include "formularios/ordenacaodados.h"

#include <QPointer>

// "Lista Ordenação Filtro": the orders of the calling module.
class TFListaOrdenacao : public TFListaPadrao {
    Q_OBJECT
public:
    explicit TFListaOrdenacao(QWidget* parent = nullptr);
    QString ModuloOrigem;
    QPointer<TDBGridC> DGListaOrigem;
    void BtnNovoClick() override;
    void BtnAlterarClick() override;
    void BtnApagarClick() override;
    void BtnHistoricoClick() override;
};
extern TFListaOrdenacao* FListaOrdenacao;

// "Cadastro Ordenação Filtro": name and first-row choice of an order, its
// columns in Panel1 once the order has been saved.
class TFCadastroOrdenacao : public TFCadastroPadrao {
    Q_OBJECT
public:
    explicit TFCadastroOrdenacao(QWidget* parent = nullptr);
    QPointer<TDBGridC> DGListaOrigem;
    TDBEditC* DBEditC1;  // codordenacao
    TDBEditC* DBEditC2;  // nomeordenacao
    TDBCheckBox* DBCheckBox1;
    QWidget* Panel1;
    void FormShow() override;
    void BtnConfirmarClick() override;
    void BtnCancelarClick() override;

protected:
    void closeEvent(QCloseEvent* e) override;

private:
    void estadoMudou();
};
extern TFCadastroOrdenacao* FCadastroOrdenacao;

// "Campos Ordenação": the columns of the order being edited, with BtnSubir
// and BtnDescer.
class TFListaCampos_Ordenacao : public TFListaBasicoPadrao {
    Q_OBJECT
public:
    explicit TFListaCampos_Ordenacao(QWidget* parent = nullptr);
    QPointer<TDBGridC> DGListaOrigem;
    QPushButton* BtnSubir;
    QPushButton* BtnDescer;
    void BtnNovoClick() override;
    void BtnAlterarClick() override;
    void BtnApagarClick() override;
};
extern TFListaCampos_Ordenacao* FListaCampos_Ordenacao;

// "Campos Ordenação": one column of an order and its direction.
class TFCadastroCampos_Ordenacao : public TFCadastroBasicoPadrao {
    Q_OBJECT
public:
    explicit TFCadastroCampos_Ordenacao(QWidget* parent = nullptr);
    TDBLookupComboBoxC* dblCampo;
    TDBCheckBox* DBCheckBox1;
    void BtnConfirmarClick() override;
    void BtnCancelarClick() override;
};
extern TFCadastroCampos_Ordenacao* FCadastroCampos_Ordenacao;

class TFHistoricoOrdenacao : public TFHistoricoPadrao {
    Q_OBJECT
public:
    explicit TFHistoricoOrdenacao(QWidget* parent = nullptr);
};
extern TFHistoricoOrdenacao* FHistoricoOrdenacao;
