/*
 * Builds the two edit dialogs and TDialogoEdicao's shared event handling. Each constructor stacks
 * PainelSuperior, which takes the free height, over PainelInferior with its button bar. It also
 * creates DSTabela, turns Enter into Tab, starts tracking the field in focus, routes keys to
 * FormKeyDown and wires the buttons. In the full form, every state change of DSTabela resets which
 * of Confirmar, Cancelar and Sair apply and whether navigation is enabled. Navigation moves the
 * calling list's cursor and passes it to DSTabela through PreencheParametro. Each button handler
 * first clears the active control, so a typed value reaches its field before the action.
 */
#include "formularios/cadastropadrao.h"

#include "formularios/formulariobase.h"
#include "formularios/funcoesformulariospadrao.h"
#include "plataforma/previateclado.h"
#include "utilitarios/entertabc.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Names this form in the GuardaErro calls of TFCadastroPadrao; the basic form's handlers do not
// use it.
const QString kModulo = QStringLiteral("FCadastroPadrao");

// The buttons of the form's bars.
constexpr int kAlturaBotoes = 32;

// Focus on the first control of the form in tab order.
void focaPrimeiro(QWidget* form, QWidget* painel) {
    // Walks the focus chain until it returns to the form or ends. It picks the first control
    // inside the panel that accepts Tab focus, is not hidden and is enabled. When none qualifies,
    // the focus stays where it is.
    for (QWidget* w = form->nextInFocusChain(); w && w != form; w = w->nextInFocusChain()) {
        if (painel->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(form) && w->isEnabled()) {
            w->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

// The modifier test is bitwise, so Alt+F4 held with Shift or Ctrl also matches.
bool ehAltF4(const QKeyEvent* e) { return e->key() == Qt::Key_F4 && (e->modifiers() & Qt::AltModifier); }

}  // namespace

// ---------------------------------------------------------------------------
// TFCadastroPadrao
// ---------------------------------------------------------------------------

TFCadastroPadrao::TFCadastroPadrao(QWidget* parent)
    : TDialogoEdicao(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("FCadastroPadrao"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    PainelSuperior = new QWidget(this);
    PainelSuperior->setObjectName(QStringLiteral("PainelSuperior"));
    // Stretch 1 lets the panel of controls take the free height, while the button bar keeps its
    // own.
    layout->addWidget(PainelSuperior, 1);
    PainelInferior = new QWidget(this);
    PainelInferior->setObjectName(QStringLiteral("PainelInferior"));
    layout->addWidget(PainelInferior);
    auto* botoes = new QHBoxLayout(PainelInferior);
    botoes->setContentsMargins(6, 4, 6, 6);
    BtnConfirmar = CriaBotao(PainelInferior, botoes, "BtnConfirmar", QStringLiteral("Confirmar"), "F9", kAlturaBotoes);
    BtnCancelar = CriaBotao(PainelInferior, botoes, "BtnCancelar", QStringLiteral("Cancelar"), "F10", kAlturaBotoes);
    BtnSair = CriaBotao(PainelInferior, botoes, "BtnSair", QStringLiteral("Sair"), nullptr, kAlturaBotoes);
    // Hidden only until the first FormShow, whose DSTabelaStateChange shows either Sair or
    // Cancelar according to the dataset's state.
    BtnSair->hide();
    BtnSuporte = CriaBotao(PainelInferior, botoes, "BtnSuporte", QStringLiteral("Suporte"), "F7", kAlturaBotoes);
    // The stretch separates the action buttons on the left from the navigation buttons on the
    // right.
    botoes->addStretch(1);
    BtnPrimeiro = CriaBotao(PainelInferior, botoes, "BtnPrimeiro", QStringLiteral("Primeiro"), nullptr, kAlturaBotoes);
    BtnAnterior = CriaBotao(PainelInferior, botoes, "BtnAnterior", QStringLiteral("Anterior"), nullptr, kAlturaBotoes);
    BtnProximo = CriaBotao(PainelInferior, botoes, "BtnProximo", QStringLiteral("Próximo"), nullptr, kAlturaBotoes);
    BtnUltimo = CriaBotao(PainelInferior, botoes, "BtnUltimo", QStringLiteral("Último"), nullptr, kAlturaBotoes);

    DSTabela = new TFonteDados(this);
    // FonteDoFormulario finds this data source by this object name.
    DSTabela->setObjectName(QStringLiteral("DSTabela"));
    connect(DSTabela, &TFonteDados::StateChange, this, [this] { DSTabelaStateChange(); });
    EnterTab = new TEnterTabC(this);
    EnterTab->SetEnterAsTab(true);
    // Must run once while the form is built, because DevolveFoco returns the focus to the field it
    // records.
    AcompanhaCampoEmFoco(this);
    PopupLayout = new QMenu(this);
    PopupLayout->setObjectName(QStringLiteral("PopupLayout"));
    new TPreviaTeclado(this, [this](QKeyEvent* e) { return FormKeyDown(e); });

    AoClicar(BtnConfirmar, this, [this] { BtnConfirmarClick(); });
    AoClicar(BtnCancelar, this, [this] { BtnCancelarClick(); });
    AoClicar(BtnSair, this, [this] { BtnSairClick(); });
    AoClicar(BtnSuporte, this, [this] { BtnSuporteClick(); });
    AoClicar(BtnPrimeiro, this, [this] { BtnPrimeiroClick(); });
    AoClicar(BtnAnterior, this, [this] { BtnAnteriorClick(); });
    AoClicar(BtnProximo, this, [this] { BtnProximoClick(); });
    AoClicar(BtnUltimo, this, [this] { BtnUltimoClick(); });
}

void TDialogoEdicao::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    // FormShow runs only on shows the program makes, so restoring a minimized window does not
    // reset the buttons or move the focus.
    if (!e->spontaneous()) FormShow();
}

void TDialogoEdicao::closeEvent(QCloseEvent* e) {
    // Closed by the window system (Alt+F4): the form stays.
    if (e->spontaneous()) {
        // Ignoring the event keeps the window open. The program's own close(), as in BtnSairClick,
        // is not spontaneous and reaches QDialog.
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

void TDialogoEdicao::keyPressEvent(QKeyEvent* e) {
    // Esc does not close an edit form.
    if (e->key() == Qt::Key_Escape) {
        // Not passing the key to QDialog skips its Esc handling, which would reject and close the
        // dialog.
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

void TFCadastroPadrao::FormShow() {
    GuardaErro(kModulo, QString(), QStringLiteral("FormShow"), [&] {
        // Run before the focus is set, so the buttons match the dataset's state as the derived
        // form left it before showing.
        DSTabelaStateChange();
        HabilitaHint(this);
        focaPrimeiro(this, PainelSuperior);
    });
}

bool TFCadastroPadrao::FormKeyDown(QKeyEvent* e) {
    bool usada = false;
    GuardaErro(kModulo, QString(), QStringLiteral("FormKeyDown"), [&] {
        // Checked before the Alt/Ctrl test, which would otherwise pass Alt+F4 on instead of using
        // it.
        if (ehAltF4(e)) {
            usada = true;
            return;
        }
        if (e->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) return;
        QPushButton* b = nullptr;
        if (e->key() == Qt::Key_F9) b = BtnConfirmar;
        else if (e->key() == Qt::Key_F10) b = BtnCancelar;
        else if (e->key() == Qt::Key_F7) b = BtnSuporte;
        // A hidden button leaves the key unused. For example, F10 while browsing passes on,
        // because Cancelar is hidden then, unlike the list forms, which swallow such a key.
        if (b && BotaoVisivel(b)) {
            b->click();
            usada = true;
        }
    });
    return usada;
}

void TFCadastroPadrao::DSTabelaStateChange() {
    GuardaErro(kModulo, QString(), QStringLiteral("DSTabelaStateChange"), [&] {
        // While the record is being edited or inserted, Confirmar is enabled and Cancelar replaces
        // Sair. While it is browsed, Confirmar is disabled and only Sair shows.
        const bool editando = DSTabela->Editando();
        BtnCancelar->setVisible(editando);
        BtnSair->setVisible(!editando);
        BtnConfirmar->setEnabled(editando);
        // During an insert the new record has no row in the calling list, so navigation is off.
        // Otherwise NavegacaoHabilitar decides, and it also switches navigation off when there is
        // no calling list.
        if (DSTabela->State() == TDataSetState::dsInsert) NavegacaoDesabilitar();
        else NavegacaoHabilitar();
    });
}

// Only commits the typed value; a derived override calls this and then saves.
void TFCadastroPadrao::BtnConfirmarClick() { LimpaControleAtivo(this); }
// A value being typed that does not fit its field must not stop the cancel.
void TFCadastroPadrao::BtnCancelarClick() { DescartaControleAtivo(this); }

void TFCadastroPadrao::BtnSairClick() {
    // If the typed value does not fit its field, LimpaControleAtivo raises the conversion error
    // and close() is not reached.
    LimpaControleAtivo(this);
    close();
}

void TFCadastroPadrao::BtnSuporteClick() {
    LimpaControleAtivo(this);
    ExecutaSuporte();
}

void TFCadastroPadrao::BtnPrimeiroClick() {
    LimpaControleAtivo(this);
    NavegacaoPrimeiro();
}
void TFCadastroPadrao::BtnAnteriorClick() {
    LimpaControleAtivo(this);
    NavegacaoAnterior();
}
void TFCadastroPadrao::BtnProximoClick() {
    LimpaControleAtivo(this);
    NavegacaoProximo();
}
void TFCadastroPadrao::BtnUltimoClick() {
    LimpaControleAtivo(this);
    NavegacaoUltimo();
}

void TFCadastroPadrao::navega(const QString& rotina, void (TConsulta::*mover)()) {
    GuardaErro(kModulo, QString(), rotina, [&] {
        // Moves only in browse state, and only while the calling list and its dataset exist.
        // ListaChamada is a QPointer and becomes null once that data source is destroyed.
        if (DSTabela->State() != TDataSetState::dsBrowse || !ListaChamada || !ListaChamada->DataSet()) return;
        (ListaChamada->DataSet()->*mover)();
        // After the list's cursor moves, PreencheParametro runs with DSTabela and the calling
        // list, and the buttons are reevaluated for the new row.
        PreencheParametro(DSTabela, ListaChamada);
        NavegacaoHabilitar();
    });
}

// Each passes its own routine name, so a logged error names the move that failed.
void TFCadastroPadrao::NavegacaoPrimeiro() { navega(QStringLiteral("NavegacaoPrimeiro"), &TConsulta::First); }
void TFCadastroPadrao::NavegacaoAnterior() { navega(QStringLiteral("NavegacaoAnterior"), &TConsulta::Prior); }
void TFCadastroPadrao::NavegacaoProximo() { navega(QStringLiteral("NavegacaoProximo"), &TConsulta::Next); }
void TFCadastroPadrao::NavegacaoUltimo() { navega(QStringLiteral("NavegacaoUltimo"), &TConsulta::Last); }

void TFCadastroPadrao::NavegacaoHabilitar() {
    GuardaErro(kModulo, QString(), QStringLiteral("NavegacaoHabilitar"), [&] {
        TConsulta* lista = ListaChamada ? ListaChamada->DataSet() : nullptr;
        if (!lista) {
            NavegacaoDesabilitar();
            return;
        }
        // The comparisons treat RecNo as 1-based. With 5 rows and RecNo 1, Primeiro and Anterior
        // are disabled while Próximo and Último stay enabled. With a single row, both tests are
        // true and all four are disabled.
        const bool primeiro = lista->RecNo() == 1;
        const bool ultimo = lista->RecNo() == lista->RecordCount();
        BtnPrimeiro->setEnabled(!primeiro);
        BtnAnterior->setEnabled(!primeiro);
        BtnUltimo->setEnabled(!ultimo);
        BtnProximo->setEnabled(!ultimo);
    });
}

void TFCadastroPadrao::NavegacaoDesabilitar() {
    GuardaErro(kModulo, QString(), QStringLiteral("NavegacaoDesabilitar"), [&] {
        for (QPushButton* b : {BtnPrimeiro, BtnAnterior, BtnProximo, BtnUltimo}) b->setEnabled(false);
    });
}

void TFCadastroPadrao::HabilitaBotoesNavegacao(bool mostra) {
    // Shows or hides the buttons; their enabled state is still set by NavegacaoHabilitar and
    // NavegacaoDesabilitar.
    for (QPushButton* b : {BtnPrimeiro, BtnAnterior, BtnProximo, BtnUltimo}) b->setVisible(mostra);
}

// ---------------------------------------------------------------------------
// TFCadastroBasicoPadrao
// ---------------------------------------------------------------------------

TFCadastroBasicoPadrao::TFCadastroBasicoPadrao(QWidget* parent)
    : TDialogoEdicao(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("FCadastroBasicoPadrao"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    PainelSuperior = new QWidget(this);
    PainelSuperior->setObjectName(QStringLiteral("PainelSuperior"));
    layout->addWidget(PainelSuperior, 1);
    PainelInferior = new QWidget(this);
    PainelInferior->setObjectName(QStringLiteral("PainelInferior"));
    layout->addWidget(PainelInferior);
    auto* botoes = new QHBoxLayout(PainelInferior);
    botoes->setContentsMargins(6, 4, 6, 6);
    BtnConfirmar = CriaBotao(PainelInferior, botoes, "BtnConfirmar", QStringLiteral("Confirmar"), "F9", kAlturaBotoes);
    BtnCancelar = CriaBotao(PainelInferior, botoes, "BtnCancelar", QStringLiteral("Cancelar"), "F10", kAlturaBotoes);
    BtnSuporte = CriaBotao(PainelInferior, botoes, "BtnSuporte", QStringLiteral("Suporte"), "F7", kAlturaBotoes);
    botoes->addStretch(1);
    // Nothing is connected to StateChange here, so Confirmar and Cancelar keep the state they are
    // built with, whatever the dataset does.
    DSTabela = new TFonteDados(this);
    DSTabela->setObjectName(QStringLiteral("DSTabela"));
    EnterTab = new TEnterTabC(this);
    EnterTab->SetEnterAsTab(true);
    AcompanhaCampoEmFoco(this);
    new TPreviaTeclado(this, [this](QKeyEvent* e) { return FormKeyDown(e); });
    AoClicar(BtnConfirmar, this, [this] { BtnConfirmarClick(); });
    AoClicar(BtnCancelar, this, [this] { BtnCancelarClick(); });
    AoClicar(BtnSuporte, this, [this] { BtnSuporteClick(); });
}


// Unlike the full form, this does not run under GuardaErro and does not touch the buttons.
void TFCadastroBasicoPadrao::FormShow() {
    HabilitaHint(this);
    focaPrimeiro(this, PainelSuperior);
}

bool TFCadastroBasicoPadrao::FormKeyDown(QKeyEvent* e) {
    if (ehAltF4(e)) return true;
    if (e->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) return false;
    QPushButton* b = nullptr;
    if (e->key() == Qt::Key_F9) b = BtnConfirmar;
    else if (e->key() == Qt::Key_F10) b = BtnCancelar;
    else if (e->key() == Qt::Key_F7) b = BtnSuporte;
    // The keys do not check BotaoVisivel, so F9, F10 and F7 click their buttons whenever the
    // Alt/Ctrl test lets them through.
    if (!b) return false;
    b->click();
    return true;
}

void TFCadastroBasicoPadrao::BtnConfirmarClick() { LimpaControleAtivo(this); }
// Drops a typed value its field cannot take, so that value cannot stop the cancel.
void TFCadastroBasicoPadrao::BtnCancelarClick() { DescartaControleAtivo(this); }

void TFCadastroBasicoPadrao::BtnSuporteClick() {
    LimpaControleAtivo(this);
    ExecutaSuporte();
}
