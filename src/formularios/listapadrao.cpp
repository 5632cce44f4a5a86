/*
 * Builds a module's main list window: the base bar with extra F4 to F9 buttons, the grid, a footer
 * with navigation and the saved-order chooser, a four-panel status bar and the grid's popup.
 * AbreLista passes the module's parameters to the list query, opens or refreshes it, reloads the
 * saved orders and fills the status bar. The order chooser, the grid's after-sort hook and the
 * order editor all end in PreencheStatusBar. The record count follows the dataset's own signals.
 * Closing runs FormClose once, through done.
 */
#include "formularios/listapadrao.h"

#include "dados/dbDMConexao.h"
#include "formularios/entradasformularios.h"
#include "formularios/formulariobase.h"
#include "formularios/funcoesformulariospadrao.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {
// Passed to the base list and used as the module name for GuardaErro in PreencheStatusBar.
const QString kModulo = QStringLiteral("TFListaPadrao");
// Height shared by the bar buttons and the footer buttons.
constexpr int kAlturaBotoes = 36;
}  // namespace

TFListaPadrao::TFListaPadrao(QWidget* parent)
    : TBaseLista<QDialog>(parent, Qt::Window | Qt::FramelessWindowHint, kModulo) {
    setObjectName(QStringLiteral("FListaPadrao"));
    resize(1000, 600);
    MontaBarra(QMargins(4, 4, 4, 0), kAlturaBotoes);
    BtnPesquisa = BotaoDaBarra("BtnPesquisa", QStringLiteral("Pesquisar"), "F4");
    BtnHistorico = BotaoDaBarra("BtnHistorico", QStringLiteral("Histórico"), "F6");
    BtnRelatorio = BotaoDaBarra("BtnRelatorio", QStringLiteral("Relatório"), "F7");
    BtnSuporte = BotaoDaBarra("BtnSuporte", QStringLiteral("Suporte"), "F8");
    // Contato has no key, so BotaoDaTecla has no case for it.
    BtnContato = BotaoDaBarra("BtnContato", QStringLiteral("Contato"), nullptr);
    BtnSair = BotaoDaBarra("BtnSair", QStringLiteral("Sair"), "F9");
    MontaLista();
    QBoxLayout* layout = LayoutFormulario();

    // The footer and the status bar are added to the form's layout after MontaLista has run.
    PainelRodape = new QWidget(this);
    PainelRodape->setObjectName(QStringLiteral("PainelRodape"));
    auto* rodape = new QHBoxLayout(PainelRodape);
    rodape->setContentsMargins(0, 4, 0, 4);
    BtnPrimeiro = CriaBotao(PainelRodape, rodape, "BtnPrimeiro", QStringLiteral("Primeiro"), nullptr, kAlturaBotoes);
    BtnAnterior = CriaBotao(PainelRodape, rodape, "BtnAnterior", QStringLiteral("Anterior"), nullptr, kAlturaBotoes);
    BtnProximo = CriaBotao(PainelRodape, rodape, "BtnProximo", QStringLiteral("Próximo"), nullptr, kAlturaBotoes);
    BtnUltimo = CriaBotao(PainelRodape, rodape, "BtnUltimo", QStringLiteral("Último"), nullptr, kAlturaBotoes);
    rodape->addStretch(1);
    GrupoOrdenacao = new QGroupBox(QStringLiteral(" Ordenação Personalizada "), PainelRodape);
    GrupoOrdenacao->setObjectName(QStringLiteral("GrupoOrdenacao"));
    auto* grupo = new QHBoxLayout(GrupoOrdenacao);
    dblOrdenacao = new TDBLookupComboBoxC(GrupoOrdenacao);
    dblOrdenacao->setObjectName(QStringLiteral("dblOrdenacao"));
    dblOrdenacao->setMinimumWidth(260);
    grupo->addWidget(dblOrdenacao);
    rodape->addWidget(GrupoOrdenacao);
    layout->addWidget(PainelRodape);

    StatusBar = new QWidget(this);
    StatusBar->setObjectName(QStringLiteral("StatusBar"));
    auto* status = new QHBoxLayout(StatusBar);
    status->setContentsMargins(2, 2, 2, 2);
    // Panel 0 takes the caption, 1 the record count and 2 the current order's name (see
    // PreencheStatusBar); panel 3 is right aligned.
    const int larguras[4] = {300, 200, 200, 50};
    for (int i = 0; i < 4; ++i) {
        PainelStatus[i] = new QLabel(StatusBar);
        PainelStatus[i]->setObjectName(QStringLiteral("PainelStatus%1").arg(i));
        PainelStatus[i]->setFrameShape(QFrame::StyledPanel);
        PainelStatus[i]->setFixedWidth(larguras[i]);
        status->addWidget(PainelStatus[i]);
    }
    PainelStatus[3]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    status->addStretch(1);
    layout->addWidget(StatusBar);

    // DGLista exists only after MontaLista, so the popup and the order hooks are wired after it.
    PopupLayout = CriaMenuGrade(this, DGLista, QStringLiteral("PopupLayout"));
    EditarLayoutdaGrida1 = AcaoDoMenu(PopupLayout, QStringLiteral("EditarLayoutdaGrida1"), QStringLiteral("Coluna"),
                                      this, [this] { EditarLayoutdaGrida1Click(); });
    Ordenao1 = AcaoDoMenu(PopupLayout, QStringLiteral("Ordenao1"), QStringLiteral("Ordenação"), this,
                          [this] { Ordenao1Click(); });

    // Returns the query behind the chooser; dblOrdenacao_OnChange runs when the choice changes.
    QListaOrdenacao = LigaEscolhaOrdenacao(this, dblOrdenacao, DSListaOrdenacao, [this] { dblOrdenacao_OnChange(); });
    // After any sort the grid makes itself, the hook resets CodigoUltimaOrdenacao to 0. The status
    // bar then names the sorted column instead of a saved order.
    DGLista->_09DBLookupOrdenacao = dblOrdenacao;
    DGLista->_04DepoisdeOrdenarLista = [this](int) { DGLista_04DepoisdeOrdenarLista(); };

    AoClicar(BtnPesquisa, this, [this] { BtnPesquisaClick(); });
    AoClicar(BtnHistorico, this, [this] { BtnHistoricoClick(); });
    AoClicar(BtnRelatorio, this, [this] { BtnRelatorioClick(); });
    AoClicar(BtnSuporte, this, [this] { BtnSuporteClick(); });
    AoClicar(BtnContato, this, [this] { BtnContatoClick(); });
    AoClicar(BtnSair, this, [this] { BtnSairClick(); });
    AoClicar(BtnPrimeiro, this, [this] { BtnPrimeiroClick(); });
    AoClicar(BtnAnterior, this, [this] { BtnAnteriorClick(); });
    AoClicar(BtnProximo, this, [this] { BtnProximoClick(); });
    AoClicar(BtnUltimo, this, [this] { BtnUltimoClick(); });
}

void TFListaPadrao::PreparaExibicao() {
    // Centres the window on its screen's available area; with no screen the position is left
    // unchanged.
    if (QScreen* tela = screen()) move(tela->availableGeometry().center() - rect().center());
    // Features built outside the framework are offered when present.
    const TEntradasFormularios& entradas = EntradasFormularios();
    // Each entry is enabled only when its entry point is set, matching the checks in the click
    // handlers.
    BtnRelatorio->setEnabled(static_cast<bool>(entradas.ChamaListaRelatorio));
    BtnContato->setEnabled(static_cast<bool>(entradas.ChamaSugestao));
    Ordenao1->setEnabled(static_cast<bool>(entradas.ChamaListaOrdenacao));
    // Re-arms the once-only FormClose in done for each showing.
    fechado_ = false;
}

// close, accept and reject all end in done. fechado_ makes FormClose run only once until
// PreparaExibicao runs again.
void TFListaPadrao::done(int r) {
    if (!fechado_) {
        fechado_ = true;
        FormClose();
    }
    QDialog::done(r);
}

void TFListaPadrao::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// Maps the extra function keys to their buttons; any other key falls back to the base list's
// mapping.
QPushButton* TFListaPadrao::BotaoDaTecla(int tecla) const {
    switch (tecla) {
        case Qt::Key_F4: return BtnPesquisa;
        case Qt::Key_F6: return BtnHistorico;
        case Qt::Key_F7: return BtnRelatorio;
        case Qt::Key_F8: return BtnSuporte;
        case Qt::Key_F9: return BtnSair;
        default: return TBaseLista::BotaoDaTecla(tecla);
    }
}

// The base handlers only call LimpaControleAtivo; a derived list calls them first and then runs
// its module routine.
void TFListaPadrao::BtnPesquisaClick() { LimpaControleAtivo(this); }
void TFListaPadrao::BtnHistoricoClick() { LimpaControleAtivo(this); }

// Shared by the four navigation buttons: Próximo passes &TConsulta::Next, which is called on the
// grid's dataset. With no dataset bound, nothing moves.
void TFListaPadrao::moveLista(void (TConsulta::*mover)()) {
    LimpaControleAtivo(this);
    if (TConsulta* ds = DataSetLista()) (ds->*mover)();
}

void TFListaPadrao::BtnPrimeiroClick() { moveLista(&TConsulta::First); }
void TFListaPadrao::BtnAnteriorClick() { moveLista(&TConsulta::Prior); }
void TFListaPadrao::BtnProximoClick() { moveLista(&TConsulta::Next); }
void TFListaPadrao::BtnUltimoClick() { moveLista(&TConsulta::Last); }

// With no entry point nothing happens, and PreparaExibicao has disabled the button in that case.
void TFListaPadrao::BtnRelatorioClick() {
    if (const auto& f = EntradasFormularios().ChamaListaRelatorio) f(Modulo, DGLista);
}

void TFListaPadrao::BtnSuporteClick() {
    LimpaControleAtivo(this);
    ExecutaSuporte();
}

void TFListaPadrao::BtnContatoClick() {
    if (const auto& f = EntradasFormularios().ChamaSugestao) f();
}

void TFListaPadrao::BtnSairClick() {
    LimpaControleAtivo(this);
    close();
}

// A sort made in the grid means no saved order is in use any more, so the status bar falls back to
// the sorted column.
void TFListaPadrao::DGLista_04DepoisdeOrdenarLista() {
    CodigoUltimaOrdenacao = 0;
    PreencheStatusBar();
}

// Applies a chosen saved order, but only for a positive key while the order query is open. The
// order's posicionainiciolista value, with null read as false, goes to AplicaOrdenacao as its
// first argument.
void TFListaPadrao::dblOrdenacao_OnChange() {
    const Variant chave = dblOrdenacao->KeyValue();
    if (chave.VazioOuNulo() || chave.ParaInt32() <= 0 || !QListaOrdenacao->Active()) return;
    const Variant inicio =
        QListaOrdenacao->Lookup(QStringLiteral("codordenacao"), {chave}, QStringLiteral("posicionainiciolista"));
    AplicaOrdenacao(!inicio.VazioOuNulo() && inicio.ParaBooleano(), dblOrdenacao, DGLista, CodigoUltimaOrdenacao);
    PreencheStatusBar();
}

void TFListaPadrao::EditarLayoutdaGrida1Click() { EditaLayoutGrid(DGLista); }

// The orders are read again after the editor returns, so the chooser shows added, changed or
// deleted orders. This also happens when no editor is available.
void TFListaPadrao::Ordenao1Click() {
    if (const auto& f = EntradasFormularios().ChamaListaOrdenacao) f(Modulo, DGLista);
    CarregaOrdenacoes(Modulo, QListaOrdenacao, dblOrdenacao, CodigoUltimaOrdenacao, DGLista);
    PreencheStatusBar();
}

// Parameters with an empty name or value, or naming no parameter of the query, are skipped; for
// example {modulo, X} sets :modulo to X.
void TFListaPadrao::AbreLista(TConsulta* ds) {
    for (const TParametroC& p : Parametros) {
        if (p.Campo.isEmpty() || p.valor.isEmpty()) continue;
        if (TParametro* param = ds->FindParam(p.Campo)) param->SetAsString(p.valor);
    }
    // A list that is already open, as on F5, is refreshed instead of opened again.
    if (ds->Active()) ds->Refresh();
    else ds->Open();
    // Connected before the counts are shown, so later inserts, deletes and refreshes keep the
    // Registros panel current.
    acompanhaContagem(ds);
    CarregaOrdenacoes(Modulo, QListaOrdenacao, dblOrdenacao, CodigoUltimaOrdenacao, DGLista);
    PreencheStatusBar();
}

// Runs under GuardaErro with the module's name. Panel 2 is written only when something is found:
// the name of the saved order in use, or else the single index field's label. With no fields, or
// several, the panel keeps its previous text.
void TFListaPadrao::PreencheStatusBar() {
    GuardaErro(kModulo, QString(), QStringLiteral("PreencheStatusBar"), [&] {
        TConsulta* ds = DataSetLista();
        PainelStatus[0]->setText(windowTitle());
        mostraContagem();
        if (!ds) return;
        if (CodigoUltimaOrdenacao > 0) {
            // A saved order in use: its name, as the chooser shows it.
            const Variant nome = QListaOrdenacao->Active()
                                     ? QListaOrdenacao->Lookup(QStringLiteral("codordenacao"),
                                                               {Variant(qint32(CodigoUltimaOrdenacao))},
                                                               QStringLiteral("nomeordenacao"))
                                     : Variant();
            if (!nome.VazioOuNulo()) PainelStatus[2]->setText(QStringLiteral("Ordenação :  ") + nome.ParaTexto());
            return;
        }
        // A saved order's text (" campo ,...") may stay behind after that order
        // was deleted: an order of several fields names no one column.
        const QList<TCampoOrdem> campos = ds->CamposIndice();
        if (campos.size() != 1) return;
        PainelStatus[2]->setText(QStringLiteral("Ordenação :  ") + ds->FieldByName(campos[0].nome).DisplayLabel());
    });
}

// Also runs with no dataset bound, and then shows Registros : 0.
void TFListaPadrao::mostraContagem() {
    TConsulta* ds = DataSetLista();
    PainelStatus[1]->setText(QStringLiteral("Registros : ") + QString::number(ds ? ds->RecordCount() : 0));
}

void TFListaPadrao::acompanhaContagem(TConsulta* ds) {
    // For the same dataset the connections stay as they are, so repeated AbreLista calls do not
    // connect twice.
    if (ds == contado_) return;
    // The previous dataset's connections are dropped first, so only the current dataset drives the
    // count.
    for (const QMetaObject::Connection& c : ligacoesContagem_) disconnect(c);
    ligacoesContagem_.clear();
    contado_ = ds;
    if (!ds) return;
    auto mostra = [this] { mostraContagem(); };
    // Each of the four signals rewrites the panel with the dataset's current RecordCount.
    ligacoesContagem_ << connect(ds, &TConsulta::DadosAtualizados, this, mostra)
                      << connect(ds, &TConsulta::LinhaExibidaInserida, this, mostra)
                      << connect(ds, &TConsulta::LinhaExibidaRemovida, this, mostra)
                      << connect(ds, &TConsulta::Fechado, this, mostra);
}
