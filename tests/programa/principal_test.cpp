// The main window in the test process: address check, connect/disconnect
// states and the link against a real loopback server.
#include "UPrincipal.h"
#include "ThreadCatraca.h"
#include "catraca/quadro.h"
#include "catraca/errossocket.h"
#include "catraca/requisicao.h"
#include "apoio/bancoteste.h"
#include "espera.h"
#include "dados/UDM1.h"
#include "dados/dbDMConexao.h"
#include "gravadordialogos.h"
#include "plataforma/conexao.h"
#include "plataforma/excecao.h"
#include "plataforma/padroes.h"
#include "utilitarios/configuracaocatraca.h"
#include "utilitarios/funcoesuteis.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSystemTrayIcon>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Reads from the socket, without running this thread's event loop, until
// `bytes` holds `quantos` bytes or the time is up.
void LeSemLacoDeEventos(QTcpSocket& par, QByteArray& bytes, qsizetype quantos, const QDeadlineTimer& limite) {
    while (bytes.size() < quantos && !limite.hasExpired())
        if (par.waitForReadyRead(100)) bytes += par.readAll();
}

class JanelaPrincipal : public ::testing::Test {
protected:
    void SetUp() override {
        banco = std::make_unique<BancoTestePg>("principal", "base_migrada.sql");
        QFile f(PastaFonte() + "/db/demo_catraca.sql");
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        banco->executa(QString::fromUtf8(f.readAll()).replace(":porta_catraca", "0"));
        DM1 = new TDM1;
        DMConexao = new TDMConexao;
        Conecta(*DMConexao->DBPostgres, *banco);
    }
    void TearDown() override {
        delete janela;
        delete DMConexao;
        delete DM1;
    }
    void Endereco(const QString& ip, int porta) {
        banco->executa(QStringLiteral("UPDATE configuracao2 SET torvex_ip = '%1', torvex_porta = %2;").arg(ip).arg(porta));
        janela->FormShow();
    }
    void CriaJanela() {
        janela = new TFPrincipal;
        janela->tmConectar->stop();
        janela->FormShow();
    }
    // The window connected to the server on loopback: the server's end of
    // the link once the window has been told it is up (null if it never is).
    QTcpSocket* ConectaA(QTcpServer& servidor) {
        Endereco("127.0.0.1", servidor.serverPort());
        janela->Conectar();
        if (!servidor.waitForNewConnection(5000)) return nullptr;
        QTcpSocket* par = servidor.nextPendingConnection();
        return Espera([&] { return janela->LinkConectado(); }) ? par : nullptr;
    }
    std::unique_ptr<BancoTestePg> banco;
    TFPrincipal* janela = nullptr;
};

TEST_F(JanelaPrincipal, ValidacaoDoEndereco) {
    GravadorDialogos dialogos;
    CriaJanela();
    EXPECT_EQ(janela->windowTitle(), QApplication::applicationName() + " - Versão: 10");
    struct Caso {
        QString ip;
        int porta;
        QString alerta;
    } casos[] = {
        {"", 3000, "Informe O Endereco de IP e a Porta de comunicação da Catraca"},
        {"   ", 3000, "Informe O Endereco de IP e a Porta de comunicação da Catraca"},
        {"127.0.0.1", 0, "Informe O Endereco de IP e a Porta de comunicação da Catraca"},
        {"192.168.0.300", 3000, "IP inválido."},
    };
    for (const auto& c : casos) {
        dialogos.limpa();
        Endereco(c.ip, c.porta);
        janela->Conectar();
        EXPECT_EQ(dialogos.textos(), QStringList{c.alerta}) << c.ip.toStdString();
        EXPECT_FALSE(janela->Conectado());
        EXPECT_EQ(janela->btnConectar->text(), "Conectar");
    }
}

TEST_F(JanelaPrincipal, ConectaDesconectaERestauraComOEstadoReal) {
    GravadorDialogos dialogos;
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
    CriaJanela();
    Endereco(" 127.0.0.1 ", servidor.serverPort());
    EXPECT_FALSE(janela->btnLiberarPassagem->isEnabled());

    // Connecting: "Desconectar" stops the attempt; no manual release until
    // an answer can reach the controller.
    janela->Conectar();
    EXPECT_TRUE(janela->Conectado());
    EXPECT_EQ(janela->btnConectar->text(), "Desconectar");
    EXPECT_FALSE(janela->btnLiberarPassagem->isEnabled());
    EXPECT_EQ(janela->lbStatus->text(), "Conectando à 127.0.0.1…");
    EXPECT_EQ(janela->HostLink(), "127.0.0.1");
    ASSERT_TRUE(servidor.waitForNewConnection(5000));
    QTcpSocket* par = servidor.nextPendingConnection();
    EXPECT_TRUE(Espera([&] { return janela->lbStatus->text() == "Conectado à 127.0.0.1"; }));
    EXPECT_TRUE(janela->btnLiberarPassagem->isEnabled());

    // Manual release: one released frame.
    janela->btnLiberarPassagem->click();
    ASSERT_TRUE(Espera([&] { return par->bytesAvailable() >= 36; }));
    const QByteArray quadro = par->readAll();
    EXPECT_EQ(quadro.size(), 36);
    EXPECT_EQ(quadro.left(3), QByteArray("\x02\x1f\x00", 3));
    EXPECT_EQ(quadro.right(2), QByteArray("\x6f\x03", 2));

    // Two requests in one write: only the newest is still awaited by the
    // controller, and only it is answered; both texts are in the status log
    // in order, each followed by its empty line, the older one marked as
    // left unanswered.
    janela->mStatus->clear();
    banco->executa("INSERT INTO mesa (nome, status) VALUES ('11', 'LIVRE'), ('12', 'OCUPADA');");
    par->write(stringToBytes("01+REON+00+0]11]") + stringToBytes("01+REON+00+0]12]"));
    ASSERT_TRUE(Espera([&] { return par->bytesAvailable() >= 35; }));
    Espera([] { return false; }, 300);
    EXPECT_EQ(par->readAll(), stringToBytes(catraca::TextoAcessoNegado));
    ASSERT_TRUE(Espera([&] { return janela->mStatus->toPlainText().count('\n') >= 4; }));
    EXPECT_EQ(janela->mStatus->toPlainText(),
              "01+REON+00+0]11]\n\n" + catraca::MsgCartaoSuperado + "\n01+REON+00+0]12]\n");

    // Hidden and shown again (restore from the tray): the link is still up,
    // so the window keeps showing it; the status log starts empty.
    janela->hide();
    janela->show();
    EXPECT_TRUE(janela->mStatus->toPlainText().isEmpty());
    EXPECT_TRUE(janela->Conectado());
    EXPECT_EQ(janela->btnConectar->text(), "Desconectar");
    EXPECT_TRUE(janela->btnLiberarPassagem->isEnabled());

    janela->Conectar();
    EXPECT_FALSE(janela->Conectado());
    EXPECT_EQ(janela->btnConectar->text(), "Conectar");
    EXPECT_FALSE(janela->btnLiberarPassagem->isEnabled());
    EXPECT_EQ(janela->lbStatus->text(), "Desconectado de 127.0.0.1");
    EXPECT_TRUE(dialogos.pedidos().isEmpty()) << dialogos.textos().join("|").toStdString();
}

TEST_F(JanelaPrincipal, FecharPerguntaENaoMantemAJanela) {
    GravadorDialogos dialogos;
    CriaJanela();
    janela->show();
    dialogos.responde(false);
    janela->close();
    EXPECT_TRUE(janela->isVisible());
    EXPECT_EQ(dialogos.textos(), QStringList{"Você deseja fechar o Programa?"});
    EXPECT_EQ(dialogos.pedidos()[0].tipo, 1);
    dialogos.responde(true);
    janela->close();
    EXPECT_FALSE(janela->isVisible());
}

// Restored from the tray by a double click only; a single click, the
// context click and the middle click leave it hidden.
TEST_F(JanelaPrincipal, BandejaRestauraSoComCliqueDuplo) {
    CriaJanela();
    janela->show();
    janela->hide();
    for (auto motivo : {QSystemTrayIcon::Trigger, QSystemTrayIcon::Context, QSystemTrayIcon::MiddleClick}) {
        emit janela->RxTrayIcon1->activated(motivo);
        QCoreApplication::processEvents();
        EXPECT_FALSE(janela->isVisible()) << int(motivo);
    }
    emit janela->RxTrayIcon1->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_TRUE(janela->isVisible());
    EXPECT_FALSE(janela->isMinimized());
}

// The status log keeps only its newest lines ([catraca] linhasstatus,
// 10,000 by default), so it does not grow with every card.
TEST_F(JanelaPrincipal, StatusGuardaSoAsLinhasMaisNovas) {
    QTemporaryDir pasta;
    struct Caso {
        const char* valor;  // nullptr: no arquivo.ini
        int linhas;
    } casos[] = {{nullptr, 10000}, {"6", 6}, {" 250 ", 250}, {"abc", 10000}, {"0", 10000}, {"-3", 10000}};
    DefinePastaPrograma(pasta.path());
    for (const Caso& c : casos) {
        QFile::remove(pasta.path() + "/arquivo.ini");
        if (c.valor) {
            QFile f(pasta.path() + "/arquivo.ini");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("[catraca]\nlinhasstatus=") + c.valor + "\n");
        }
        EXPECT_EQ(LinhasStatusMaximo(), c.linhas) << (c.valor ? c.valor : "sem arquivo");
    }

    // With 6 lines, five cards leave the last three with their empty lines.
    {
        QFile f(pasta.path() + "/arquivo.ini");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[catraca]\nlinhasstatus=6\n");
    }
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
    CriaJanela();
    DefinePastaPrograma(QString());
    EXPECT_EQ(janela->mStatus->maximumBlockCount(), 6);
    QTcpSocket* par = ConectaA(servidor);
    ASSERT_TRUE(par);
    // One card at a time, each answered (of cards read together only the
    // newest would be).
    for (int i = 1; i <= 5; ++i) {
        par->write(stringToBytes(QStringLiteral("01+REON+00+0]%1]").arg(i)));
        ASSERT_TRUE(Espera([&] { return par->bytesAvailable() >= i * 35; }));
    }
    ASSERT_TRUE(Espera([&] { return janela->mStatus->toPlainText().contains("]5]"); }));
    EXPECT_EQ(janela->mStatus->toPlainText(), "01+REON+00+0]3]\n\n01+REON+00+0]4]\n\n01+REON+00+0]5]\n");
    EXPECT_EQ(janela->mStatus->blockCount(), 6);
}

// The window's thread does not run while the card comes and is answered:
// the link, the decision and its own database session are on the link's
// thread. The status log shows the card once the window runs again.
TEST_F(JanelaPrincipal, CartaoERespondidoComAJanelaParada) {
    GravadorDialogos dialogos;
    banco->executa("INSERT INTO mesa (nome, status) VALUES ('21', 'LIVRE'), ('22', 'OCUPADA');");
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
    CriaJanela();
    QTcpSocket* par = ConectaA(servidor);
    ASSERT_TRUE(par);
    janela->mStatus->clear();

    // From here on this thread (the window's) runs no event until both
    // answers are in.
    par->write(stringToBytes("01+REON+00+0]21]"));
    ASSERT_TRUE(par->waitForBytesWritten(5000));
    QByteArray respostas;
    QDeadlineTimer limite(10000);
    LeSemLacoDeEventos(*par, respostas, 36, limite);
    par->write(stringToBytes("01+REON+00+0]22]"));
    ASSERT_TRUE(par->waitForBytesWritten(5000));
    LeSemLacoDeEventos(*par, respostas, 36 + 35, limite);
    EXPECT_EQ(respostas, stringToBytes("01+REON+00+6]5]Acesso liberado]") + stringToBytes("01+REON+00+30]5]Acesso Negado]"));

    ASSERT_TRUE(Espera([&] { return janela->mStatus->toPlainText().contains("]22]"); }));
    EXPECT_EQ(janela->mStatus->toPlainText(), "01+REON+00+0]21]\n\n01+REON+00+0]22]\n");
    EXPECT_TRUE(dialogos.pedidos().isEmpty()) << dialogos.textos().join("|").toStdString();
}

// The link thread's database session is its own: the application's
// connection is not used for the cards.
TEST_F(JanelaPrincipal, LinkDecideNaSuaPropriaSessao) {
    banco->executa("INSERT INTO mesa (nome, status) VALUES ('31', 'LIVRE');");
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
    CriaJanela();
    QTcpSocket* par = ConectaA(servidor);
    ASSERT_TRUE(par);
    par->write(stringToBytes("01+REON+00+0]31]"));
    ASSERT_TRUE(Espera([&] { return par->bytesAvailable() >= 36; }));
    EXPECT_EQ(par->readAll(), stringToBytes("01+REON+00+6]5]Acesso liberado]"));
    // Two sessions of the program on the database: the window's and the link's.
    EXPECT_EQ(banco->consulta(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = '%1' AND "
                                             "application_name = '%2' AND pid <> pg_backend_pid()")
                                  .arg(banco->nome(), QString::fromLatin1(NomeAplicacaoConexao))),
              "2");
    // Closing the window ends the link thread and its session.
    delete janela;
    janela = nullptr;
    EXPECT_TRUE(Espera([&] {
        return banco->consulta(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = '%1' AND "
                                              "application_name = '%2' AND pid <> pg_backend_pid()")
                                   .arg(banco->nome(), QString::fromLatin1(NomeAplicacaoConexao))) == "1";
    }));
}

}  // namespace

namespace {

// A refused or lost link shows the window disconnected: "Conectar", no manual
// release, the label says what happened; one click connects again.
TEST_F(JanelaPrincipal, LinkPerdidoOuRecusadoMostraDesconectadoEUmCliqueReconecta) {
    GravadorDialogos dialogos;
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
    CriaJanela();
    janela->show();
    QTcpSocket* par = ConectaA(servidor);
    ASSERT_TRUE(par);
    ASSERT_TRUE(Espera([&] { return janela->lbStatus->text() == "Conectado à 127.0.0.1"; }));

    // The controller closes the connection.
    par->close();
    ASSERT_TRUE(Espera([&] { return janela->btnConectar->text() == "Conectar"; }));
    EXPECT_FALSE(janela->Conectado());
    EXPECT_FALSE(janela->btnLiberarPassagem->isEnabled());
    EXPECT_EQ(janela->lbStatus->text(), "Conexão perdida com 127.0.0.1");
    ASSERT_TRUE(Espera([&] { return !dialogos.pedidos().isEmpty(); }));
    EXPECT_EQ(dialogos.pedidos().size(), 1);
    EXPECT_EQ(dialogos.pedidos()[0].origem, QStringLiteral("ErroPadrao"));

    // One click: connected again.
    QTest::mouseClick(janela->btnConectar, Qt::LeftButton);
    ASSERT_TRUE(servidor.waitForNewConnection(5000));
    par = servidor.nextPendingConnection();
    ASSERT_TRUE(Espera([&] { return janela->lbStatus->text() == "Conectado à 127.0.0.1"; }));
    EXPECT_EQ(janela->btnConectar->text(), "Desconectar");
    EXPECT_TRUE(janela->btnLiberarPassagem->isEnabled());
    QTest::mouseClick(janela->btnLiberarPassagem, Qt::LeftButton);
    ASSERT_TRUE(Espera([&] { return par->bytesAvailable() >= 36; }));
    EXPECT_EQ(par->readAll(), stringToBytes("01+REON+00+6]5]Acesso liberado]"));

    // Disconnected by hand, then a connection the controller refuses.
    QTest::mouseClick(janela->btnConectar, Qt::LeftButton);
    EXPECT_EQ(janela->lbStatus->text(), "Desconectado de 127.0.0.1");
    const quint16 porta = servidor.serverPort();
    servidor.close();
    dialogos.limpa();
    Endereco("127.0.0.1", porta);
    QTest::mouseClick(janela->btnConectar, Qt::LeftButton);
    ASSERT_TRUE(Espera([&] { return janela->btnConectar->text() == "Conectar"; }));
    EXPECT_FALSE(janela->btnLiberarPassagem->isEnabled());
    EXPECT_EQ(janela->lbStatus->text(), "Não foi possível conectar à 127.0.0.1");
    ASSERT_TRUE(Espera([&] { return !dialogos.pedidos().isEmpty(); }));
    EXPECT_EQ(dialogos.pedidos()[0].origem, QStringLiteral("ErroPadrao"));
}

// News of an older request never overrides the latest one: Conectar,
// Desconectar and Conectar again while the window is busy, the first
// connection completing before the window hears of it, and the last still
// waiting for its server. The window ends in the state of the last request.
TEST_F(JanelaPrincipal, NoticiasDeUmPedidoAntigoSaoDescartadas) {
    banco->executa("INSERT INTO mesa (nome, status) VALUES ('41', 'LIVRE');");
    QTcpServer primeiro;
    ASSERT_TRUE(primeiro.listen(QHostAddress::LocalHost));
    // A server whose queue of connections is full: a connection to it stays
    // pending (its handshake is never answered).
    const int cheio = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(cheio, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(cheio, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco), 0);
    ASSERT_EQ(::listen(cheio, 0), 0);
    socklen_t tamanho = sizeof endereco;
    ::getsockname(cheio, reinterpret_cast<sockaddr*>(&endereco), &tamanho);
    std::vector<int> enchimento;
    for (int i = 0; i < 4; ++i) {
        const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        ::connect(c, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco);
        enchimento.push_back(c);
    }
    QThread::msleep(100);
    const quint16 portaCheia = ntohs(endereco.sin_port);

    CriaJanela();
    QStringList labels;
    // What the label shows after each change the window is told of.
    QObject::connect(&janela->ThreadLink(), &TThreadCatraca::EstadoAlterado,
                     [&] { labels << janela->lbStatus->text(); });
    Endereco("127.0.0.1", primeiro.serverPort());
    // From here until the end of the requests the window's thread runs no
    // event: it hears nothing of the link.
    janela->Conectar();
    ASSERT_TRUE(primeiro.waitForNewConnection(5000));
    QTcpSocket* par = primeiro.nextPendingConnection();
    // A card answered: the link has connected (and told the mailbox so).
    par->write(stringToBytes("01+REON+00+0]41]"));
    ASSERT_TRUE(par->waitForBytesWritten(5000));
    QByteArray resposta;
    LeSemLacoDeEventos(*par, resposta, 36, QDeadlineTimer(10000));
    ASSERT_EQ(resposta.size(), 36);
    janela->Conectar();  // disconnects
    ASSERT_TRUE(par->state() == QAbstractSocket::UnconnectedState || par->waitForDisconnected(5000));
    Endereco("127.0.0.1", portaCheia);
    janela->Conectar();

    // The window hears everything now.
    QTest::qWait(500);
    EXPECT_FALSE(labels.contains("Conectado à 127.0.0.1")) << labels.join(" | ").toStdString();
    EXPECT_TRUE(janela->Conectado());
    EXPECT_EQ(janela->btnConectar->text(), "Desconectar");
    EXPECT_TRUE(janela->LinkAtivo());
    EXPECT_FALSE(janela->LinkConectado());
    EXPECT_EQ(janela->lbStatus->text(), "Conectando à 127.0.0.1…");
    EXPECT_FALSE(janela->btnLiberarPassagem->isEnabled());
    janela->Conectar();
    for (int c : enchimento) ::close(c);
    ::close(cheio);
}

// The window frozen while 20,000 frames arrive: what waits for it stays
// within the status log's size, in lines and in characters; once it runs it
// shows the newest lines.
TEST_F(JanelaPrincipal, StatusEsperandoAJanelaParadaFicaLimitado) {
    banco->executa("INSERT INTO mesa (nome, status) VALUES ('51', 'LIVRE');");
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
    CriaJanela();
    QTcpSocket* par = ConectaA(servidor);
    ASSERT_TRUE(par);
    const int linhas = janela->mStatus->maximumBlockCount();
    ASSERT_EQ(linhas, 10000);
    const QString longo(1000, QLatin1Char('L'));
    QByteArray quadros;
    for (int i = 0; i < 20000; ++i) quadros += stringToBytes(longo);
    quadros += stringToBytes("01+REON+00+0]51]");
    par->write(quadros);
    // No event of the window's thread runs until the card's answer shows
    // that every frame before it has been taken.
    qsizetype maxLinhas = 0, maxCaracteres = 0;
    QByteArray resposta;
    QDeadlineTimer limite(60000);
    while (resposta.size() < 36 && !limite.hasExpired()) {
        par->waitForBytesWritten(10);
        if (par->waitForReadyRead(10)) resposta += par->readAll();
        const auto [l, c] = janela->ThreadLink().TamanhoStatusPendente();
        maxLinhas = std::max(maxLinhas, l);
        maxCaracteres = std::max(maxCaracteres, c);
    }
    ASSERT_EQ(resposta, stringToBytes("01+REON+00+6]5]Acesso liberado]"));
    const auto [l, c] = janela->ThreadLink().TamanhoStatusPendente();
    EXPECT_EQ(l, linhas);
    EXPECT_LE(std::max(maxLinhas, l), linhas);
    EXPECT_LE(std::max(maxCaracteres, c), TCaixaLink::MaxCaracteresStatus);
    // Each long text waits cut, with its length.
    EXPECT_LE(c, linhas / 2 * (MaxTextoStatus + 20));

    ASSERT_TRUE(Espera([&] { return janela->mStatus->toPlainText().contains("]51]"); }, 10000));
    EXPECT_EQ(janela->mStatus->blockCount(), linhas);
    const QStringList mostradas = janela->mStatus->toPlainText().split('\n');
    EXPECT_EQ(mostradas.at(mostradas.size() - 2), "01+REON+00+0]51]");
    EXPECT_EQ(mostradas.at(mostradas.size() - 4).toStdString(),
              (longo.left(MaxTextoStatus) + "…(1000 caracteres)").toStdString());
}

}  // namespace

// The mailbox on its own: lines beyond the log's size and characters beyond
// the cap are dropped oldest first; any line is held cut to the log's width.
// A port no socket can have is refused as any connection the controller
// refuses: the window shows itself disconnected and says why.
TEST_F(JanelaPrincipal, PortaForaDaFaixaMostraDesconectado) {
    GravadorDialogos dialogos;
    CriaJanela();
    janela->show();
    for (const int porta : {65536, 70000, -1}) {
        dialogos.limpa();
        Endereco("127.0.0.1", porta);
        QTest::mouseClick(janela->btnConectar, Qt::LeftButton);
        ASSERT_TRUE(Espera([&] { return janela->btnConectar->text() == "Conectar"; })) << porta;
        EXPECT_FALSE(janela->Conectado()) << porta;
        EXPECT_FALSE(janela->btnLiberarPassagem->isEnabled()) << porta;
        EXPECT_EQ(janela->lbStatus->text(), "Não foi possível conectar à 127.0.0.1") << porta;
        ASSERT_TRUE(Espera([&] { return !dialogos.pedidos().isEmpty(); })) << porta;
        EXPECT_EQ(dialogos.textos(), QStringList{QStringLiteral("Porta inválida: %1.").arg(porta)}) << porta;
    }
}

// A card that comes while the link waits on a lookup (here one held by a
// lock on mesa) is dated from its own arrival: the link looks at the
// controller's socket during that wait too. Had it counted from before the
// first card, the second would be dropped as too old; had the first been
// dated by the second's arrival, it would be answered late.
TEST_F(JanelaPrincipal, CartaoQueChegaDuranteUmaConsultaPresaContaDaSuaPropriaChegada) {
    banco->executa("INSERT INTO mesa (nome, status) VALUES ('51', 'LIVRE'), ('52', 'LIVRE');");
    QTcpServer servidor;
    ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
    CriaJanela();
    QTcpSocket* par = ConectaA(servidor);
    ASSERT_TRUE(par);
    // A first card opens the link's session and prepares its lookup.
    par->write(stringToBytes("01+REON+00+0]51]"));
    ASSERT_TRUE(Espera([&] { return par->bytesAvailable() >= 36; }));
    par->readAll();

    TConexao trava;
    Conecta(trava, *banco);
    trava.StartTransaction();
    trava.Execute("LOCK TABLE mesa IN ACCESS EXCLUSIVE MODE");
    QElapsedTimer t;
    t.start();
    par->write(stringToBytes("01+REON+00+0]51]"));
    ASSERT_TRUE(par->waitForBytesWritten(5000));
    // Card B comes 1.5 s later, while A's lookup waits; A is given up at its
    // deadline (2 s) and the lock goes at 2.3 s: B, 0.8 s old, is answered.
    QTest::qWait(1500);
    par->write(stringToBytes("01+REON+00+0]52]"));
    ASSERT_TRUE(par->waitForBytesWritten(5000));
    const qint64 enviadoB = t.elapsed();
    QTest::qWait(static_cast<int>(std::max<qint64>(0, 2300 - t.elapsed())));
    trava.Commit();
    ASSERT_TRUE(Espera([&] { return par->bytesAvailable() >= 36; }, 3000)) << "B sem resposta";
    const qint64 respondidoB = t.elapsed();
    EXPECT_EQ(par->readAll(), stringToBytes("01+REON+00+6]5]Acesso liberado]"));
    EXPECT_LT(respondidoB - enviadoB, 2000);
}

// Closing waits for the link thread at most the limit given, even when the
// thread is stuck connecting to a database server that never answers; the
// thread is then left to end on its own (never destroyed while it runs).
TEST(ThreadCatraca, ParaEsperaNoMaximoOLimiteComAThreadPresaAoConectar) {
    QTcpServer mudo;  // accepts connections and never says a word
    ASSERT_TRUE(mudo.listen(QHostAddress::LocalHost));
    QTcpServer controlador;
    ASSERT_TRUE(controlador.listen(QHostAddress::LocalHost));
    TConfigConexaoLink config;
    config.provedor = QStringLiteral("PostgreSQL");
    config.servidor = QStringLiteral("127.0.0.1");
    config.porta = mudo.serverPort();
    config.usuario = QStringLiteral("postgres");
    config.banco = QStringLiteral("qualquer");
    config.tempoLimite = 10;
    auto* link = new TThreadCatraca(std::chrono::milliseconds(2000), 100);
    const int antes = TThreadCatraca::Abandonadas();
    link->Inicia();
    link->Conectar(QStringLiteral("127.0.0.1"), controlador.serverPort(), config);
    ASSERT_TRUE(controlador.waitForNewConnection(5000));
    QTest::qWait(200);  // the thread is in its connection attempt by now
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(link->Para(std::chrono::milliseconds(200)));
    EXPECT_LT(t.elapsed(), 1000);
    EXPECT_EQ(TThreadCatraca::Abandonadas(), antes + 1);
    // It ends by itself once its attempt gives up.
    ASSERT_TRUE(Espera([&] { return link->Encerrada(); }, 10000));
    delete link;
}

TEST(CaixaLink, StatusLimitadoEmLinhasECaracteres) {
    TCaixaLink caixa(100, 5000);
    for (int i = 0; i < 1000; ++i) caixa.AdicionaStatus(QStringLiteral("linha %1").arg(i));
    EXPECT_EQ(caixa.TamanhoStatus().first, 100);
    QStringList l = caixa.RetiraStatus();
    EXPECT_EQ(l.first(), "linha 900");
    EXPECT_EQ(l.last(), "linha 999");
    EXPECT_EQ(caixa.TamanhoStatus(), std::make_pair(qsizetype(0), qsizetype(0)));

    for (int i = 0; i < 50; ++i) caixa.AdicionaStatus(QString(65535, QLatin1Char('x')));
    const auto [linhas, caracteres] = caixa.TamanhoStatus();
    EXPECT_LE(caracteres, 5000);
    const QString cortada = QString(MaxTextoStatus, QLatin1Char('x')) + "…(65535 caracteres)";
    EXPECT_EQ(linhas, 5000 / cortada.size());
    l = caixa.RetiraStatus();
    EXPECT_EQ(l.last(), cortada);
}

namespace {

// A controller of the test's own: it listens with a small receive buffer (a
// small device's), takes the window's connection, can stop reading it (it
// never reads) and stop listening (a new connection is refused).
class ControladorQueNaoLe {
public:
    ControladorQueNaoLe() {
        escuta_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        const int buffer = 2048;
        ::setsockopt(escuta_, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
        sockaddr_in e{};
        e.sin_family = AF_INET;
        e.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t t = sizeof e;
        if (::bind(escuta_, reinterpret_cast<sockaddr*>(&e), sizeof e) == 0 && ::listen(escuta_, 4) == 0 &&
            ::getsockname(escuta_, reinterpret_cast<sockaddr*>(&e), &t) == 0)
            porta_ = ntohs(e.sin_port);
    }
    ~ControladorQueNaoLe() {
        if (par_ >= 0) ::close(par_);
        if (escuta_ >= 0) ::close(escuta_);
    }
    quint16 Porta() const { return porta_; }
    bool Aceita(int ms) {
        return Espera([&] { return (par_ = ::accept4(escuta_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0; },
                      ms);
    }
    void FechaEscuta() {
        ::close(escuta_);
        escuta_ = -1;
    }
    void Envia(const QByteArray& bytes) { (void)::send(par_, bytes.constData(), bytes.size(), MSG_NOSIGNAL); }

private:
    int escuta_ = -1;
    int par_ = -1;
    quint16 porta_ = 0;
};

class JanelaReconexao : public JanelaPrincipal {
protected:
    // The window connected to the controller, which then stops listening
    // and reading; cards one at a time until the answers waiting unsent
    // make the link reset itself (the window then shows it connecting).
    void AteOReinicioProprio() {
        ASSERT_GT(controlador.Porta(), 0);
        banco->executa("INSERT INTO mesa (nome, status) VALUES ('11', 'LIVRE');");
        CriaJanela();
        janela->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(janela));
        Endereco("127.0.0.1", controlador.Porta());
        QTest::mouseClick(janela->btnConectar, Qt::LeftButton);
        ASSERT_TRUE(controlador.Aceita(5000));
        ASSERT_TRUE(Espera([&] { return janela->lbStatus->text() == "Conectado à 127.0.0.1"; }));
        EXPECT_TRUE(janela->btnLiberarPassagem->isEnabled());
        controlador.FechaEscuta();
        QElapsedTimer t;
        t.start();
        bool reiniciou = false;
        while (!reiniciou && t.elapsed() < 30000) {
            controlador.Envia(stringToBytes("01+REON+00+0]11]"));
            reiniciou = Espera([&] { return janela->lbStatus->text() == "Conectando à 127.0.0.1…"; }, 10);
        }
        ASSERT_TRUE(reiniciou) << janela->mStatus->toPlainText().right(2000).toStdString();
        ASSERT_TRUE(Espera([&] { return janela->mStatus->toPlainText().contains("Conectando novamente."); }));
    }
    qsizetype Tentativas() const { return janela->mStatus->toPlainText().count("Tentando novamente."); }

    ControladorQueNaoLe controlador;
};

// While the link reconnects after a reset of its own, the window says so:
// connecting, "Desconectar" to stop it, no manual release (one that races
// with the reset is said in the log, never lost unseen); "Desconectar" ends
// the attempts at once.
TEST_F(JanelaReconexao, ReconexaoPropriaMostraConectandoEDesconectarATermina) {
    GravadorDialogos dialogos;
    AteOReinicioProprio();
    if (HasFatalFailure()) return;
    EXPECT_EQ(janela->btnConectar->text(), "Desconectar");
    EXPECT_FALSE(janela->btnLiberarPassagem->isEnabled());
    EXPECT_TRUE(Espera([&] {
        return janela->mStatus->toPlainText().contains("A catraca recusou a conexão. Tentando novamente.");
    }));
    EXPECT_EQ(janela->lbStatus->text(), "Conectando à 127.0.0.1…");
    EXPECT_FALSE(janela->btnLiberarPassagem->isEnabled());

    // A release asked for as the link reset (the button was still enabled).
    janela->ThreadLink().Liberar();
    EXPECT_TRUE(Espera([&] { return janela->mStatus->toPlainText().contains(catraca::MsgLiberacaoSemConexao); }));

    QTest::mouseClick(janela->btnConectar, Qt::LeftButton);
    EXPECT_EQ(janela->lbStatus->text(), "Desconectado de 127.0.0.1");
    EXPECT_EQ(janela->btnConectar->text(), "Conectar");
    EXPECT_FALSE(janela->btnLiberarPassagem->isEnabled());
    Espera([] { return false; }, 300);
    const qsizetype depois = Tentativas();
    Espera([] { return false; }, 3000);
    EXPECT_EQ(Tentativas(), depois) << "tentativas depois de Desconectar";
    EXPECT_EQ(janela->lbStatus->text(), "Desconectado de 127.0.0.1");
    EXPECT_TRUE(dialogos.pedidos().isEmpty()) << dialogos.textos().join("|").toStdString();
}

// A controller that stops reading and then refuses: the window shows the
// link connecting for the whole reconnection window, never connected, and
// the report at its end says what happened over all of it.
TEST_F(JanelaReconexao, ControladorQueParaDeLerERecusaTerminaNumRelatoDaJanelaInteira) {
    GravadorDialogos dialogos;
    AteOReinicioProprio();
    if (HasFatalFailure()) return;
    QElapsedTimer t;
    t.start();
    int amostras = 0;
    while (dialogos.pedidos().isEmpty() && t.elapsed() < 40000) {
        ++amostras;
        ASSERT_EQ(janela->lbStatus->text(), "Conectando à 127.0.0.1…");
        ASSERT_EQ(janela->btnConectar->text(), "Desconectar");
        ASSERT_FALSE(janela->btnLiberarPassagem->isEnabled());
        Espera([] { return false; }, 100);
    }
    EXPECT_GT(amostras, 100);
    ASSERT_EQ(dialogos.pedidos().size(), 1);
    EXPECT_EQ(dialogos.pedidos()[0].origem, QStringLiteral("ErroPadrao"));
    const QString relato = dialogos.pedidos()[0].texto;
    EXPECT_TRUE(QRegularExpression("^A catraca recusou a conexão durante 2\\d s \\(\\d+ tentativas\\)\\.$")
                    .match(relato)
                    .hasMatch())
        << relato.toStdString();
    EXPECT_TRUE(Espera([&] { return janela->lbStatus->text() == "Não foi possível conectar à 127.0.0.1"; }));
    EXPECT_EQ(janela->btnConectar->text(), "Conectar");
    EXPECT_FALSE(janela->btnLiberarPassagem->isEnabled());
}

}  // namespace
