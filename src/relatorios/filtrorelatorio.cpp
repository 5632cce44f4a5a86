/*
 * Builds the filter prompt: for each filter, a plain-text label and a TEditFiltroC stacked in a
 * scroll area, then three buttons with F9, F10 and F7 shortcuts. All sizes are computed by hand
 * from the font and the number of filters. Confirmar checks every answer with VerificaResposta and
 * only then sets Confirmou and accepts. PerguntaFiltros runs the dialog modally and returns the
 * answers in filter order only when they were confirmed.
 */
#include "relatorios/filtrorelatorio.h"

#include "plataforma/formulariomodal.h"
#include "relatorios/editfiltroc.h"
#include "utilitarios/funcoesuteis.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <algorithm>

namespace {
constexpr int AlturaPainelInferior = 56;
}

TFFiltroRelatorio::TFFiltroRelatorio(const std::vector<TFiltroDefinicao>& filtros, QWidget* parent)
    : QDialog(parent), filtros_(filtros) {
    setObjectName(QStringLiteral("FFiltroRelatorio"));
    setWindowTitle(QStringLiteral("Filtro Relatório"));
    setWindowFlags(Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Each filter's label reads whole: as high as the font's line (at least
    // the 16 units before its input) and, for a caption longer than the
    // 220 units of the design, as wide as it, the prompt widening with it.
    const QFontMetrics fm(font());
    const auto textoRotulo = [](const TFiltroDefinicao& f) {
        return f.caption + QStringLiteral(" (") + f.filtro + QLatin1Char(')');
    };
    int larguraCampo = 220;
    for (const TFiltroDefinicao& f : filtros_)
        larguraCampo = std::max(larguraCampo, fm.horizontalAdvance(textoRotulo(f)) + 4);
    const int alturaRotulo = std::max(16, fm.height());
    int largura = larguraCampo + 10;
    int altura = 440;

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    auto* conteudo = new QWidget;
    // Each filter takes the label height plus 24 (a 21-high input and a gap). With a 16-high font,
    // 3 filters bring y to 124, and after the 85 added below the window is 209 high.
    int y = 4;
    for (size_t i = 0; i < filtros_.size(); ++i) {
        const TFiltroDefinicao& f = filtros_[i];
        auto* rotulo = new QLabel(textoRotulo(f), conteudo);
        rotulo->setTextFormat(Qt::PlainText);
        rotulo->setGeometry(4, y, larguraCampo, alturaRotulo);
        y += alturaRotulo;
        auto* edit = new TEditFiltroC(conteudo);
        edit->setObjectName(QStringLiteral("EditFiltro%1").arg(i + 1));
        edit->setGeometry(4, y, larguraCampo, 21);
        edit->SetCampo(f.campo);
        edit->SetFiltro(f.filtro);
        edit->SetTipoValor(TipoValorDe(f.tipocampo));
        edit->setText(f.valorpadrao);
        // An empty default puts the cursor at the start, so a date mask is typed from its first
        // position.
        if (f.valorpadrao.isEmpty()) edit->setCursorPosition(0);
        // Edits keeps the order of filtros_, and Confirmar pairs them by index.
        Edits.push_back(edit);
        y += 24;
    }
    conteudo->setMinimumSize(larguraCampo + 6, y);
    ScrollBox1->setWidget(conteudo);
    y += 85;
    // From 650 upward, the height stays at 440 and the content scrolls.
    if (y < 650) altura = y;
    else largura += 25;  // room for the scroll bar
    // The sizes are those of the whole window; the client area is that less
    // a small frame.
    resize(largura, altura);
    ScrollBox1->setGeometry(0, 0, largura, altura - AlturaPainelInferior);

    BtnConfirmar = new QPushButton(QStringLiteral("Confirmar"), this);
    BtnConfirmar->setObjectName(QStringLiteral("BtnConfirmar"));
    BtnConfirmar->setToolTip(QStringLiteral("F9"));
    BtnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    BtnCancelar->setToolTip(QStringLiteral("F10"));
    BtnSuporte = new QPushButton(QStringLiteral("Suporte"), this);
    BtnSuporte->setObjectName(QStringLiteral("BtnSuporte"));
    BtnSuporte->setToolTip(QStringLiteral("F7"));
    // Three equal buttons with 4-unit gaps; a window 230 wide gives each button (230-16)/3 = 71.
    const int larguraBotao = (largura - 16) / 3;
    const int topoBotoes = altura - AlturaPainelInferior + 12;
    BtnConfirmar->setGeometry(4, topoBotoes, larguraBotao, 32);
    BtnCancelar->setGeometry(8 + larguraBotao, topoBotoes, larguraBotao, 32);
    BtnSuporte->setGeometry(12 + 2 * larguraBotao, topoBotoes, larguraBotao, 32);
    connect(BtnConfirmar, &QPushButton::clicked, this, &TFFiltroRelatorio::Confirmar);
    connect(BtnCancelar, &QPushButton::clicked, this, &TFFiltroRelatorio::Cancelar);
    connect(BtnSuporte, &QPushButton::clicked, this, [this] {
        if (QWidget* w = focusWidget()) w->clearFocus();
        ExecutaSuporte();
    });
    connect(new QShortcut(QKeySequence(Qt::Key_F9), this), &QShortcut::activated, this, &TFFiltroRelatorio::Confirmar);
    connect(new QShortcut(QKeySequence(Qt::Key_F10), this), &QShortcut::activated, this, &TFFiltroRelatorio::Cancelar);
    // F7 clicks the button, so the shortcut runs the same handler as a mouse click.
    connect(new QShortcut(QKeySequence(Qt::Key_F7), this), &QShortcut::activated, BtnSuporte, &QPushButton::click);

    // Centers the window on the primary screen's free area; without a screen, the position is left
    // to the window system.
    if (const QScreen* tela = QGuiApplication::primaryScreen()) {
        const QRect area = tela->availableGeometry();
        move(area.center() - QPoint(largura / 2, altura / 2));
    }
}

QStringList TFFiltroRelatorio::Respostas() const {
    QStringList r;
    for (const TEditFiltroC* e : Edits) r << e->text();
    return r;
}

void TFFiltroRelatorio::showEvent(QShowEvent* e) {
    // Reset on every showing, so a reused dialog cannot carry over an earlier confirmation.
    Confirmou = false;
    QDialog::showEvent(e);
    if (!Edits.empty()) Edits.front()->setFocus();
}

void TFFiltroRelatorio::Confirmar() {
    if (QWidget* w = focusWidget()) w->clearFocus();
    // Stops at the first malformed answer, shows the message, and selects that input for retyping;
    // the dialog stays open.
    for (size_t i = 0; i < Edits.size(); ++i) {
        try {
            VerificaResposta(filtros_[i], Edits[i]->text());
        } catch (const EFiltroRelatorio& erro) {
            ExibeAlerta(erro.Message(), TAPressioneESC);
            Edits[i]->setFocus();
            Edits[i]->selectAll();
            return;
        }
    }
    Confirmou = true;
    accept();
}

void TFFiltroRelatorio::Cancelar() {
    if (QWidget* w = focusWidget()) w->clearFocus();
    Confirmou = false;
    reject();
}

std::optional<QStringList> PerguntaFiltros(const std::vector<TFiltroDefinicao>& filtros) {
    TFFiltroRelatorio form(filtros);
    ExecutaModal(&form);
    // Cancelling or closing the window leaves Confirmou false, so no answers are returned.
    if (!form.Confirmou) return std::nullopt;
    return form.Respostas();
}
