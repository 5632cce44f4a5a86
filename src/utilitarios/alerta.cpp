/*
 * Shows the program's alert as a borderless dialog whose size follows its message. CriaAlerta
 * measures the text through AjustaTamanhoAlerta, which stores the measured rectangle that Dispoe
 * then centres above the button strip; it also picks the captions from legendasDo and shows either
 * the two buttons or the Esc hint. ExibeAlerta hands the request to the dialog interceptor when
 * one is present; otherwise it runs the alert modally and returns Resposta. Confirmar, Cancelar
 * and Esc all end in fecha, and showEvent clears Resposta first, so only a click on the confirm
 * button during that run returns true.
 */
#include "utilitarios/alerta.h"

#include "plataforma/formulariomodal.h"
#include "plataforma/interceptadordialogos.h"
#include "utilitarios/textos.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <memory>

TFAlerta* FAlerta = nullptr;

namespace {
constexpr int LarguraMinima = 406;
constexpr int AlturaMinima = 136;
constexpr int AlturaBotoes = 30;

// Used for sizing and centring; with no primary screen an 800 x 600 area is assumed.
QRect areaDaTela() {
    if (QScreen* tela = QGuiApplication::primaryScreen()) return tela->geometry();
    return QRect(0, 0, 800, 600);
}

struct Legendas {
    QString confirmar;
    QString cancelar;
};

// TASimNao and TANaoSim get the same captions, and only the starting focus tells them apart.
// TAPressioneESC gets empty captions because its buttons stay hidden.
Legendas legendasDo(TTipoAlerta tipo, const QString& confirmar, const QString& cancelar) {
    switch (tipo) {
        case TAConfirmaCancela: return {QStringLiteral("Confirmar"), QStringLiteral("Cancelar")};
        case TASimNao:
        case TANaoSim: return {QStringLiteral("Sim"), QStringLiteral("Não")};
        case TAPersonalizado: return {confirmar, cancelar};
        case TAPressioneESC: break;
    }
    return {};
}
}  // namespace

// Frameless, so the window has no title bar or close button, and closeEvent also refuses the
// window system's close request.
TFAlerta::TFAlerta(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("FAlerta"));
    setAutoFillBackground(true);
    QPalette fundo = palette();
    fundo.setColor(QPalette::Window, QColor(0x2B, 0x57, 0x9A));
    setPalette(fundo);

    Panel2 = new QFrame(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setAutoFillBackground(true);
    QPalette branco = Panel2->palette();
    branco.setColor(QPalette::Window, Qt::white);
    branco.setColor(QPalette::WindowText, Qt::black);
    Panel2->setPalette(branco);

    texto = new QLabel(Panel2);
    texto->setObjectName(QStringLiteral("texto"));
    texto->setAlignment(Qt::AlignCenter);
    texto->setWordWrap(true);
    texto->setTextFormat(Qt::PlainText);
    QFont fonte(QStringLiteral("MS Reference Sans Serif"));
    fonte.setPixelSize(16);
    fonte.setBold(true);
    texto->setFont(fonte);

    Label2 = new QLabel(Panel2);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);

    GridPanel1 = new QWidget(Panel2);
    GridPanel1->setObjectName(QStringLiteral("GridPanel1"));
    auto* grade = new QGridLayout(GridPanel1);
    grade->setContentsMargins(0, 0, 0, 0);
    BtnConfirmar = new QPushButton(GridPanel1);
    BtnConfirmar->setObjectName(QStringLiteral("BtnConfirmar"));
    BtnCancelar = new QPushButton(GridPanel1);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    grade->addWidget(BtnConfirmar, 0, 0);
    grade->addWidget(BtnCancelar, 0, 1);
    grade->setColumnStretch(0, 1);
    grade->setColumnStretch(1, 1);
    // The filter sends keys that reach a focused button through trataTecla before the button
    // handles them, so Esc, Ctrl+C and Alt+F4 act the same wherever the focus is.
    for (QPushButton* b : {BtnConfirmar, BtnCancelar}) {
        b->setAutoDefault(true);
        b->installEventFilter(this);
    }
    connect(BtnConfirmar, &QPushButton::clicked, this, [this] { fecha(true); });
    connect(BtnCancelar, &QPushButton::clicked, this, [this] { fecha(false); });

    // Start at the minimum size; CriaAlerta resizes later through AjustaTamanhoAlerta.
    resize(LarguraMinima, AlturaMinima);
    Dispoe();
}

// Called on every resize and after AjustaTamanhoAlerta. The buttons sit 8 px from the bottom and
// sides, and the hint sits 28 px from the bottom.
void TFAlerta::Dispoe() {
    const int w = width();
    const int h = height();
    Panel2->setGeometry(0, 0, w, h);
    GridPanel1->setGeometry(8, h - AlturaBotoes - 8, w - 16, AlturaBotoes);
    Label2->setGeometry(0, h - 28, w, 20);
    // The measured rectangle, centred in the space above the buttons.
    const QSize medida = RetanguloTexto.isValid() ? RetanguloTexto.size() : QSize(w - 16, h - 50);
    const int x = qMax(0, (w - medida.width()) / 2);
    const int y = qMax(0, (h - 46 - medida.height()) / 2);
    texto->setGeometry(x, y, medida.width(), medida.height());
}

void TFAlerta::resizeEvent(QResizeEvent* e) {
    QDialog::resizeEvent(e);
    Dispoe();
}

void TFAlerta::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    raise();
    activateWindow();
    // Cleared on each show, so an earlier run's answer never carries over.
    Resposta = false;
    // The check skips TAPressioneESC, whose buttons are hidden. TANaoSim puts the focus on the
    // cancel button ("Não"), so a bare Enter answers no.
    if (!BtnConfirmar->isHidden()) {
        if (TipoAlerta == TANaoSim)
            BtnCancelar->setFocus(Qt::OtherFocusReason);
        else
            BtnConfirmar->setFocus(Qt::OtherFocusReason);
    }
    Tecla = QStringLiteral("esc");
    Label2->setText(QStringLiteral("Pressione ESC Para Continuar."));
}

// Resposta is what ExibeAlerta returns. done ends exec with the matching dialog code.
void TFAlerta::fecha(bool resposta) {
    Resposta = resposta;
    done(resposta ? QDialog::Accepted : QDialog::Rejected);
}

void TFAlerta::closeEvent(QCloseEvent* e) {
    // The window system's close request (Alt+F4 and the like) is refused: the
    // alert closes only by its buttons or Esc.
    if (e->spontaneous()) {
        e->ignore();
        return;
    }
    QDialog::closeEvent(e);
}

// Returns true when the key was handled. Ctrl+C copies the message as plain text, Alt+F4 is
// swallowed, and Esc closes with a negative answer whatever the kind of alert.
bool TFAlerta::trataTecla(QKeyEvent* e) {
    if (e->matches(QKeySequence::Copy) ||
        (e->key() == Qt::Key_C && (e->modifiers() & Qt::ControlModifier))) {
        QGuiApplication::clipboard()->setText(texto->text());
        return true;
    }
    if (e->key() == Qt::Key_F4 && (e->modifiers() & Qt::AltModifier)) return true;
    if (e->key() == Qt::Key_Escape) {
        fecha(false);
        return true;
    }
    return false;
}

bool TFAlerta::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress && trataTecla(static_cast<QKeyEvent*>(e))) return true;
    return QDialog::eventFilter(o, e);
}

void TFAlerta::keyPressEvent(QKeyEvent* e) {
    if (trataTecla(e)) return;
    QDialog::keyPressEvent(e);
}

// The text is trimmed with AparaTexto only for measuring; the label still shows the original
// message. Example: on a 1920 x 1080 screen the wrap width is 960. A 900 x 200 text gives 916 x
// 250, placed at (960-458, 540-125) = (502, 415). A 300 x 40 text stays at the 406 x 136 minimum.
void AjustaTamanhoAlerta(TFAlerta* form, const QString& mensagem) {
    const QString limpa = AparaTexto(mensagem);
    const QRect tela = areaDaTela();
    // The form takes the label's font, so the measured metrics match what the label draws.
    form->setFont(form->texto->font());
    const QFontMetrics medidas(form->texto->font());
    int flags = Qt::TextWordWrap | Qt::TextExpandTabs;
    if (form->layoutDirection() == Qt::RightToLeft) flags |= Qt::AlignRight;
    const QRect r = medidas.boundingRect(QRect(0, 0, tela.width() / 2, 0), flags, limpa);
    const QRect medido(0, 0, r.width(), r.height());
    const int largura = qMax(medido.width() + 16, LarguraMinima);
    const int altura = qMax(medido.height() + 50, AlturaMinima);
    form->RetanguloTexto = medido;
    form->resize(largura, altura);
    form->move(tela.width() / 2 - largura / 2, tela.height() / 2 - altura / 2);
    form->Dispoe();
}

TFAlerta* CriaAlerta(const QString& mensagem, TTipoAlerta tipo, const QString& confirmar, const QString& cancelar) {
    auto* form = new TFAlerta();
    AjustaTamanhoAlerta(form, mensagem);
    // Hidden first; the branch below shows it again only for the kinds that have buttons.
    form->GridPanel1->setVisible(false);
    if (tipo == TAPressioneESC) {
        form->BtnConfirmar->setVisible(false);
        form->BtnCancelar->setVisible(false);
        form->Label2->setVisible(true);
    } else {
        const Legendas l = legendasDo(tipo, confirmar, cancelar);
        form->GridPanel1->setVisible(true);
        form->BtnConfirmar->setVisible(true);
        form->BtnCancelar->setVisible(true);
        form->Label2->setVisible(false);
        form->BtnConfirmar->setText(l.confirmar);
        form->BtnCancelar->setText(l.cancelar);
    }
    form->texto->setText(mensagem);
    form->TipoAlerta = tipo;
    return form;
}

bool ExibeAlerta(const QString& mensagem, TTipoAlerta tipo, const QString& confirmar, const QString& cancelar) {
    // With an interceptor present, no window is built. The request carries the origin, text, kind
    // and, except for TAPressioneESC, the two captions, and its answer is returned as is.
    if (HaInterceptadorDialogos()) {
        PedidoDialogo p;
        p.origem = QStringLiteral("ExibeAlerta");
        p.texto = mensagem;
        p.tipo = static_cast<int>(tipo);
        if (tipo != TAPressioneESC) {
            const Legendas l = legendasDo(tipo, confirmar, cancelar);
            p.botoes = QStringList{l.confirmar, l.cancelar};
        }
        return InterceptaDialogo(p).confirmou;
    }
    // FormularioModal takes ownership of the alert built by CriaAlerta and is given FAlerta along
    // with it.
    FormularioModal<TFAlerta> form(FAlerta, std::unique_ptr<TFAlerta>(CriaAlerta(mensagem, tipo, confirmar, cancelar)));
    // Alerts have their own seam (above), not the modal forms' one.
    form->exec();
    return form->Resposta;
}
