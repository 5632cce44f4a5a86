/*
 * Builds the progress window in code: a white panel with the waiting text and a reload icon, above
 * a row holding the progress bar and a hidden cancel button. The window is centred on the primary
 * screen's available area. The status label is a child of the bar rather than part of a layout, so
 * it overlays the bar and has to be sized by hand. encaixaStatus does this at construction, on
 * show and on resize, and showEvent also counts how often the window is shown.
 */
#include "atualizacao/statusatualizacao.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

TFStatusAtualizacao::TFStatusAtualizacao(QWidget* pai) : QWidget(pai, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName("FStatusAtualizacao");
    resize(593, 226);
    auto* painel = new QWidget(this);
    painel->setObjectName("Panel1");
    painel->setAutoFillBackground(true);
    QPalette pal = painel->palette();
    pal.setColor(QPalette::Window, Qt::white);
    painel->setPalette(pal);

    LbAguarde = new QLabel(QStringLiteral("Aguarde Realizando Atualização do Sistema."), painel);
    LbAguarde->setAlignment(Qt::AlignCenter);
    LbAguarde->setWordWrap(true);
    QFont f = LbAguarde->font();
    f.setPointSize(16);
    f.setBold(true);
    LbAguarde->setFont(f);
    auto* figura = new QLabel(painel);
    figura->setPixmap(style()->standardIcon(QStyle::SP_BrowserReload).pixmap(96, 96));
    auto* linha = new QHBoxLayout(painel);
    linha->addWidget(LbAguarde, 1);
    linha->addWidget(figura);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName("ProgressBar1");
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setMinimumHeight(24);
    BtCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    BtCancelar->setObjectName("BtCancelar");
    BtCancelar->hide();
    auto* barra = new QHBoxLayout;
    barra->setContentsMargins(0, 0, 0, 0);
    barra->addWidget(ProgressBar1, 1);
    barra->addWidget(BtCancelar);
    auto* coluna = new QVBoxLayout(this);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->addWidget(painel, 1);
    coluna->addLayout(barra);

    // The status label lives inside the bar and fills it.
    LbStatus = new QLabel(ProgressBar1);
    LbStatus->setObjectName("LbStatus");
    LbStatus->setAlignment(Qt::AlignCenter);
    LbStatus->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The bar's geometry is not final until the layouts run, which is why showEvent and
    // resizeEvent fit the label again.
    encaixaStatus();

    if (QScreen* tela = QGuiApplication::primaryScreen()) {
        const QRect r = tela->availableGeometry();
        // Centres using the window's current 593x226 rect, before it has been shown.
        move(r.center() - rect().center());
    }
    QCoreApplication::processEvents();
}

void TFStatusAtualizacao::encaixaStatus() { LbStatus->setGeometry(ProgressBar1->rect()); }

void TFStatusAtualizacao::showEvent(QShowEvent* e) {
    // Counted on every show event, including when a hidden window is shown again.
    ++vezesExibida_;
    QWidget::showEvent(e);
    encaixaStatus();
}

void TFStatusAtualizacao::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    encaixaStatus();
}
