/*
 * Implements TBaseLista for its two Qt bases. MontaBarra creates the form's layout and the bar
 * with three buttons, and records the button height that BotaoDaBarra reuses. MontaLista closes
 * the bar, adds the grid panel and wires the clicks, the double-click and the key preview. A show
 * made by the program runs PreparaExibicao and then FormShow, which loads the saved grid settings
 * before IniciaLista reads the list. FormKeyDown turns function keys into button clicks through
 * BotaoDaTecla, so a derived form adds keys by overriding that one method.
 */
#include "formularios/baselista.h"

#include "formularios/formulariobase.h"
#include "formularios/funcoesformulariospadrao.h"
#include "plataforma/previateclado.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

template <class Base>
TBaseLista<Base>::TBaseLista(QWidget* parent, Qt::WindowFlags flags, const QString& classe)
    : Base(parent, flags), classe_(classe) {}

template <class Base>
void TBaseLista<Base>::MontaBarra(const QMargins& margens, int alturaBotoes) {
    // Stored before any button exists, because every BotaoDaBarra call, including the derived
    // form's later ones, reads it.
    alturaBotoes_ = alturaBotoes;
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(margens);
    // The panel and barra_ must exist before BotaoDaBarra runs. A derived button added before
    // MontaBarra would get null for both.
    PainelBotoes = new QWidget(this);
    PainelBotoes->setObjectName(QStringLiteral("PainelBotoes"));
    barra_ = new QHBoxLayout(PainelBotoes);
    barra_->setContentsMargins(0, 0, 0, 0);
    BtnNovo = BotaoDaBarra("BtnNovo", QStringLiteral("Novo"), "F1");
    BtnAlterar = BotaoDaBarra("BtnAlterar", QStringLiteral("Alterar"), "F2");
    BtnApagar = BotaoDaBarra("BtnApagar", QStringLiteral("Excluir"), "F3");
}

template <class Base>
QPushButton* TBaseLista<Base>::BotaoDaBarra(const char* nome, const QString& texto, const char* dica) {
    return CriaBotao(PainelBotoes, barra_, nome, texto, dica, alturaBotoes_);
}

template <class Base>
void TBaseLista<Base>::MontaLista() {
    // The stretch follows every button added so far and pushes them to the left. A button added
    // after MontaLista would land to the right of the stretch.
    barra_->addStretch(1);
    layout_->addWidget(PainelBotoes);
    PainelLista = new QWidget(this);
    PainelLista->setObjectName(QStringLiteral("PainelLista"));
    auto* lista = new QVBoxLayout(PainelLista);
    lista->setContentsMargins(0, 0, 0, 0);
    DGLista = new TDBGridC(PainelLista);
    DGLista->setObjectName(QStringLiteral("DGLista"));
    DGLista->_01OrdenaPorTitulo = true;
    lista->addWidget(DGLista);
    // Stretch factor 1 gives the grid panel the free height. The bar was added with 0, so it keeps
    // its own height.
    layout_->addWidget(PainelLista, 1);

    AoClicar(BtnNovo, this, [this] { BtnNovoClick(); });
    AoClicar(BtnAlterar, this, [this] { BtnAlterarClick(); });
    AoClicar(BtnApagar, this, [this] { BtnApagarClick(); });
    QObject::connect(DGLista, &QAbstractItemView::doubleClicked, this, [this] {
        EntregaComErroPadrao([this] {
            DGListaDblClick();
            return true;
        });
    });
    // FormKeyDown's result tells the preview whether the key was used.
    new TPreviaTeclado(this, [this](QKeyEvent* e) { return FormKeyDown(e); });
}

template <class Base>
void TBaseLista<Base>::showEvent(QShowEvent* e) {
    Base::showEvent(e);
    // Spontaneous shows come from the window system, such as a restore after minimizing. They do
    // not reload the settings or reread the list.
    if (e->spontaneous()) return;
    PreparaExibicao();
    FormShow();
}

template <class Base>
void TBaseLista<Base>::FormShow() {
    // Runs before IniciaLista, so a stored sort order is set on the grid's dataset before the list
    // is read. CodigoUltimaOrdenacao is overwritten only when a stored configuration exists.
    CarregaConfiguracaoFormulario(this, CodigoUltimaOrdenacao);
    HabilitaHint(this);
    IniciaLista();
}

template <class Base>
void TBaseLista<Base>::FormClose() {
    SalvaConfiguracaoFormulario(this, CodigoUltimaOrdenacao);
}

template <class Base>
bool TBaseLista<Base>::FormKeyDown(QKeyEvent* e) {
    bool usada = false;
    GuardaErro(classe_, QString(), QStringLiteral("FormKeyDown"), [&] {
        // Returns with usada still false, so Alt and Ctrl combinations go on to the focused
        // control or to the system.
        if (e->modifiers() & (Qt::AltModifier | Qt::ControlModifier)) return;
        if (e->key() == Qt::Key_F5) {
            IniciaLista();
            usada = true;
            return;
        }
        QPushButton* b = BotaoDaTecla(e->key());
        if (!b) return;
        // A form key is marked as used even when its button is hidden. For example, F3 with
        // BtnApagar hidden is swallowed and does nothing.
        usada = true;
        if (BotaoVisivel(b)) b->click();
    });
    return usada;
}

template <class Base>
QPushButton* TBaseLista<Base>::BotaoDaTecla(int tecla) const {
    switch (tecla) {
        case Qt::Key_F1: return BtnNovo;
        case Qt::Key_F2: return BtnAlterar;
        case Qt::Key_F3: return BtnApagar;
        default: return nullptr;
    }
}

template <class Base>
void TBaseLista<Base>::BtnNovoClick() {
    // The base handlers only write a value being typed into its field, so a derived override that
    // calls them first acts on the committed record.
    LimpaControleAtivo(this);
}

template <class Base>
void TBaseLista<Base>::BtnAlterarClick() {
    LimpaControleAtivo(this);
}

template <class Base>
void TBaseLista<Base>::BtnApagarClick() {
    LimpaControleAtivo(this);
}

template <class Base>
void TBaseLista<Base>::DGListaDblClick() {
    // Goes through the button, so an overridden BtnAlterarClick runs as well. Because click() does
    // nothing on a disabled button, a disabled Alterar also ignores the double-click.
    BtnAlterar->click();
}

template <class Base>
void TBaseLista<Base>::IniciaLista() {
    GuardaErro(classe_, QString(), QStringLiteral("IniciaLista"), [&] {
        // A grid with no dataset reads nothing. AbreLista is only ever given a non-null dataset.
        if (TConsulta* ds = DGLista->DataSet()) AbreLista(ds);
    });
}

// The template is defined in this file, so only these two bases can be used.
template class TBaseLista<QWidget>;
template class TBaseLista<QDialog>;
