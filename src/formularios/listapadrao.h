#pragma once
// TFListaPadrao: the base of every module's main list: a grid over the
// module's list query with a bar of action buttons (F1 Novo, F2 Alterar, F3
// Excluir, F4 Pesquisar, F6 Histórico, F7 Relatório, F8 Suporte, F9 Sair; F5
// reads the list again), record navigation, the choice of a saved sort
// order, a status bar and a popup with the column editor. It remembers the
// grid's layout and sort order per employee (saved when it closes).
//
// A derived list binds DGLista to its module's list data source, sets
// Modulo and the caption, and overrides BtnNovoClick, BtnAlterarClick,
// BtnApagarClick, BtnPesquisaClick and BtnHistoricoClick: the base handler
// first, then the module's routine with DGLista's data source.
#include "componentes/dblookupcomboboxc.h"
#include "formularios/baselista.h"
#include "formularios/funcoesformulariospadrao.h"

#include <QDialog>
#include <QList>
#include <QPointer>

class QAction;
class QGroupBox;
class QKeyEvent;
class QLabel;
class QMenu;
class QPushButton;

extern template class TBaseLista<QDialog>;

class TFListaPadrao : public TBaseLista<QDialog> {
    Q_OBJECT
public:
    explicit TFListaPadrao(QWidget* parent = nullptr);

    // Set by the module before the form is shown (and CodigoUltimaOrdenacao,
    // the saved sort order in use).
    QString Modulo;
    TParametrosC Parametros;

    QPushButton* BtnPesquisa;
    QPushButton* BtnHistorico;
    QPushButton* BtnRelatorio;
    QPushButton* BtnSuporte;
    QPushButton* BtnContato;
    QPushButton* BtnSair;
    QWidget* PainelRodape;
    QPushButton* BtnPrimeiro;
    QPushButton* BtnAnterior;
    QPushButton* BtnProximo;
    QPushButton* BtnUltimo;
    QGroupBox* GrupoOrdenacao;
    TDBLookupComboBoxC* dblOrdenacao;
    QWidget* StatusBar;
    QLabel* PainelStatus[4];
    QMenu* PopupLayout;
    QAction* EditarLayoutdaGrida1;  // "Coluna"
    QAction* Ordenao1;              // "Ordenação"
    TConsulta* QListaOrdenacao;
    TFonteDados* DSListaOrdenacao;

    virtual void BtnPesquisaClick();
    virtual void BtnHistoricoClick();
    void BtnPrimeiroClick();
    void BtnAnteriorClick();
    void BtnProximoClick();
    void BtnUltimoClick();
    virtual void BtnRelatorioClick();
    void BtnSuporteClick();
    void BtnContatoClick();
    void BtnSairClick();
    void DgListaDblClick() { DGListaDblClick(); }
    void DGLista_04DepoisdeOrdenarLista();
    void dblOrdenacao_OnChange();
    void EditarLayoutdaGrida1Click();
    void Ordenao1Click();
    void PreencheStatusBar();

    // The grid's data source and dataset.
    TFonteDados* FonteLista() const { return DGLista->DataSource(); }
    TConsulta* DataSetLista() const { return DGLista->DataSet(); }

protected:
    QPushButton* BotaoDaTecla(int tecla) const override;
    void PreparaExibicao() override;
    // List start-up (IniciaLista, also F5): parameters, open or refresh,
    // sort orders, status bar.
    void AbreLista(TConsulta* ds) override;
    void done(int r) override;
    // Esc is none of the list's keys: it does not close the list (nor does
    // an Esc left over from a form the list opened).
    void keyPressEvent(QKeyEvent* e) override;

private:
    void moveLista(void (TConsulta::*mover)());
    // "Registros : N" follows the rows of the list's dataset as they are
    // inserted, deleted, refreshed or filtered.
    void acompanhaContagem(TConsulta* ds);
    void mostraContagem();
    bool fechado_ = false;
    QPointer<TConsulta> contado_;
    QList<QMetaObject::Connection> ligacoesContagem_;
};
