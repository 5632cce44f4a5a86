// The link over a real loopback socket, with the controller simulator as the
// server and a stand-in for the main window.
#include "catraca/clientegprs.h"

#include "apoio/espera.h"
#include "apoio/gravadordialogos.h"
#include "catraca/requisicao.h"
#include "plataforma/erropadrao.h"
#include "simuladorcatraca.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QThread>

#include <functional>
#include <stdexcept>

#include <sys/socket.h>

namespace {

constexpr int Prazo = 5000;

class DonoFalso : public IDonoLink {
public:
    TClienteGPRS* link = nullptr;
    QStringList status;
    QString label;
    std::vector<bool> conectado;
    QStringList codigos;
    std::function<bool(const QString&)> decisao = [](const QString&) { return true; };

    void AdicionaStatus(const QString& linha) override { status << linha; }
    void DefineStatusLabel(const QString& texto) override { label = texto; }
    void SetConectado(bool c) override { conectado.push_back(c); }
    bool MesaLivre(const QString& codigo) override {
        codigos << codigo;
        return decisao(codigo);
    }
    void EnviarAcessoLiberado() override { link->EnviarAcessoLiberado(); }
    void EnviarAcessoNegado() override { link->EnviarAcessoNegado(); }
};

// Socket errors the link reported.
struct ErrosSocket {
    QStringList mensagens;
    explicit ErrosSocket(TClienteGPRS& link) {
        QObject::connect(&link, &TClienteGPRS::ErroSocket, [this](const QString& m) { mensagens << m; });
    }
};

class LinkCatraca : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.Escuta()) << sim.ErroEscuta().toStdString();
        dono.link = &link;
        Conecta();
    }

    void Conecta() {
        dono.conectado.clear();
        link.SetHost(QStringLiteral("127.0.0.1"));
        link.SetPort(sim.Porta());
        link.Ativar();
        ASSERT_TRUE(sim.Aguarda([&] { return sim.Conectado() && !dono.conectado.empty(); }, Prazo));
    }

    SimuladorCatraca sim;
    DonoFalso dono;
    TClienteGPRS link{dono};
};

}  // namespace

TEST_F(LinkCatraca, ConnectSetsLabelAndState) {
    EXPECT_EQ(dono.label, QStringLiteral("Conectado à 127.0.0.1"));
    EXPECT_EQ(dono.conectado, std::vector<bool>{true});
    // Answers are not held back to be merged with later ones.
    EXPECT_EQ(link.Socket().socketOption(QAbstractSocket::LowDelayOption).toInt(), 1);
}

TEST_F(LinkCatraca, RequestIsDecidedAndAnswered) {
    dono.decisao = [](const QString& c) { return c == QStringLiteral("123"); };
    sim.EnviaRequisicao(QStringLiteral("000123"));
    ASSERT_TRUE(sim.AguardaRecebidos(1, Prazo));
    sim.EnviaTexto(SimuladorCatraca::TextoRequisicao(QStringLiteral("0456"), true));
    ASSERT_TRUE(sim.AguardaRecebidos(2, Prazo));

    EXPECT_EQ(dono.codigos, QStringList({QStringLiteral("123"), QStringLiteral("456")}));
    EXPECT_EQ(sim.Recebidos(), QStringList({catraca::TextoAcessoLiberado, catraca::TextoAcessoNegado}));
    ASSERT_EQ(dono.status.size(), 4);
    EXPECT_EQ(dono.status.at(0), SimuladorCatraca::TextoRequisicao(QStringLiteral("000123")));
    EXPECT_EQ(dono.status.at(1), QString());
    EXPECT_EQ(sim.BytesDescartados(), 0);
}

TEST_F(LinkCatraca, TwoFramesInOneWriteAndASplitFrame) {
    dono.decisao = [](const QString& c) { return c != QStringLiteral("2"); };
    sim.EnviaBytes(stringToBytes(SimuladorCatraca::TextoRequisicao(QStringLiteral("1"))) +
                   stringToBytes(SimuladorCatraca::TextoRequisicao(QStringLiteral("2"))));
    ASSERT_TRUE(sim.AguardaRecebidos(2, Prazo));
    EXPECT_EQ(sim.Recebidos(), QStringList({catraca::TextoAcessoLiberado, catraca::TextoAcessoNegado}));

    const QByteArray quadro = stringToBytes(SimuladorCatraca::TextoRequisicao(QStringLiteral("3")));
    sim.EnviaBytes(quadro.left(10));
    // Let the first half arrive and be read on its own before the rest.
    sim.Aguarda([] { return false; }, 100);
    EXPECT_EQ(dono.codigos.size(), 2);
    sim.EnviaBytes(quadro.mid(10));
    ASSERT_TRUE(sim.AguardaRecebidos(3, Prazo));
    EXPECT_EQ(dono.codigos, QStringList({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(sim.Recebidos().size(), 3);
}

// Texts that must get no answer are followed by a good request: on one TCP
// stream any wrong answer would arrive before the good one.
TEST_F(LinkCatraca, NoAnswerForNonRequestsBlankCodesAndFailedDecisions) {
    dono.decisao = [](const QString& c) -> bool {
        if (c == QStringLiteral("666")) throw std::runtime_error("banco fora do ar");
        return false;
    };
    sim.EnviaTexto(QStringLiteral("01+reon+00+0]1]"));
    sim.EnviaTexto(QStringLiteral("01+REON+00+0]  ]"));
    sim.EnviaTexto(QStringLiteral("01+REON+00+0"));
    sim.EnviaRequisicao(QStringLiteral("666"));
    sim.EnviaBytes(QByteArray("ruido\x03\x03", 7));
    sim.EnviaRequisicao(QStringLiteral("7"));
    ASSERT_TRUE(sim.AguardaRecebidos(1, Prazo));

    EXPECT_EQ(sim.Recebidos(), QStringList{catraca::TextoAcessoNegado});
    EXPECT_EQ(dono.codigos, QStringList({QStringLiteral("666"), QStringLiteral("7")}));
    EXPECT_EQ(dono.status.count(catraca::MsgFalhaRecebimento), 1);
    EXPECT_TRUE(dono.status.contains(QStringLiteral("Bytes descartados (7): 72 75 69 64 6F 03 03")));
    EXPECT_TRUE(link.Conectado());
    // Each of the five texts is logged with its empty line.
    EXPECT_EQ(dono.status.count(QString()), 5);
}

// A decision that ends past the card's deadline sends nothing, and a request
// that waited behind it in the same read is not looked up at all: the
// controller has given up on both by then.
TEST_F(LinkCatraca, NoAnswerPastTheDeadline) {
    link.SetPrazoDecisao(std::chrono::milliseconds(200));
    dono.decisao = [](const QString& c) {
        if (c == QStringLiteral("1")) QThread::msleep(300);
        return true;
    };
    sim.EnviaBytes(stringToBytes(SimuladorCatraca::TextoRequisicao(QStringLiteral("1"))) +
                   stringToBytes(SimuladorCatraca::TextoRequisicao(QStringLiteral("2"))));
    sim.Aguarda([] { return false; }, 800);
    EXPECT_TRUE(sim.Recebidos().isEmpty());
    EXPECT_EQ(dono.codigos, QStringList{QStringLiteral("1")});
    EXPECT_EQ(dono.status.count(catraca::MsgFalhaRecebimento), 2);

    // A card that comes in afterwards is answered in time.
    sim.EnviaRequisicao(QStringLiteral("3"));
    ASSERT_TRUE(sim.AguardaRecebidos(1, Prazo));
    EXPECT_EQ(sim.Recebidos(), QStringList{catraca::TextoAcessoLiberado});
}

TEST_F(LinkCatraca, DeactivateDropsSendsAndReactivateWorks) {
    ErrosSocket erros(link);
    link.Desativar();
    EXPECT_FALSE(link.Ativo());
    link.EnviarAcessoLiberado();  // not connected: nothing is sent, nothing logged
    EXPECT_TRUE(dono.status.isEmpty());

    Conecta();
    sim.EnviaRequisicao(QStringLiteral("9"));
    ASSERT_TRUE(sim.AguardaRecebidos(1, Prazo));
    EXPECT_EQ(sim.Recebidos(), QStringList{catraca::TextoAcessoLiberado});
    EXPECT_TRUE(erros.mensagens.isEmpty());
}

TEST_F(LinkCatraca, LostLinkIsReportedAsSocketError) {
    ErrosSocket erros(link);
    sim.Desconecta();
    ASSERT_TRUE(sim.Aguarda([&] { return !erros.mensagens.isEmpty(); }, Prazo));
    EXPECT_FALSE(erros.mensagens.at(0).isEmpty());
    // Nothing resets the connected state by itself.
    EXPECT_EQ(dono.conectado, std::vector<bool>{true});
}

TEST(LinkCatracaSemServidor, RefusedConnectionIsReportedAsSocketError) {
    quint16 porta = 0;
    {
        QTcpServer livre;
        ASSERT_TRUE(livre.listen(QHostAddress::LocalHost));
        porta = livre.serverPort();
    }
    DonoFalso dono;
    TClienteGPRS link(dono);
    ErrosSocket erros(link);
    link.SetHost(QStringLiteral("127.0.0.1"));
    link.SetPort(porta);
    link.Ativar();
    SimuladorCatraca relogio;  // only for its event-loop wait
    ASSERT_TRUE(relogio.Aguarda([&] { return !erros.mensagens.isEmpty(); }, Prazo));
    EXPECT_TRUE(dono.conectado.empty());
    EXPECT_TRUE(dono.label.isEmpty());

    link.Desativar();
    link.SetPort(-1);
    link.Ativar();
    ASSERT_EQ(erros.mensagens.size(), 2);
    EXPECT_EQ(erros.mensagens.at(1), QStringLiteral("Porta inválida: -1"));
}

// Socket failures reach the application's default error display (wired as the
// main window wires it) and the program goes on: the operator reconnects and
// the next card is answered.
TEST_F(LinkCatraca, SocketFailuresAreShownAndTheLinkGoesOn) {
    GravadorDialogos gravador;
    QObject::connect(&link, &TClienteGPRS::ErroSocket, [](const QString& m) { MostraErroPadrao(m); });
    quint16 portaFechada = 0;
    {
        QTcpServer livre;
        ASSERT_TRUE(livre.listen(QHostAddress::LocalHost));
        portaFechada = livre.serverPort();
    }
    struct Caso {
        const char* nome;
        std::function<void()> provoca;
    } casos[] = {
        {"link perdido", [&] { sim.Desconecta(); }},
        {"conexao recusada",
         [&] {
             link.Desativar();
             link.SetPort(portaFechada);
             link.Ativar();
         }},
    };
    int cartao = 0;
    for (const Caso& c : casos) {
        gravador.limpa();
        c.provoca();
        ASSERT_TRUE(sim.Aguarda([&] { return !gravador.pedidos().isEmpty(); }, Prazo)) << c.nome;
        EXPECT_EQ(gravador.pedidos().size(), 1) << c.nome;
        EXPECT_EQ(gravador.pedidos()[0].origem, QStringLiteral("ErroPadrao")) << c.nome;
        EXPECT_TRUE(gravador.pedidos()[0].texto.endsWith(QLatin1Char('.'))) << c.nome;

        // The operator presses the button again: closed, then connected anew.
        link.Desativar();
        Conecta();
        const QString codigo = QString::number(++cartao);
        sim.EnviaRequisicao(codigo);
        ASSERT_TRUE(sim.AguardaRecebidos(cartao, Prazo)) << c.nome;
        EXPECT_EQ(dono.codigos.last(), codigo) << c.nome;
    }
    EXPECT_EQ(sim.Recebidos(), QStringList({catraca::TextoAcessoLiberado, catraca::TextoAcessoLiberado}));
}

namespace {

// The link against a bare loopback peer read without an event loop: what the
// peer can read shows what has really left the link.
class LinkComParBruto : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(servidor.listen(QHostAddress::LocalHost));
        dono.link = &link;
        link.SetHost(QStringLiteral("127.0.0.1"));
        link.SetPort(servidor.serverPort());
        link.Ativar();
        ASSERT_TRUE(servidor.waitForNewConnection(Prazo));
        par = servidor.nextPendingConnection();
        ASSERT_TRUE(Espera([&] { return link.Conectado(); }, Prazo));
    }
    void Envia(const QByteArray& bytes) {
        par->write(bytes);
        ASSERT_TRUE(par->waitForBytesWritten(Prazo));
    }

    QTcpServer servidor;
    QTcpSocket* par = nullptr;
    DonoFalso dono;
    TClienteGPRS link{dono};
};

}  // namespace

// Each answer leaves as soon as it is decided: while the second request of
// the same read is being decided, the first answer has already reached the
// controller.
TEST_F(LinkComParBruto, EachAnswerLeavesBeforeTheNextDecision) {
    QByteArray chegouAntes;
    dono.decisao = [&](const QString& codigo) {
        if (codigo == QStringLiteral("2")) {
            par->waitForReadyRead(2000);
            chegouAntes = par->readAll();
        }
        return codigo == QStringLiteral("1");
    };
    Envia(stringToBytes(SimuladorCatraca::TextoRequisicao(QStringLiteral("1"))) +
          stringToBytes(SimuladorCatraca::TextoRequisicao(QStringLiteral("2"))));
    ASSERT_TRUE(Espera([&] { return dono.codigos.size() == 2; }, Prazo));
    EXPECT_EQ(chegouAntes, stringToBytes(catraca::TextoAcessoLiberado));
    ASSERT_TRUE(Espera([&] { return par->bytesAvailable() >= 35 || par->waitForReadyRead(10); }, Prazo));
    EXPECT_EQ(par->readAll(), stringToBytes(catraca::TextoAcessoNegado));
}

// The controller resets the connection while a card is being decided: the
// answer cannot be sent, and the status log says so.
TEST_F(LinkComParBruto, FailedSendIsLogged) {
    ErrosSocket erros(link);
    dono.decisao = [&](const QString&) {
        const linger imediato{1, 0};  // close with a reset, not an orderly end
        ::setsockopt(static_cast<int>(par->socketDescriptor()), SOL_SOCKET, SO_LINGER, &imediato, sizeof imediato);
        par->abort();
        QThread::msleep(50);  // the reset reaches the link's side
        return true;
    };
    Envia(stringToBytes(SimuladorCatraca::TextoRequisicao(QStringLiteral("1"))));
    ASSERT_TRUE(Espera([&] { return !dono.codigos.isEmpty() && !erros.mensagens.isEmpty(); }, Prazo));
    EXPECT_EQ(dono.status.count(catraca::MsgErroEnvio), 1) << dono.status.join(" | ").toStdString();
    EXPECT_EQ(dono.status.count(catraca::MsgFalhaRecebimento), 0);
    EXPECT_FALSE(link.Conectado());
}

// A card code with a control character is denied without a lookup: a NUL
// must not make "119" NUL "12322" pass as "11912322". Any text the 16-bit
// count carries is read, up to 65,535 characters.
TEST_F(LinkCatraca, ControlCharactersAreDeniedAndLongTextsAnswered) {
    dono.decisao = [](const QString&) { return true; };
    sim.EnviaRequisicao(QStringLiteral("119") + QChar(0) + QStringLiteral("12322"));
    sim.EnviaRequisicao(QStringLiteral("12\t"));
    ASSERT_TRUE(sim.AguardaRecebidos(2, Prazo));
    EXPECT_TRUE(dono.codigos.isEmpty()) << dono.codigos.join(" | ").toStdString();

    const QString pedido = SimuladorCatraca::TextoRequisicao(QStringLiteral("77"));
    sim.EnviaTexto(pedido + QString(0xFFFF - pedido.size(), QLatin1Char('x')));
    sim.EnviaRequisicao(QStringLiteral("78"));
    ASSERT_TRUE(sim.AguardaRecebidos(4, Prazo));
    EXPECT_EQ(sim.Recebidos(), QStringList({catraca::TextoAcessoNegado, catraca::TextoAcessoNegado,
                                            catraca::TextoAcessoLiberado, catraca::TextoAcessoLiberado}));
    EXPECT_EQ(dono.codigos, QStringList({QStringLiteral("77"), QStringLiteral("78")}));
}

// A card counts from the moment its bytes reached the socket, not from when
// the link's thread got round to reading them: cards that came while the
// thread was held past their deadline get no answer when it runs again; the
// next card does.
TEST_F(LinkCatraca, CardsThatWaitedInTheSocketPastTheDeadlineAreNotAnswered) {
    link.SetPrazoDecisao(std::chrono::milliseconds(300));
    sim.EnviaRequisicao(QStringLiteral("1"));
    sim.EnviaRequisicao(QStringLiteral("2"));
    // The link's thread (this one) is busy: nothing reads the socket.
    QThread::msleep(600);
    sim.Aguarda([] { return false; }, 300);
    EXPECT_TRUE(sim.Recebidos().isEmpty()) << sim.Recebidos().join(" | ").toStdString();
    EXPECT_EQ(dono.status.count(catraca::MsgFalhaRecebimento), 2);
    EXPECT_TRUE(dono.codigos.isEmpty()) << dono.codigos.join(" | ").toStdString();

    sim.EnviaRequisicao(QStringLiteral("3"));
    ASSERT_TRUE(sim.AguardaRecebidos(1, Prazo));
    EXPECT_EQ(sim.Recebidos(), QStringList{catraca::TextoAcessoLiberado});
    EXPECT_EQ(dono.codigos, QStringList{QStringLiteral("3")});
}

TEST(ChegadaDoQuadro, KernelReceiveTimeOnTheSteadyClock) {
    using namespace std::chrono;
    const auto agora = steady_clock::now();
    const timespec sistema{1000, 500000000};
    struct Caso {
        timespec recebido;
        nanoseconds idade;
    } casos[] = {
        {{1000, 500000000}, nanoseconds(0)},
        {{999, 700000000}, milliseconds(800)},
        {{995, 500000000}, seconds(5)},
        {{1001, 0}, nanoseconds(0)},  // the system clock was set back: taken as just arrived
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TClienteGPRS::ChegadaDe(c.recebido, sistema, agora), agora - c.idade) << c.recebido.tv_sec;
}
