#pragma once
// Saved sort orders: each list or search form ("module") may have any number
// of named orders, each an ordered list of the form's grid columns with a
// direction per column (tables ordenacao and ordenacaocampo). The grid
// popup's "Ordenação" opens the module's orders (ChamaListaOrdenacao); an
// order is edited with its columns in an embedded child list, where a column
// moves up or down; the form's chooser applies an order (AplicaOrdenacao).
//
// Module names: "Ordenacao" (table ordenacao, key codordenacao) and
// "Campos_Ordenacao" (table ordenacaocampo, key codordenacaocampo).
#include "componentes/dbcheckbox.h"
#include "componentes/dbeditc.h"
#include "componentes/dbgridc.h"
#include "componentes/dblookupcomboboxc.h"
#include "formularios/cadastropadrao.h"
#include "formularios/historicopadrao.h"
#include "formularios/listabasicopadrao.h"
#include "formularios/listapadrao.h"

#include <QPointer>

class QLabel;

class TDMOrdenacao : public QObject {
    Q_OBJECT
public:
    explicit TDMOrdenacao(QObject* owner = nullptr);
    ~TDMOrdenacao() override;
    TConsulta* QListaOrdenacao;  // parameter modulo
    TFonteDados* DSListaOrdenacao;
    TConsulta* TabOrdenacao;     // parameter codordenacao
    TConsulta* QHistoricoRegistroOrdenacao;
};
extern TDMOrdenacao* DMOrdenacao;

class TDMCampos_Ordenacao : public QObject {
    Q_OBJECT
public:
    explicit TDMCampos_Ordenacao(QObject* owner = nullptr);
    ~TDMCampos_Ordenacao() override;
    TConsulta* QListaCampos_Ordenacao;  // parameter codordenacao, ordered by posicao
    TFonteDados* DSListaCampos_Ordenacao;
    TConsulta* TabCampos_Ordenacao;     // parameters codordenacaocampo, codordenacao
    TConsulta* QCamposGrid;             // the columns that may be chosen
    TFonteDados* DSCamposGrid;
};
extern TDMCampos_Ordenacao* DMCampos_Ordenacao;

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

namespace cFuncoesModuloOrdenacao {
void CriarDMOrdenacao();
// The orders of a module, for its grid (the popup's "Ordenação").
void ChamaListaOrdenacao(const QString& moduloOrigem, TDBGridC* grade);
void OrdenacaoNovo(TFonteDados* lista, const QString& moduloOrigem, TDBGridC* grade);
void OrdenacaoAlterar(TFonteDados* lista, TDBGridC* grade);
// Deletes the order under the cursor after a yes/no question; the history
// row and the deletion are one transaction, so an order that still has
// columns (refused by the server) leaves no history row.
void OrdenacaoExcluir(TFonteDados* lista);
// Saves the order (its name new in the whole table); the form stays open.
void OrdenacaoGravar(TFonteDados* lista);
void OrdenacaoCancelar();
void ChamaCadastroOrdenacao(TFonteDados* lista, TDBGridC* grade);
void ChamaHistoricoOrdenacao(TFonteDados* lista);
}  // namespace cFuncoesModuloOrdenacao

namespace cFuncoesModuloCampos_Ordenacao {
void CriarDMCampos_Ordenacao();
// Embeds the column list of order `codigo` in `painel` (once).
void ChamaListaCampos_Ordenacao(QWidget* painel, int codigo, TFonteDados* pai, TDBGridC* grade);
void LiberaListaCampos_Ordenacao();
void Campos_OrdenacaoNovo(TFonteDados* lista, int codigo, TDBGridC* grade);
void Campos_OrdenacaoAlterar(TFonteDados* lista, int codigo, TDBGridC* grade);
void Campos_OrdenacaoExcluir(TFonteDados* lista, int codigo);
// Saves the column (a column must be chosen, and stand once in the order);
// closes the dialog.
void Campos_OrdenacaoGravar(TFonteDados* lista);
void Campos_OrdenacaoCancelar();
void ChamaCadastroCampos_Ordenacao(TFonteDados* lista, int codigo, TDBGridC* grade);
// The calling grid's visible columns as the choice of the column dialog.
void CarregaCamposGrid(TDBGridC* grade);
// Move the selected column one place up / down: both positions change in
// one transaction. Nothing on the first (last) row.
void SobeCampos_Ordenacao(TFonteDados* lista);
void DesceCampos_Ordenacao(TFonteDados* lista);
// 1 for an order without columns, else the highest position + 1.
int ProximaPosicaoCampos_Ordenacao(int codigo);
}  // namespace cFuncoesModuloCampos_Ordenacao
