#include "UPrincipal.h"

#include "ThreadCatraca.h"
#include "catraca/errossocket.h"
#include "catraca/requisicao.h"
#include "dados/UDM1.h"
#include "dados/dbDMConexao.h"
#include "modulos/cidade/cFuncoesModuloCidade.h"
#include "modulos/emitente/uEmitente.h"
#include "plataforma/erropadrao.h"
#include "plataforma/excecao.h"
#include "plataforma/padroes.h"
#include "utilitarios/configuracaocatraca.h"
#include "utilitarios/funcoesuteis.h"
#include "utilitarios/textos.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>

TFPrincipal* FPrincipal = nullptr;

void TFPrincipal::Cidade1Click() { cFuncoesModuloCidade::ChamaLista(); }

void TFPrincipal::Emitente1Click() { ChamaEmitente(); }

int VersaoPrograma() { return PAVIK_VERSAO_PRINCIPAL; }

TFPrincipal::TFPrincipal(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("FPrincipal"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);

    auto* central = new QWidget(this);
    setCentralWidget(central);

    gpDadosCatraca = new QGroupBox(QStringLiteral(" Endereço Catraca "), central);
    Label1 = new QLabel(QStringLiteral("Endereço de IP"), gpDadosCatraca);
    DBEdit1 = new QLineEdit(gpDadosCatraca);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->setEnabled(false);
    Label2 = new QLabel(QStringLiteral("Porta"), gpDadosCatraca);
    DBEdit2 = new QLineEdit(gpDadosCatraca);
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    DBEdit2->setEnabled(false);
    btnConectar = new QPushButton(QStringLiteral("Conectar"), gpDadosCatraca);
    btnConectar->setObjectName(QStringLiteral("btnConectar"));
    btnLiberarPassagem = new QPushButton(QStringLiteral("Liberar Passagem"), gpDadosCatraca);
    btnLiberarPassagem->setObjectName(QStringLiteral("btnLiberarPassagem"));
    btnLiberarPassagem->setEnabled(false);
    auto* grade = new QGridLayout(gpDadosCatraca);
    grade->addWidget(Label1, 0, 0);
    grade->addWidget(Label2, 0, 1);
    grade->addWidget(DBEdit1, 1, 0);
    grade->addWidget(DBEdit2, 1, 1);
    grade->addWidget(btnConectar, 2, 0);
    grade->addWidget(btnLiberarPassagem, 2, 1);

    GroupBox1 = new QGroupBox(QStringLiteral(" Status "), central);
    mStatus = new QPlainTextEdit(GroupBox1);
    mStatus->setObjectName(QStringLiteral("mStatus"));
    mStatus->setReadOnly(true);
    // Only the newest lines are kept (this also turns undo off), so a
    // program that runs for months does not grow with every card.
    mStatus->setMaximumBlockCount(LinhasStatusMaximo());
    lbStatus = new QLabel(GroupBox1);
    lbStatus->setObjectName(QStringLiteral("lbStatus"));
    auto* caixaStatus = new QVBoxLayout(GroupBox1);
    caixaStatus->addWidget(mStatus);
    caixaStatus->addWidget(lbStatus);

    auto* tudo = new QVBoxLayout(central);
    tudo->addWidget(gpDadosCatraca);
    tudo->addWidget(GroupBox1, 1);

    auto* configuracoes = menuBar()->addMenu(QStringLiteral("Configurações"));
    auto* gerais = configuracoes->addMenu(QStringLiteral("Gerais"));
    Cidade1 = gerais->addAction(QStringLiteral("Cidade"));
    connect(Cidade1, &QAction::triggered, this, &TFPrincipal::Cidade1Click);
    Emitente1 = gerais->addAction(QStringLiteral("Emitente"));
    connect(Emitente1, &QAction::triggered, this, [this] {
        EntregaComErroPadrao([this] {
            Emitente1Click();
            return true;
        });
    });
    Sair1 = menuBar()->addAction(QStringLiteral("Sair"));
    connect(Sair1, &QAction::triggered, this, &TFPrincipal::Sair1Click);

    tmConectar = new QTimer(this);
    tmConectar->setInterval(3000);
    connect(tmConectar, &QTimer::timeout, this, &TFPrincipal::tmConectarTimer);

    RxTrayIcon1 = new QSystemTrayIcon(this);
    RxTrayIcon1->setIcon(style()->standardIcon(QStyle::SP_ComputerIcon));
    RxTrayIcon1->setToolTip(QApplication::applicationName());
    if (QSystemTrayIcon::isSystemTrayAvailable()) RxTrayIcon1->show();
    connect(RxTrayIcon1, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason r) {
        if (r == QSystemTrayIcon::DoubleClick) RxTrayIcon1DblClick();
    });

    connect(btnConectar, &QPushButton::clicked, this, &TFPrincipal::btnConectarClick);
    connect(btnLiberarPassagem, &QPushButton::clicked, this, &TFPrincipal::btnLiberarPassagemClick);

    resize(448, 410);
    FormCreate();
}

TFPrincipal::~TFPrincipal() {
    if (FPrincipal == this) FPrincipal = nullptr;
    // The link thread ends (closing the link and its own database session)
    // before anything it was given goes away.
    paraLink();
}

void TFPrincipal::paraLink() {
    if (!FLink) return;
    FLink->disconnect(this);
    FLink->Para();
    // One still running (stuck connecting to a stalled server) is left to
    // the process's end: destroying a running thread would abort.
    if (FLink->Encerrada()) delete FLink;
    FLink = nullptr;
}

bool TFPrincipal::LinkAtivo() const { return FLink && FLink->Ativo(); }

bool TFPrincipal::LinkConectado() const { return FLink && FLink->Conectado(); }

QString TFPrincipal::HostLink() const { return FLink ? FLink->Host() : QString(); }

void TFPrincipal::FormCreate() {
    paraLink();
    FLink = new TThreadCatraca(PrazoDecisaoConfigurado(), mStatus->maximumBlockCount());
    // Told once for the lines that wait until they are taken.
    FLink->AoStatusPendente(
        this, [this] { QTimer::singleShot(IntervaloStatusMs, this, &TFPrincipal::escreveStatusPendente); });
    connect(FLink, &TThreadCatraca::EstadoAlterado, this, &TFPrincipal::estadoLinkAlterado);
    // A refused or lost link is shown by the default error display.
    FLink->AoErro(this, [](const QString& m) { MostraErroPadrao(m); });
    FLink->Inicia();
    lbStatus->setText(QStringLiteral("Nenhuma conexão ativa."));
    tmConectar->start();
}

void TFPrincipal::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (!e->spontaneous()) FormShow();
}

void TFPrincipal::FormShow() {
    Versao = VersaoPrograma();
    setWindowTitle(QApplication::applicationName() + QStringLiteral(" - Versão: ") + QString::number(Versao));
    LiberaMemoria();
    if (FLink) FLink->RetiraStatus();
    mStatus->clear();
    lbStatus->clear();
    // The buttons and the label follow the link: after a restore from the
    // tray a link that is still up keeps "Desconectar" and the manual
    // release.
    mostraEstado();
    if (LinkAtivo()) mostraRotulo(false);
    DM1->QConfiguracao2->Close();
    DM1->QConfiguracao2->Open();
    mostraEndereco();
}

void TFPrincipal::mostraEndereco() {
    TConsulta* q = DM1->QConfiguracao2;
    const bool temLinha = q->Active() && !q->IsEmpty();
    DBEdit1->setText(temLinha ? DM1->QConfiguracao2torvex_ip->AsString() : QString());
    DBEdit2->setText(temLinha ? DM1->QConfiguracao2torvex_porta->AsString() : QString());
}

void TFPrincipal::tmConectarTimer() {
    tmConectar->stop();
    btnConectar->click();
}

void TFPrincipal::btnConectarClick() { Conectar(); }

void TFPrincipal::Conectar() {
    if (!FLink) return;  // closing: the link has ended
    TConsulta* q = DM1->QConfiguracao2;
    const bool temLinha = q->Active() && !q->IsEmpty();
    const QString ip = temLinha ? DM1->QConfiguracao2torvex_ip->AsString() : QString();
    const int porta = temLinha && !DM1->QConfiguracao2torvex_porta->IsNull() ? DM1->QConfiguracao2torvex_porta->AsInteger() : 0;
    const QString host = AparaTexto(ip);
    if (host.isEmpty() || porta == 0) {
        ExibeAlerta(QStringLiteral("Informe O Endereco de IP e a Porta de comunicação da Catraca"), TAPressioneESC);
        return;
    }
    if (!fncIsIP(ip)) {
        ExibeAlerta(QStringLiteral("IP inválido."), TAPressioneESC);
        return;
    }
    if (!LinkAtivo()) {
        // The link thread opens its own session with the application
        // connection's settings.
        FLink->Conectar(host, porta, DMConexao ? TConfigConexaoLink::De(*DM1->GetConn()) : TConfigConexaoLink{});
        mostraRotulo(false);
    } else {
        FLink->Desconectar();
        lbStatus->setText(QStringLiteral("Desconectado de ") + FLink->Host());
    }
    mostraEstado();
}

void TFPrincipal::btnLiberarPassagemClick() {
    if (LinkConectado()) EnviarAcessoLiberado();
}

void TFPrincipal::Sair1Click() { close(); }

void TFPrincipal::closeEvent(QCloseEvent* e) {
    if (!ExibeAlerta(QStringLiteral("Você deseja fechar o Programa?"), TASimNao)) {
        e->ignore();
        return;
    }
    e->accept();
    // The link goes first, within about its deadline, whatever the
    // controller or the database is doing.
    paraLink();
}

void TFPrincipal::EncerraPorSinal() { paraLink(); }

void TFPrincipal::estadoLinkAlterado(bool estavaConectado) {
    if (!FLink) return;
    mostraEstado();
    mostraRotulo(estavaConectado);
}

void TFPrincipal::mostraRotulo(bool estavaConectado) {
    if (FLink->Conectado())
        lbStatus->setText(catraca::PrefixoConectado + FLink->Host());
    else if (FLink->Ativo())
        lbStatus->setText(catraca::PrefixoConectando + FLink->Host() + QStringLiteral("…"));
    else
        lbStatus->setText(estavaConectado ? QStringLiteral("Conexão perdida com ") + FLink->Host()
                                          : QStringLiteral("Não foi possível conectar à ") + FLink->Host());
}

void TFPrincipal::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange && isMinimized()) AppEvents1Minimize();
}

void TFPrincipal::AppEvents1Minimize() {
    // Only hide behind the tray icon where there is a tray to come back from.
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return;
    QTimer::singleShot(0, this, [this] {
        hide();
        setWindowState(windowState() | Qt::WindowMinimized);
    });
}

void TFPrincipal::RxTrayIcon1DblClick() {
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

void TFPrincipal::escreveStatusPendente() {
    // Lines reach the log in batches a tenth of a second apart: drawing
    // them one by one would cost the window the log's layout for each.
    if (!FLink) return;
    const QStringList linhas = FLink->RetiraStatus();
    if (linhas.isEmpty()) return;
    mStatus->appendPlainText(linhas.join(QLatin1Char('\n')));
}

void TFPrincipal::mostraEstado() {
    // "Desconectar" while connecting too, so the operator can stop the
    // attempts; the manual release only while an answer can reach the
    // controller.
    btnConectar->setText(LinkAtivo() ? QStringLiteral("Desconectar") : QStringLiteral("Conectar"));
    btnLiberarPassagem->setEnabled(LinkConectado());
}

void TFPrincipal::EnviarAcessoLiberado() {
    if (FLink) FLink->Liberar();
}
