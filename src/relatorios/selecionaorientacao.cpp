/*
 * Builds the orientation prompt: two large tool buttons with drawn paper icons, each of which
 * records its orientation and accepts the dialog, with F9 and F10 clicking them. showEvent resets
 * the choice to portrait each time the dialog is shown, and SelecionaOrientacao runs it modally
 * and returns the choice that stands when it closes.
 */
#include "relatorios/selecionaorientacao.h"

#include "plataforma/formulariomodal.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPixmap>
#include <QShortcut>
#include <QToolButton>

namespace {

// A sheet of paper with a few lines of text, upright or lying.
QIcon folha(bool deitada) {
    // The sheet is 46 by 64, swapped for landscape, centred in a 72-pixel square: upright it
    // starts at x 13, y 4.
    const QSize tamanho = deitada ? QSize(64, 46) : QSize(46, 64);
    QPixmap p(72, 72);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    const QRect r(QPoint((72 - tamanho.width()) / 2, (72 - tamanho.height()) / 2), tamanho);
    g.setPen(QPen(QColor(60, 60, 60), 2));
    g.setBrush(Qt::white);
    g.drawRect(r);
    g.setPen(QPen(QColor(150, 150, 150), 2));
    // Lines start 10 pixels below the top, one every 8 pixels, stopping before 6 above the bottom,
    // inset 7 pixels on each side; upright that gives six lines (y 14 to 54).
    for (int y = r.top() + 10; y < r.bottom() - 6; y += 8) g.drawLine(r.left() + 7, y, r.right() - 7, y);
    return QIcon(p);
}

QToolButton* botao(const QString& texto, const QString& dica, bool deitada, QWidget* pai) {
    auto* b = new QToolButton(pai);
    b->setText(texto);
    b->setToolTip(dica);
    b->setIcon(folha(deitada));
    b->setIconSize(QSize(72, 72));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    QFont f = b->font();
    f.setBold(true);
    b->setFont(f);
    // Leaves room for the 72-pixel icon with the bold caption under it.
    b->setMinimumSize(120, 110);
    return b;
}

}  // namespace

TFSelecionaOrientacao::TFSelecionaOrientacao(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FSelecionaOrientacao"));
    setWindowTitle(QStringLiteral("Orientação de Impressão"));
    BtnRetrato = botao(QStringLiteral("Retrato"), QStringLiteral("F9"), false, this);
    BtnRetrato->setObjectName(QStringLiteral("BtnRetrato"));
    BtnPaisagem = botao(QStringLiteral("Paisagem"), QStringLiteral("F10"), true, this);
    BtnPaisagem->setObjectName(QStringLiteral("BtnPaisagem"));
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(BtnRetrato);
    layout->addWidget(BtnPaisagem);
    connect(BtnRetrato, &QToolButton::clicked, this, [this] {
        orientacao = 0;
        accept();
    });
    connect(BtnPaisagem, &QToolButton::clicked, this, [this] {
        orientacao = 1;
        accept();
    });
    // The keys click the buttons, so they take the same path as the mouse, accept included.
    connect(new QShortcut(QKeySequence(Qt::Key_F9), this), &QShortcut::activated, BtnRetrato, &QToolButton::click);
    connect(new QShortcut(QKeySequence(Qt::Key_F10), this), &QShortcut::activated, BtnPaisagem, &QToolButton::click);
}

void TFSelecionaOrientacao::showEvent(QShowEvent* e) {
    // Reset on each show, so a dialog shown again starts from portrait and a close without a
    // button returns 0.
    orientacao = 0;
    QDialog::showEvent(e);
}

int SelecionaOrientacao() {
    TFSelecionaOrientacao form;
    ExecutaModal(&form);
    // Only the buttons change the value, so a rejected dialog returns 0.
    return form.orientacao;
}
