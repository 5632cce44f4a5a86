#pragma once
// TFCadastroPadrao: the record-edit form of a module, opened modally from its
// list: the module's data-aware controls in PainelSuperior, and Confirmar
// (F9), Cancelar (F10), Sair, Suporte (F7) and navigation over the rows of
// the calling list at the bottom. Confirmar and Cancelar show while the
// record is being edited or inserted, Sair while it is browsed.
//
// A derived form binds DSTabela to its module's table dataset, places its
// controls in PainelSuperior and overrides the button handlers: the base
// handler first, then the module's save or cancel; the navigation handlers
// save without closing first and then run the base handler (which moves only
// when the record is no longer being edited).
#include "componentes/fontedados.h"

#include <QDialog>
#include <QPointer>

class QKeyEvent;
class QMenu;
class QPushButton;
class TEnterTabC;

// What every edit form shares: its show handler runs at each show the
// program makes, and neither a window-system close (Alt+F4) nor Esc closes
// it (only its own buttons do). It remembers the field last in focus, where
// the focus goes back after a save that did not go through (DevolveFoco).
class TDialogoEdicao : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;
    virtual void FormShow() = 0;

protected:
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
};

class TFCadastroPadrao : public TDialogoEdicao {
    Q_OBJECT
public:
    explicit TFCadastroPadrao(QWidget* parent = nullptr);

    QWidget* PainelSuperior;
    QWidget* PainelInferior;
    QPushButton* BtnConfirmar;
    QPushButton* BtnCancelar;
    QPushButton* BtnSair;
    QPushButton* BtnSuporte;
    QPushButton* BtnPrimeiro;
    QPushButton* BtnAnterior;
    QPushButton* BtnProximo;
    QPushButton* BtnUltimo;
    // Data source of the edited record (its state drives the buttons).
    TFonteDados* DSTabela;
    TEnterTabC* EnterTab;
    QMenu* PopupLayout;
    // The calling list's data source, or none.
    QPointer<TFonteDados> ListaChamada;

    void FormShow() override;
    // Keys: Alt+F4 swallowed; F9, F10 and F7 click Confirmar, Cancelar and
    // Suporte while the button is shown. True when the key was used.
    bool FormKeyDown(QKeyEvent* e);
    void DSTabelaStateChange();
    virtual void BtnConfirmarClick();
    virtual void BtnCancelarClick();
    void BtnSairClick();
    void BtnSuporteClick();
    virtual void BtnPrimeiroClick();
    virtual void BtnAnteriorClick();
    virtual void BtnProximoClick();
    virtual void BtnUltimoClick();
    void NavegacaoPrimeiro();
    void NavegacaoAnterior();
    void NavegacaoProximo();
    void NavegacaoUltimo();
    void NavegacaoHabilitar();
    void NavegacaoDesabilitar();
    void HabilitaBotoesNavegacao(bool mostra);

private:
    void navega(const QString& rotina, void (TConsulta::*mover)());
};

// TFCadastroBasicoPadrao: the smaller edit dialog of a child record, with
// Confirmar (F9), Cancelar (F10) and Suporte (F7) only.
class TFCadastroBasicoPadrao : public TDialogoEdicao {
    Q_OBJECT
public:
    explicit TFCadastroBasicoPadrao(QWidget* parent = nullptr);

    QWidget* PainelSuperior;
    QWidget* PainelInferior;
    QPushButton* BtnConfirmar;
    QPushButton* BtnCancelar;
    QPushButton* BtnSuporte;
    TFonteDados* DSTabela;
    TEnterTabC* EnterTab;
    // Key of the parent record and the name of its key field.
    int CodigoPai = 0;
    QString CampoPai;
    QPointer<TFonteDados> ListaChamada;

    void FormShow() override;
    // Alt+F4 swallowed; F9, F10 and F7 always click their buttons.
    bool FormKeyDown(QKeyEvent* e);
    virtual void BtnConfirmarClick();
    virtual void BtnCancelarClick();
    void BtnSuporteClick();

};
