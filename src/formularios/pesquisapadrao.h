#pragma once
// TFPesquisaPadrao: the base of every module's search form. A grid over the
// module's search query that the user narrows down three ways: the simple
// search (live, in the column or columns the list is sorted by), the
// advanced search (every term in some visible column) and typed filter
// conditions (tab "Filtro", into the query's WHERE with bound values).
// Confirmar (F9, Enter in the grid) returns the chosen row's key in
// `codigo`; Esc returns 0. Conditions of the Filtro tab are undone when the
// form closes.
//
// A derived form binds DSPesquisa to its module's search query, sets the
// caption and overrides BtnNovoClick and BtnAlterarClick (base handler
// first, then the module's Novo / Alterar with DSPesquisa). The caller sets
// CampoCodigo, Modulo and, to refresh its own list afterwards, ListaChamada.
#include "componentes/dbgridc.h"
#include "componentes/dblookupcomboboxc.h"
#include "componentes/filtropadrao.h"
#include "formularios/funcoesformulariospadrao.h"

#include <QDialog>

class QAction;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

// The column list of the Filtro tab: one row (campo, caption, tipo) per
// visible grid column, in column order, the values bound. The query is
// closed, given the statement and opened on its first row.
void MontaSQLCampos(TConsulta* query, TDBGridC* grade);

class TFPesquisaPadrao : public QDialog {
    Q_OBJECT
public:
    explicit TFPesquisaPadrao(QWidget* parent = nullptr);

    // Result and caller settings.
    int codigo = 0;
    QString CampoCodigo;
    QString Campo;
    QString ValorCampo;
    TFonteDados* ListaChamada = nullptr;
    QString Modulo;
    TParametrosC Parametros;
    int CodigoUltimaOrdenacao = 0;
    QString SqlOriginal;
    TFiltrosAplicados parametro;

    QWidget* Panel2;
    TDBGridC* DGLista;
    TFonteDados* DSPesquisa;
    QWidget* Panel1;
    QTabWidget* PcTipoPesquisa;
    QWidget* TabPesquisaSimples;
    QLabel* lbPesquisaSimples;
    QLineEdit* edtPesquisaSimples;
    QWidget* TabPesquisaAvancada;
    TDBLookupComboBoxC* dblOrdenacao;
    QLineEdit* edtPesquisaAvancada;
    QWidget* TabFiltro;
    TDBLookupComboBoxC* dblColunas;
    QPushButton* btnAdicionarFiltro;
    QPushButton* btnLimparFiltro;
    QPlainTextEdit* mFiltroAplicado;
    QPushButton* BtnPesquisar;
    QPushButton* BtnConfirma;
    QPushButton* BtnAlterar;
    QPushButton* BtnNovo;
    QPushButton* BtnImprimir;
    QMenu* PopupMenu;
    QAction* EditarLista1;  // "Colunas"
    QAction* Ordenao1;      // "Ordenação"
    TConsulta* QListaOrdenacao;
    TFonteDados* DSListaOrdenacao;
    TConsulta* QListaColunas;
    TFonteDados* DSListaColunas;

    virtual void FormShow();
    virtual void FormClose();
    bool FormKeyDown(QKeyEvent* e);
    void BtnPesquisarClick();
    void BtnConfirmaClick();
    virtual void BtnNovoClick();
    virtual void BtnAlterarClick();
    // Prints the grid; the base form has no printer of its own (the module's
    // form gives it one).
    virtual void BtnImprimirClick();
    void btnAdicionarFiltroClick();
    void btnLimparFiltroClick();
    void PcTipoPesquisaChange();
    void dblOrdenacao_OnChange();
    void DGLista_04DepoisdeOrdenarLista();
    void EditarLista1Click();
    void Ordenao1Click();
    void IniciaLista();
    void MudaLabelPesquisar();

    TConsulta* DataSetPesquisa() const { return DSPesquisa->DataSet(); }
    // The conditions of the Filtro tab as "Filtros Aplicados" lists them
    // ("caption operator value", joined by " | "); what a grid print names
    // as its filter.
    QString FiltrosDaAba() const { return filtrosAba_; }
    // The live search (simple or advanced) narrowing the rows, or empty.
    // "Filtros Aplicados" lists it after the Filtro tab's conditions, as
    // "Pesquisa Simples: <text>" or "Pesquisa Avançada: <text>", as long
    // as it narrows them, on whatever tab: the rows the grid shows are
    // those of every condition listed there.
    QString PesquisaEmVigor() const { return pesquisaEmVigor_; }

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    // The live search of the grid with that text (0 simple, 1 advanced),
    // and what it leaves in force.
    void filtraLista(const QString& texto, int modo);
    void mostraFiltrosAplicados();
    bool fechado_ = false;
    QString filtrosAba_;
    QString pesquisaEmVigor_;
};
