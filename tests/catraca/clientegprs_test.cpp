// The link over a real loopback socket, with the controller simulator as the
// server and a stand-in for the main window.
#include "catraca/clientegprs.h"
#include "controladores.h"
#include "donofalso.h"

#include "apoio/espera.h"
#include "apoio/gravadordialogos.h"
#include "catraca/errossocket.h"
#include "catraca/requisicao.h"
#include "plataforma/erropadrao.h"
#include "simuladorcatraca.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTcpServer>
#include <QThread>

#include <atomic>
#include <functional>
#include <stdexcept>

#include <cstring>
#include <thread>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr int Prazo = 5000;

// The state notices of the link, each as "ativo/conectado" read when told
// (e.g. "10": connecting).
struct NoticiasEstado {
    QStringList estados;
    explicit NoticiasEstado(TClienteGPRS& link) {
        QObject::connect(&link, &TClienteGPRS::EstadoAlterado, [this, &link] {
            estados << QStringLiteral("%1%2").arg(int(link.Ativo())).arg(int(link.Conectado()));
        });
    }
};

// A loopback port nobody listens on (0 if none could be had).
quint16 PortaSemServidor() {
    QTcpServer livre;
    return livre.listen(QHostAddress::LocalHost) ? livre.serverPort() : 0;
}

// A kernel that takes only the head of an answer while `aperta` holds (as
// under memory pressure): each such write is a reset of the link's own.
class LinkComKernelQueAperta : public TClienteGPRS {
public:
    using TClienteGPRS::TClienteGPRS;
    bool aperta = true;

protected:
    ssize_t EnviaAoKernel(int fd, const char* dados, size_t tamanho) override {
        return TClienteGPRS::EnviaAoKernel(fd, dados, aperta ? tamanho / 2 : tamanho);
    }
};

// Connections that fill the listening queue on `porta`, never accepted:
// the kernel then drops a new connection's SYN, so an attempt goes
// unanswered. The caller closes them.
std::vector<int> EncheFilaDeEscuta(quint16 porta) {
    sockaddr_in e{};
    e.sin_family = AF_INET;
    e.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    e.sin_port = htons(porta);
    std::vector<int> fila;
    for (int i = 0; i < 2; ++i) {
        const int c = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        ::connect(c, reinterpret_cast<sockaddr*>(&e), sizeof e);
        fila.push_back(c);
    }
    Espera([] { return false; }, 200);
    return fila;
}

// How long the link's own reconnection lasts after a reset that came
// `desdeAConexao` ms after the connection, the controller silent since
// (milliseconds; no shorter than catraca::JanelaReconexao).
qint64 JanelaApos(qint64 desdeAConexao) {
    return std::max<qint64>(catraca::JanelaReconexao.count(), catraca::SilencioSobrevivido.count() - desdeAConexao);
}
// The seconds its report may name for it: never less than the window, and
// the last failure is seen a little after its end (the time is rounded up).
QString SegundosDaJanela(qint64 janela) {
    return QStringLiteral("(%1|%2|%3)").arg(janela / 1000).arg(janela / 1000 + 1).arg(janela / 1000 + 2);
}


class LinkCatraca : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(sim.Escuta()) << sim.ErroEscuta().toStdString();
        Conecta();
    }

    void Conecta() {
        link.SetHost(QStringLiteral("127.0.0.1"));
        link.SetPort(sim.Porta());
        link.Ativar();
        ASSERT_TRUE(sim.Aguarda([&] { return sim.Conectado() && link.Conectado(); }, Prazo));
    }

    SimuladorCatraca sim;
    DonoFalso dono;
    TClienteGPRS link{dono};
};

}  // namespace

TEST_F(LinkCatraca, ConnectedLinkAnswersAtOnce) {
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

// The controller sends a card only once the one before was answered or
// given up (its answers name no card): of the cards read together only the
// newest is still awaited, and only it is answered. Every text is still
// logged; the older cards are logged as left unanswered. A frame split over
// two reads is one card; garbage between frames changes nothing.
TEST_F(LinkCatraca, OfTheCardsReadTogetherOnlyTheNewestIsAnswered) {
    dono.decisao = [](const QString& c) { return c != QStringLiteral("2") && c != QStringLiteral("5"); };
    const auto quadro = [](const char* codigo) {
        return stringToBytes(SimuladorCatraca::TextoRequisicao(QString::fromLatin1(codigo)));
    };
    struct Caso {
        const char* nome;
        QByteArray bytes;
        QStringList decididos;
        QString resposta;
        int superados;
    } casos[] = {
        {"dois", quadro("1") + quadro("2"), {"2"}, catraca::TextoAcessoNegado, 1},
        {"tres com lixo e um texto", quadro("4") + QByteArray("lixo") + quadro("5") + stringToBytes("01+OUTRO]") + quadro("6"),
         {"6"}, catraca::TextoAcessoLiberado, 2},
        {"o mais novo ocupado", quadro("6") + quadro("5"), {"5"}, catraca::TextoAcessoNegado, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        dono.codigos.clear();
        dono.status.clear();
        sim.LimpaRecebidos();
        sim.EnviaBytes(c.bytes);
        ASSERT_TRUE(sim.AguardaRecebidos(1, Prazo));
        // Nothing else comes for the older cards.
        sim.Aguarda([] { return false; }, 300);
        EXPECT_EQ(sim.Recebidos(), QStringList{c.resposta});
        EXPECT_EQ(dono.codigos, c.decididos);
        EXPECT_EQ(dono.status.count(catraca::MsgCartaoSuperado), c.superados) << dono.status.join('\n').toStdString();
        // Every received text is in the log.
        EXPECT_GE(dono.status.filter(QStringLiteral("+REON+00+0]")).size(), c.superados + 1);
    }

    // A frame split over two reads is still one card, answered.
    dono.codigos.clear();
    sim.LimpaRecebidos();
    const QByteArray partido = quadro("3");
    sim.EnviaBytes(partido.left(10));
    // Let the first half arrive and be read on its own before the rest.
    sim.Aguarda([] { return false; }, 100);
    EXPECT_TRUE(dono.codigos.isEmpty());
    sim.EnviaBytes(partido.mid(10));
    ASSERT_TRUE(sim.AguardaRecebidos(1, Prazo));
    EXPECT_EQ(dono.codigos, QStringList{QStringLiteral("3")});
    EXPECT_EQ(sim.Recebidos(), QStringList{catraca::TextoAcessoLiberado});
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
    // Each card is read on its own (of cards read together only the newest
    // is decided).
    ASSERT_TRUE(sim.Aguarda([&] { return dono.status.contains(catraca::MsgFalhaRecebimento); }, Prazo));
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

// A decision that ends past the card's deadline sends nothing: the
// controller has given up on the card by then.
TEST_F(LinkCatraca, NoAnswerPastTheDeadline) {
    link.SetPrazoDecisao(std::chrono::milliseconds(200));
    dono.decisao = [](const QString& c) {
        if (c == QStringLiteral("1")) QThread::msleep(300);
        return true;
    };
    sim.EnviaRequisicao(QStringLiteral("1"));
    sim.Aguarda([] { return false; }, 800);
    EXPECT_TRUE(sim.Recebidos().isEmpty());
    EXPECT_EQ(dono.codigos, QStringList{QStringLiteral("1")});
    EXPECT_EQ(dono.status.count(catraca::MsgFalhaRecebimento), 1);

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
    EXPECT_FALSE(link.Ativo());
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
    EXPECT_FALSE(link.Ativo());

    link.Desativar();
    link.SetPort(-1);
    link.Ativar();
    ASSERT_EQ(erros.mensagens.size(), 2);
    EXPECT_EQ(erros.mensagens.at(1), QStringLiteral("Porta inválida: -1"));
}

// Each change of what Ativo and Conectado say is told once, read from the
// socket when told: a connection begun, established, ended by hand, by the
// controller or refused; ending a closed link or refusing a port before any
// socket exists changes nothing and tells nothing.
TEST(LinkCatracaEstado, EachChangeIsToldOnce) {
    const quint16 portaFechada = PortaSemServidor();
    ASSERT_NE(portaFechada, 0);
    struct Caso {
        const char* nome;
        bool conectaAntes;
        // Does the change; true once it is over.
        std::function<bool(TClienteGPRS&, SimuladorCatraca&, const ErrosSocket&)> provoca;
        QStringList estados;
    } casos[] = {
        {"conecta", false,
         [](TClienteGPRS& l, SimuladorCatraca& s, const ErrosSocket&) {
             l.SetPort(s.Porta());
             l.Ativar();
             return s.Aguarda([&] { return l.Conectado(); }, Prazo);
         },
         {"10", "11"}},
        {"desconecta a mão", true,
         [](TClienteGPRS& l, SimuladorCatraca&, const ErrosSocket&) {
             l.Desativar();
             l.Desativar();
             return true;
         },
         {"00"}},
        {"controlador fecha", true,
         [](TClienteGPRS&, SimuladorCatraca& s, const ErrosSocket& e) {
             s.Desconecta();
             return s.Aguarda([&] { return !e.mensagens.isEmpty(); }, Prazo);
         },
         {"00"}},
        {"recusada", false,
         [&](TClienteGPRS& l, SimuladorCatraca& s, const ErrosSocket& e) {
             l.SetPort(portaFechada);
             l.Ativar();
             return s.Aguarda([&] { return !e.mensagens.isEmpty() && !l.Ativo(); }, Prazo);
         },
         {"10", "00"}},
        {"porta inválida", false,
         [](TClienteGPRS& l, SimuladorCatraca&, const ErrosSocket& e) {
             l.SetPort(70000);
             l.Ativar();
             l.Desativar();
             return e.mensagens.size() == 1;
         },
         {}},
    };
    for (const Caso& c : casos) {
        SimuladorCatraca sim;
        ASSERT_TRUE(sim.Escuta()) << sim.ErroEscuta().toStdString();
        DonoFalso dono;
        TClienteGPRS link(dono);
        link.SetHost(QStringLiteral("127.0.0.1"));
        ErrosSocket erros(link);
        if (c.conectaAntes) {
            link.SetPort(sim.Porta());
            link.Ativar();
            ASSERT_TRUE(sim.Aguarda([&] { return sim.Conectado() && link.Conectado(); }, Prazo)) << c.nome;
        }
        NoticiasEstado noticias(link);
        ASSERT_TRUE(c.provoca(link, sim, erros)) << c.nome;
        // Anything told late would be here by now.
        sim.Aguarda([] { return false; }, 100);
        EXPECT_EQ(noticias.estados, c.estados) << c.nome << ": " << noticias.estados.join(" ").toStdString();
    }
}

// Socket failures reach the application's default error display (wired as the
// main window wires it) and the program goes on: the operator reconnects and
// the next card is answered.
TEST_F(LinkCatraca, SocketFailuresAreShownAndTheLinkGoesOn) {
    GravadorDialogos gravador;
    QObject::connect(&link, &TClienteGPRS::ErroSocket, [](const QString& m) { MostraErroPadrao(m); });
    const quint16 portaFechada = PortaSemServidor();
    ASSERT_NE(portaFechada, 0);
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

// Each answer leaves as soon as it is decided: the controller's next card
// comes while the first is being decided, and by the time it is decided the
// first answer has already reached the controller.
TEST_F(LinkComParBruto, EachAnswerLeavesBeforeTheNextDecision) {
    QByteArray chegouAntes;
    dono.decisao = [&](const QString& codigo) {
        if (codigo == QStringLiteral("1")) {
            par->write(stringToBytes(SimuladorCatraca::TextoRequisicao(QStringLiteral("2"))));
            par->waitForBytesWritten(2000);
        }
        if (codigo == QStringLiteral("2")) {
            par->waitForReadyRead(2000);
            chegouAntes = par->readAll();
        }
        return codigo == QStringLiteral("1");
    };
    Envia(stringToBytes(SimuladorCatraca::TextoRequisicao(QStringLiteral("1"))));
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
    // One card at a time (of cards read together only the newest is
    // answered).
    sim.EnviaRequisicao(QStringLiteral("119") + QChar(0) + QStringLiteral("12322"));
    ASSERT_TRUE(sim.AguardaRecebidos(1, Prazo));
    sim.EnviaRequisicao(QStringLiteral("12\t"));
    ASSERT_TRUE(sim.AguardaRecebidos(2, Prazo));
    EXPECT_TRUE(dono.codigos.isEmpty()) << dono.codigos.join(" | ").toStdString();

    const QString pedido = SimuladorCatraca::TextoRequisicao(QStringLiteral("77"));
    sim.EnviaTexto(pedido + QString(0xFFFF - pedido.size(), QLatin1Char('x')));
    ASSERT_TRUE(sim.AguardaRecebidos(3, Prazo));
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
    // Read together: the older is left for the newer, which is past its
    // deadline.
    EXPECT_EQ(dono.status.count(catraca::MsgCartaoSuperado), 1);
    EXPECT_EQ(dono.status.count(catraca::MsgFalhaRecebimento), 1);
    EXPECT_TRUE(dono.codigos.isEmpty()) << dono.codigos.join(" | ").toStdString();

    sim.EnviaRequisicao(QStringLiteral("3"));
    ASSERT_TRUE(sim.AguardaRecebidos(1, Prazo));
    EXPECT_EQ(sim.Recebidos(), QStringList{catraca::TextoAcessoLiberado});
    EXPECT_EQ(dono.codigos, QStringList{QStringLiteral("3")});
}

// A card the controller sends as soon as it takes the connection, while the
// link's thread is busy (here: held) before it even learns the connection is
// up: the card counts from when the connection was established (the
// kernel's time since then, in milliseconds), not from when the link first
// looked at it, and past its deadline it gets no answer.
TEST(LinkCatracaConexaoNova, UmCartaoQueEsperouAConexaoSerVistaContaDeQuandoElaSeFez) {
    const EscutaLocal escuta = EscutaNoLaco(1);
    ASSERT_GE(escuta.fd, 0);
    DonoFalso dono;
    TClienteGPRS link(dono);
    link.SetPrazoDecisao(std::chrono::milliseconds(300));
    link.SetHost(QStringLiteral("127.0.0.1"));
    link.SetPort(escuta.porta);
    int par = -1;
    std::thread controlador([&] {
        par = ::accept4(escuta.fd, nullptr, nullptr, SOCK_CLOEXEC);
        const QByteArray cartao = stringToBytes(SimuladorCatraca::TextoRequisicao(QStringLiteral("1")));
        if (par >= 0) ::send(par, cartao.constData(), static_cast<size_t>(cartao.size()), MSG_NOSIGNAL);
    });
    link.Ativar();
    controlador.join();
    ASSERT_GE(par, 0);
    // The link's thread (this one) is held meanwhile.
    QThread::msleep(700);
    ASSERT_TRUE(Espera([&] { return link.Conectado(); }, Prazo));
    Espera([&] { return !dono.status.isEmpty(); }, 1000);
    EXPECT_EQ(dono.status.count(catraca::MsgFalhaRecebimento), 1) << dono.status.join(" | ").toStdString();
    EXPECT_TRUE(dono.codigos.isEmpty());
    char b[64];
    EXPECT_LT(::recv(par, b, sizeof b, MSG_DONTWAIT), 1) << "respondido";
    ::close(par);
    ::close(escuta.fd);
}

// Linux merges segments that wait unread into one buffer dated by the
// newest of them: a card that waited past its deadline behind a fresh one
// must still count from its own arrival, not the fresh one's.
TEST_F(LinkCatraca, ACardMergedWithALaterOneCountsFromBeforeBoth) {
    link.SetPrazoDecisao(std::chrono::milliseconds(300));
    for (int rodada = 0; rodada < 3; ++rodada) {
        dono.codigos.clear();
        const QString velho = QStringLiteral("%1").arg(100 + rodada);
        sim.EnviaRequisicao(velho);
        // The link's thread (this one) does not run meanwhile.
        QThread::msleep(250);
        sim.EnviaRequisicao(QStringLiteral("9"));
        QThread::msleep(100);
        sim.Aguarda([] { return false; }, 400);
        EXPECT_FALSE(dono.codigos.contains(velho)) << "rodada " << rodada;
    }
    EXPECT_TRUE(sim.Recebidos().isEmpty()) << sim.Recebidos().join(" | ").toStdString();
}

// A bridge that packs bytes with no regard to frames: every write ends one
// byte short of a frame, so each frame begins in one read and ends in the
// next. Each card counts from its own first byte, so the stream is answered
// whole however long it runs.
TEST_F(LinkCatraca, MisalignedStreamIsAnsweredWholeEachFrameCountingFromItsOwnStart) {
    link.SetPrazoDecisao(std::chrono::milliseconds(400));
    QByteArray fluxo;
    const int cartoes = 12;
    for (int i = 0; i < cartoes; ++i) fluxo += stringToBytes(SimuladorCatraca::TextoRequisicao(QStringLiteral("7")));
    const qsizetype pedaco = stringToBytes(SimuladorCatraca::TextoRequisicao(QStringLiteral("7"))).size() - 1;
    for (qsizetype de = 0; de < fluxo.size(); de += pedaco) {
        sim.EnviaBytes(fluxo.mid(de, pedaco));
        sim.Aguarda([] { return false; }, 100);
    }
    ASSERT_TRUE(sim.AguardaRecebidos(cartoes, Prazo)) << sim.Recebidos().size() << " de " << cartoes << "; "
                                                      << dono.status.join(" | ").toStdString();
    EXPECT_EQ(sim.Recebidos(), QStringList(cartoes, catraca::TextoAcessoLiberado));
    EXPECT_EQ(dono.status.count(catraca::MsgFalhaRecebimento), 0);
}

// Asked to stop, the link decides no further frame, nor reads one.
TEST_F(LinkCatraca, AStopRequestLeavesTheFramesStillInHand) {
    TSinalParada parada;
    link.SetParada(&parada);
    dono.decisao = [&](const QString&) {
        parada.Pede();
        return true;
    };
    sim.EnviaRequisicao(QStringLiteral("1"));
    ASSERT_TRUE(sim.AguardaRecebidos(1, Prazo));
    for (const char* c : {"2", "3"}) {
        sim.EnviaRequisicao(QString::fromLatin1(c));
        sim.Aguarda([] { return false; }, 150);
    }
    EXPECT_EQ(dono.codigos, QStringList{QStringLiteral("1")});
    EXPECT_EQ(sim.Recebidos().size(), 1);
}

// A controller that keeps sending but stops reading (a small device whose
// buffer is full): no answer is kept to be sent later. What the socket cannot
// take is dropped with a status line, and once answers have waited unsent in
// the kernel past the deadline the link is reset, so they are thrown away
// instead of reaching the controller late; the loss is reported like any lost
// link. What the controller finally reads is only what its own small buffer
// took in time.
namespace {

// A controller on a bare socket: it accepts the link and reads only when the
// test does. `bufferRecepcao` > 0: a small device's receive buffer.
class ControladorBruto {
public:
    explicit ControladorBruto(int bufferRecepcao = 0) {
        const EscutaLocal escuta = EscutaNoLaco(1, bufferRecepcao);
        escuta_ = escuta.fd;
        porta_ = escuta.porta;
    }
    ~ControladorBruto() {
        if (par_ >= 0) ::close(par_);
        ::close(escuta_);
    }
    quint16 Porta() const { return porta_; }
    // Connects the link to this controller and accepts it.
    bool Aceita(TClienteGPRS& link) {
        link.SetHost(QStringLiteral("127.0.0.1"));
        link.SetPort(porta_);
        link.Ativar();
        if (!Espera([&] { return link.Conectado(); }, Prazo)) return false;
        par_ = ::accept4(escuta_, nullptr, nullptr, SOCK_CLOEXEC);
        return par_ >= 0;
    }
    int Par() const { return par_; }
    // The link's next connection, taken from the queue (-1 when none came
    // within the time).
    int AceitaOutra(int ms) {
        // Never blocking: the link connects on its event loop, run meanwhile.
        ::fcntl(escuta_, F_SETFL, ::fcntl(escuta_, F_GETFL) | O_NONBLOCK);
        int outra = -1;
        Espera([&] { return (outra = ::accept4(escuta_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0; }, ms);
        return outra;
    }
    // No longer listening: a new connection is refused.
    void FechaEscuta() {
        ::close(escuta_);
        escuta_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    }
    // Listening again on the same port (false if it could not).
    bool VoltaAEscutar() {
        const int sim = 1;
        ::setsockopt(escuta_, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
        sockaddr_in e{};
        e.sin_family = AF_INET;
        e.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        e.sin_port = htons(porta_);
        return ::bind(escuta_, reinterpret_cast<sockaddr*>(&e), sizeof e) == 0 && ::listen(escuta_, 1) == 0;
    }
    // Reads what is there until the end of the connection: the bytes, and
    // how it ended (0 closed, ECONNRESET reset, -1 still open after `ms`).
    std::pair<QByteArray, int> LeAteOFim(int ms) {
        QByteArray lidos;
        QElapsedTimer t;
        t.start();
        char bloco[4096];
        while (t.elapsed() < ms) {
            const ssize_t n = ::recv(par_, bloco, sizeof bloco, MSG_DONTWAIT);
            if (n > 0) {
                lidos.append(bloco, n);
                continue;
            }
            if (n == 0) return {lidos, 0};
            if (errno != EAGAIN && errno != EWOULDBLOCK) return {lidos, errno};
            Espera([] { return false; }, 10);
        }
        return {lidos, -1};
    }

private:
    int escuta_ = -1;
    int par_ = -1;
    quint16 porta_ = 0;
};

}  // namespace

// An answer is written only when the kernel can take it whole: its own
// bytes and a margin besides (as the kernel counts its buffer). Written any
// closer to the limit, the kernel may take the head of the frame only.
TEST(LinkCatracaEspacoEnvio, AnAnswerIsWrittenOnlyWithRoomForItAndAMargin) {
    const quint32 m = TClienteGPRS::MargemEnvio;
    struct Caso {
        quint32 ocupado, capacidade, tamanho;
        bool cabe;
    } casos[] = {
        {0, 32768, 36, true},
        {32768 - m - 36, 32768, 36, true},
        {32768 - m - 35, 32768, 36, false},
        {32768 - 36, 32768, 36, false},
        {0, 32768, 32768, false},
        {0, 32768, 32768 - m, true},
        {40000, 32768, 1, false},
        {0xFFFFFFFFu, 32768, 36, false},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TClienteGPRS::CabeNoEnvio(c.ocupado, c.capacidade, c.tamanho), c.cabe)
            << c.ocupado << " + " << c.tamanho << " em " << c.capacidade;
}

// A write the kernel takes only in part (it does so under memory pressure)
// would leave half a frame on the wire, which the controller would join to
// the next answer: the link is reset. The reset is the program's own choice:
// it says so in the status log and connects again at once, and keeps trying
// through a silence the link would have survived (a controller that listens
// again within it gets the link back, nothing shown); only when the window
// is over is the loss reported (as a socket error, like any other).
TEST(LinkCatracaControladorQueNaoLe, AnAnswerTakenOnlyInPartResetsTheLink) {
  enum class Controlador { Escutando, VoltaAEscutar, NuncaMais };
  for (const Controlador caso : {Controlador::Escutando, Controlador::VoltaAEscutar, Controlador::NuncaMais}) {
    SCOPED_TRACE(static_cast<int>(caso));
    ControladorBruto controlador;
    DonoFalso dono;
    LinkComKernelQueAperta link(dono);  // the kernel takes the first half
    ErrosSocket erros(link);
    QElapsedTimer desdeAConexao;
    desdeAConexao.start();
    ASSERT_TRUE(controlador.Aceita(link));
    if (caso != Controlador::Escutando) controlador.FechaEscuta();
    NoticiasEstado noticias(link);
    QElapsedTimer desdeOReinicio;
    desdeOReinicio.start();
    // The controller was last heard as the connection was made: the
    // reconnection lasts until that silence is what an idle link survives.
    const qint64 janela = JanelaApos(desdeAConexao.elapsed());
    link.EnviarAcessoLiberado();
    EXPECT_TRUE(erros.mensagens.isEmpty());
    EXPECT_EQ(dono.status.mid(0, 2),
              QStringList({QStringLiteral("A catraca não recebeu uma resposta inteira; a conexão foi reiniciada. "
                                          "Conectando novamente."),
                           catraca::MsgErroEnvio}));
    // Meanwhile the link is seen connecting, never as a link lost, and told
    // once.
    EXPECT_EQ(noticias.estados, QStringList{"10"});
    const auto tentativas = [&] { return dono.status.filter(QStringLiteral("Tentando novamente.")).size(); };
    if (caso == Controlador::VoltaAEscutar) {
        // Refused a few times, then the controller is back.
        EXPECT_TRUE(Espera([&] { return tentativas() >= 2; }, 5000)) << dono.status.join('\n').toStdString();
        EXPECT_TRUE(link.Ativo());
        ASSERT_TRUE(controlador.VoltaAEscutar()) << std::strerror(errno);
    }
    if (caso == Controlador::NuncaMais) {
        EXPECT_TRUE(Espera([&] { return !erros.mensagens.isEmpty(); }, static_cast<int>(janela) + 5000));
        // Not before the window was over, and once.
        EXPECT_GE(desdeOReinicio.elapsed(), janela - 50);
        EXPECT_FALSE(link.Ativo());
        Espera([] { return false; }, 1500);
        EXPECT_EQ(erros.mensagens.size(), 1);
        // Refused at once, each attempt is tried again after a pause: a
        // few a second, never a busy loop.
        EXPECT_GE(tentativas(), 5);
        EXPECT_LE(tentativas(), catraca::SilencioSobrevivido / catraca::PausaReconexao + 2);
        EXPECT_EQ(dono.status.filter(QStringLiteral("Tentando novamente.")).first(),
                  QStringLiteral("A catraca recusou a conexão. Tentando novamente."));
        // The report says what happened over the whole window, for no less
        // than the time tried.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^A catraca recusou a conexão durante %1 s \\(%2 tentativas\\)\\.$")
                                           .arg(SegundosDaJanela(janela))
                                           .arg(tentativas() + 1))
                        .match(erros.mensagens.value(0))
                        .hasMatch())
            << erros.mensagens.value(0).toStdString();
        EXPECT_EQ(dono.status.last(), erros.mensagens.value(0));
        EXPECT_EQ(noticias.estados, QStringList({"10", "00"}));
    } else {
        EXPECT_GE(controlador.AceitaOutra(Prazo), 0);
        EXPECT_TRUE(Espera([&] { return link.Conectado(); }, Prazo));
        EXPECT_TRUE(erros.mensagens.isEmpty());
        EXPECT_EQ(noticias.estados, QStringList({"10", "11"}));
    }
    // The controller gets the head, then the reset: never a next answer
    // joined to it.
    const auto [lidos, fim] = controlador.LeAteOFim(5000);
    EXPECT_EQ(fim, ECONNRESET);
    EXPECT_EQ(lidos, stringToBytes(catraca::TextoAcessoLiberado).left(lidos.size()));
    EXPECT_LT(lidos.size(), stringToBytes(catraca::TextoAcessoLiberado).size());
  }
}

// A controller that reads, but slower than it is answered: answers wait
// unsent behind one another. The deadline counts from the OLDEST answer still
// unsent, however many newer ones keep coming: once it has waited past the
// deadline the link is reset (counting from the newest, the reset would wait
// until the buffer is full, answers meanwhile reaching the controller later
// and later).
TEST(LinkCatracaControladorLento, TheDeadlineCountsFromTheOldestAnswerStillUnsent) {
    ControladorBruto controlador(2048);
    DonoFalso dono;
    TClienteGPRS link(dono);
    ErrosSocket erros(link);
    link.SetPrazoDecisao(std::chrono::milliseconds(300));
    ASSERT_TRUE(controlador.Aceita(link));
    // 4 answers every 50 ms; the controller reads 60 bytes every 50 ms.
    const auto reiniciou = [&] {
        return dono.status.filter(QStringLiteral("A catraca parou de receber as respostas")).size() > 0;
    };
    QElapsedTimer t;
    t.start();
    qint64 resetEm = -1;
    while (t.elapsed() < 8000 && !reiniciou()) {
        for (int i = 0; i < 4; ++i) link.EnviarAcessoNegado();
        char bloco[60];
        [[maybe_unused]] const auto n = ::recv(controlador.Par(), bloco, sizeof bloco, MSG_DONTWAIT);
        Espera([] { return false; }, 50);
        if (reiniciou()) resetEm = t.elapsed();
    }
    ASSERT_TRUE(reiniciou()) << "enviadas sem reinício por 8 s";
    // The program's own reset: connected again, nothing reported.
    EXPECT_GE(controlador.AceitaOutra(Prazo), 0);
    EXPECT_TRUE(Espera([&] { return link.Conectado(); }, Prazo));
    EXPECT_TRUE(erros.mensagens.isEmpty()) << erros.mensagens.join(" | ").toStdString();
    // The buffer (tens of kilobytes as the kernel counts it) still had room:
    // answers were still being taken when the link was reset.
    EXPECT_LT(resetEm, 2500);
}

// "Desconectar" says goodbye to a controller that has everything; with
// answers still in the kernel it resets the link instead, so that none of
// them reaches the controller after the operator let go of it.
TEST(LinkCatracaFechamento, DisconnectingClosesGracefullyOnlyWithNothingQueued) {
    for (const bool comFila : {false, true}) {
        ControladorBruto controlador(2048);
        DonoFalso dono;
        TClienteGPRS link(dono);
        ASSERT_TRUE(controlador.Aceita(link));
        link.EnviarAcessoLiberado();
        if (comFila)
            for (int i = 0; i < 2000; ++i) link.EnviarAcessoNegado();
        else
            Espera([] { return false; }, 100);  // acknowledged by then
        link.Desativar();
        const auto [lidos, fim] = controlador.LeAteOFim(3000);
        EXPECT_EQ(fim, comFila ? ECONNRESET : 0) << (comFila ? "com fila" : "sem fila");
        EXPECT_TRUE(lidos.startsWith(stringToBytes(catraca::TextoAcessoLiberado)));
    }
}

TEST(LinkCatracaControladorQueNaoLe, AnswersAreNeverKeptAndTheLinkIsReset) {
    // The controller: a bare socket that accepts, writes cards from a
    // thread of its own and reads nothing until told.
    // Inherited by the accepted socket: a controller with a small buffer.
    const EscutaLocal escutaLocal = EscutaNoLaco(1, 4096);
    const int escuta = escutaLocal.fd;
    ASSERT_GE(escuta, 0);
    socklen_t tamanho = 0;

    DonoFalso dono;
    TClienteGPRS link(dono);
    ErrosSocket erros(link);
    link.SetPrazoDecisao(std::chrono::milliseconds(300));
    link.SetHost(QStringLiteral("127.0.0.1"));
    link.SetPort(escutaLocal.porta);
    link.Ativar();
    ASSERT_TRUE(Espera([&] { return link.Conectado(); }, Prazo));
    const int par = ::accept4(escuta, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(par, 0);
    int recebeBuffer = 0;
    tamanho = sizeof recebeBuffer;
    ::getsockopt(par, SOL_SOCKET, SO_RCVBUF, &recebeBuffer, &tamanho);
    int enviaBuffer = 0;
    tamanho = sizeof enviaBuffer;
    ::getsockopt(static_cast<int>(link.Socket().socketDescriptor()), SOL_SOCKET, SO_SNDBUF, &enviaBuffer, &tamanho);
    EXPECT_LE(enviaBuffer, 2 * TClienteGPRS::BufferEnvio);

    // Up to 20,000 cards; the controller reads nothing meanwhile.
    const QByteArray pedido = stringToBytes(SimuladorCatraca::TextoRequisicao(QStringLiteral("5")));
    // One at a time, as the controller sends them (of cards read together
    // only the newest is answered).
    std::atomic<bool> basta{false};
    std::thread escritor([par, pedido, &basta] {
        for (int i = 0; i < 20000 && !basta.load(); ++i) {
            if (::send(par, pedido.constData(), static_cast<size_t>(pedido.size()), MSG_NOSIGNAL) < 0) return;
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    });
    const auto reinicio = [&] { return dono.status.filter(QStringLiteral("reiniciada")); };
    const bool reiniciou = Espera([&] { return !reinicio().isEmpty(); }, 20000);
    basta = true;
    escritor.join();
    ASSERT_TRUE(reiniciou) << "respostas decididas: " << dono.codigos.size() << ", recusadas "
                           << dono.status.count(catraca::MsgErroEnvio);
    EXPECT_TRUE(reinicio().at(0).startsWith(QStringLiteral("A catraca parou de receber as respostas")))
        << reinicio().at(0).toStdString();
    // Connected again at once (the reset was the program's own), nothing
    // reported.
    const int outra = ::accept4(escuta, nullptr, nullptr, SOCK_CLOEXEC);
    EXPECT_GE(outra, 0);
    EXPECT_TRUE(Espera([&] { return link.Conectado(); }, Prazo));
    EXPECT_TRUE(erros.mensagens.isEmpty()) << erros.mensagens.join(" | ").toStdString();
    if (outra >= 0) ::close(outra);

    // The controller reads again: its own buffer's worth at most, then the
    // reset.
    QByteArray lidos;
    char bloco[4096];
    for (;;) {
        const ssize_t n = ::recv(par, bloco, sizeof bloco, 0);
        if (n <= 0) {
            EXPECT_TRUE(n == 0 || errno == ECONNRESET) << std::strerror(errno);
            break;
        }
        lidos.append(bloco, n);
    }
    ::close(par);
    ::close(escuta);
    // Whole answers, and at most the head of one that the controller's
    // window cut (the reset ends it).
    const QByteArray liberado = stringToBytes(catraca::TextoAcessoLiberado);
    const qsizetype inteiras = lidos.size() / liberado.size();
    QByteArray esperado;
    for (qsizetype i = 0; i < inteiras; ++i) esperado += liberado;
    esperado += liberado.left(lidos.size() % liberado.size());
    EXPECT_EQ(lidos, esperado);
    EXPECT_LE(inteiras, recebeBuffer / liberado.size() + 1)
        << "buffer do controlador " << recebeBuffer << ", decididas " << dono.codigos.size();
    EXPECT_LT(inteiras, dono.codigos.size());
}

// The link's socket as the link sets it once connected: keep-alive on,
// probes after 6 s idle, every 2 s, given up after 11 unanswered (a silence
// shorter than 20 s never ends an idle link; a dead path is found within
// 28 s); and while nothing is in flight, no limit on unacknowledged data
// (with one, the kernel would end an idle link at its second probe after ONE
// lost probe or reply, whatever the count).
TEST_F(LinkCatraca, KeepAliveCountsItsProbesOnAnIdleLink) {
    const int fd = static_cast<int>(link.Socket().socketDescriptor());
    ASSERT_GE(fd, 0);
    const auto opcao = [fd](int nivel, int nome) {
        int v = -1;
        socklen_t n = sizeof v;
        return ::getsockopt(fd, nivel, nome, &v, &n) == 0 ? v : -1;
    };
    const struct {
        const char* nome;
        int nivel, opcao, valor;
    } casos[] = {
        {"SO_KEEPALIVE", SOL_SOCKET, SO_KEEPALIVE, 1},
        {"TCP_KEEPIDLE", IPPROTO_TCP, TCP_KEEPIDLE, 6},
        {"TCP_KEEPINTVL", IPPROTO_TCP, TCP_KEEPINTVL, 2},
        {"TCP_KEEPCNT", IPPROTO_TCP, TCP_KEEPCNT, 11},
        {"TCP_USER_TIMEOUT", IPPROTO_TCP, TCP_USER_TIMEOUT, 0},
    };
    for (const auto& c : casos) EXPECT_EQ(opcao(c.nivel, c.opcao), c.valor) << c.nome;
    // Still so after a card answered and acknowledged.
    sim.EnviaRequisicao(QStringLiteral("1"));
    ASSERT_TRUE(sim.AguardaRecebidos(1, Prazo));
    EXPECT_TRUE(Espera([&] { return link.TempoLimiteUsuarioAtual() == 0; }, 1000)) << link.TempoLimiteUsuarioAtual();
}

// The limit on unacknowledged data acts only while an answer is in flight:
// on with the first answer the controller has not acknowledged (here a
// controller that stopped reading, its small buffer full), off again once
// it has them all.
TEST(LinkCatracaControladorQueNaoLe, TheUnacknowledgedLimitIsOnOnlyWhileAnAnswerIsInFlight) {
    ControladorBruto controlador(2048);
    DonoFalso dono;
    TClienteGPRS link(dono);
    ErrosSocket erros(link);
    ASSERT_TRUE(controlador.Aceita(link));
    EXPECT_EQ(link.TempoLimiteUsuarioAtual(), 0);
    const int fd = static_cast<int>(link.Socket().socketDescriptor());
    int naoEnviados = 0;
    for (int i = 0; i < 2000 && naoEnviados == 0; ++i) {
        link.EnviarAcessoNegado();
        ::ioctl(fd, SIOCOUTQNSD, &naoEnviados);
    }
    ASSERT_GT(naoEnviados, 0) << "o controlador recebeu tudo";
    EXPECT_EQ(link.TempoLimiteUsuarioAtual(), static_cast<int>(catraca::LimiteSemConfirmacao.count()));
    // The controller reads everything: acknowledged, the limit goes off.
    const auto leTudo = [&] {
        char bloco[4096];
        while (::recv(controlador.Par(), bloco, sizeof bloco, MSG_DONTWAIT) > 0) {
        }
        int fila = -1;
        ::ioctl(fd, SIOCOUTQ, &fila);
        return fila == 0 && link.TempoLimiteUsuarioAtual() == 0;
    };
    EXPECT_TRUE(Espera(leTudo, 1000)) << link.TempoLimiteUsuarioAtual();
    EXPECT_TRUE(link.Conectado());
    EXPECT_TRUE(erros.mensagens.isEmpty());
}

// An address that takes the connection attempt and never answers it (here a
// listening socket whose queue is full: the kernel drops every further
// handshake): the attempt is given up after 8 s, said so, not when the
// kernel gives up minutes later; the operator's own attempt is not tried
// again.
TEST(LinkCatracaSemServidor, AnAddressThatNeverAnswersIsGivenUpAfterEightSeconds) {
    const EscutaLocal escutaLocal = EscutaNoLaco(0);
    const int escuta = escutaLocal.fd;
    ASSERT_GE(escuta, 0);
    const std::vector<int> fila = EncheFilaDeEscuta(escutaLocal.porta);
    DonoFalso dono;
    TClienteGPRS link(dono);
    ErrosSocket erros(link);
    link.SetHost(QStringLiteral("127.0.0.1"));
    link.SetPort(escutaLocal.porta);
    QElapsedTimer relogio;
    relogio.start();
    link.Ativar();
    const bool informou = Espera([&] { return !erros.mensagens.isEmpty(); }, 10000);
    const qint64 ms = relogio.elapsed();
    EXPECT_TRUE(informou) << "nada em 10 s; conectado: " << link.Conectado();
    EXPECT_GE(ms, 8000 - 5);
    EXPECT_LT(ms, 8900);
    EXPECT_FALSE(link.Ativo());
    EXPECT_EQ(erros.mensagens, QStringList{"A catraca não respondeu à conexão em 8 s."});
    Espera([] { return false; }, 300);
    EXPECT_EQ(erros.mensagens.size(), 1);
    EXPECT_FALSE(link.Ativo());
    for (const int c : fila) ::close(c);
    ::close(escuta);
}

// Every option the link sets on its socket is checked: a connection on which
// the kernel refuses one (a reset on close above all: without it answers
// could be delivered after the program is gone) is reported, closed and
// never used; nothing is written on it.
TEST(LinkCatracaOpcoes, UmaOpcaoRecusadaNaoDeixaOLinkEmUso) {
    const struct {
        const char* nome;
        int nivel, opcao;
    } casos[] = {
        {"SO_LINGER", SOL_SOCKET, SO_LINGER},
        {"SO_KEEPALIVE", SOL_SOCKET, SO_KEEPALIVE},
        {"TCP_KEEPCNT", IPPROTO_TCP, TCP_KEEPCNT},
        {"TCP_USER_TIMEOUT", IPPROTO_TCP, TCP_USER_TIMEOUT},
        {"TCP_NODELAY", IPPROTO_TCP, TCP_NODELAY},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        class LinkComKernelQueRecusa : public TClienteGPRS {
        public:
            LinkComKernelQueRecusa(IDonoLink& dono, int nivel, int opcao)
                : TClienteGPRS(dono), nivel_(nivel), opcao_(opcao) {}

        protected:
            bool DefineOpcao(int fd, int nivel, int nome, const void* valor, socklen_t tamanho) override {
                if (nivel == nivel_ && nome == opcao_) {
                    errno = ENOPROTOOPT;
                    return false;
                }
                return TClienteGPRS::DefineOpcao(fd, nivel, nome, valor, tamanho);
            }

        private:
            int nivel_, opcao_;
        };
        ControladorBruto controlador;
        DonoFalso dono;
        LinkComKernelQueRecusa link(dono, c.nivel, c.opcao);
        ErrosSocket erros(link);
        link.SetHost(QStringLiteral("127.0.0.1"));
        link.SetPort(controlador.Porta());
        link.Ativar();
        ASSERT_TRUE(Espera([&] { return !erros.mensagens.isEmpty(); }, Prazo));
        EXPECT_EQ(erros.mensagens.size(), 1);
        EXPECT_TRUE(erros.mensagens.at(0).contains(QLatin1String(c.nome))) << erros.mensagens.at(0).toStdString();
        EXPECT_EQ(dono.status.filter(QLatin1String(c.nome)).size(), 1) << dono.status.join('\n').toStdString();
        EXPECT_FALSE(link.Ativo());
        EXPECT_FALSE(link.Conectado());
        link.EnviarAcessoLiberado();
        // The controller's end: the connection ends with nothing read.
        const int par = controlador.AceitaOutra(Prazo);
        ASSERT_GE(par, 0);
        QByteArray lidos;
        ssize_t n = -1;
        Espera([&] {
            char b[64];
            n = ::recv(par, b, sizeof b, MSG_DONTWAIT);
            if (n > 0) lidos.append(b, n);
            return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
        }, Prazo);
        EXPECT_TRUE(lidos.isEmpty());
        EXPECT_LE(n, 0);
        ::close(par);
    }
}

// What the link learnt of the path belongs to one controller: the shortest
// round trip it measured and the estimate carried to its next connection
// are kept across its own connections to the same host and port, and
// forgotten when either changes.
TEST_F(LinkCatraca, OQueSeAprendeuDaRedeEsqueceSeComOutroControlador) {
    const auto mede = [&] {
        link.EnviarAcessoNegado();
        return Espera([&] { return link.UltimaMedida().count() > 0 && link.MenorIdaEVolta().count() > 0; }, Prazo);
    };
    const auto desconecta = [&] {
        link.Desativar();
        return Espera([&] { return !sim.Conectado(); }, Prazo);
    };
    const struct {
        const char* nome;
        std::function<void()> muda;
        bool esquece;
    } casos[] = {
        {"mesmo endereço", [&] { link.SetHost(QStringLiteral("127.0.0.1")); link.SetPort(sim.Porta()); }, false},
        {"outra porta", [&] { link.SetPort(sim.Porta() + 1); link.SetPort(sim.Porta()); }, true},
        {"outro host", [&] { link.SetHost(QStringLiteral("localhost")); link.SetHost(QStringLiteral("127.0.0.1")); },
         true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        if (!link.Conectado()) Conecta();
        ASSERT_TRUE(mede());
        ASSERT_TRUE(desconecta());
        EXPECT_GT(link.MenorIdaEVolta().count(), 0);
        EXPECT_GT(link.IdaEVoltaHerdada().count(), 0);
        c.muda();
        EXPECT_EQ(link.MenorIdaEVolta().count() == 0, c.esquece);
        EXPECT_EQ(link.IdaEVoltaHerdada().count() == 0, c.esquece);
    }
}


// "Desconectar" while the link reconnects by itself (between two attempts)
// ends the attempts at once: no attempt after it, nothing reported, the link
// told inactive.
TEST(LinkCatracaReconexao, DisconnectingDuringItsOwnReconnectionEndsIt) {
    {
        const bool emPausa = true;
        ControladorBruto controlador;
        DonoFalso dono;
        LinkComKernelQueAperta link(dono);
        ErrosSocket erros(link);
        ASSERT_TRUE(controlador.Aceita(link));
        NoticiasEstado noticias(link);
        if (emPausa) controlador.FechaEscuta();
        link.EnviarAcessoLiberado();
        if (emPausa) {
            // Refused once: the next attempt waits for its pause.
            ASSERT_TRUE(Espera([&] { return !dono.status.filter(QStringLiteral("Tentando novamente.")).isEmpty(); },
                               Prazo));
            ASSERT_TRUE(controlador.VoltaAEscutar()) << std::strerror(errno);
        }
        ASSERT_TRUE(link.Ativo());
        ASSERT_FALSE(link.Conectado());
        link.Desativar();
        EXPECT_FALSE(link.Ativo());
        const qsizetype linhas = dono.status.size();
        // Listening (again): a further attempt would be taken here.
        const int outra = controlador.AceitaOutra(3 * static_cast<int>(catraca::PausaReconexao.count()));
        EXPECT_LT(outra, 0) << "o link tentou de novo depois de Desconectar";
        if (outra >= 0) ::close(outra);
        EXPECT_EQ(dono.status.size(), linhas) << dono.status.join('\n').toStdString();
        EXPECT_TRUE(erros.mensagens.isEmpty());
        EXPECT_EQ(noticias.estados, QStringList({"10", "00"}));
    }
}

// A controller whose connection queue is full never answers an attempt: the
// attempts of the link's own reconnection are cut so that the last ends with
// the window, and the report names the whole window and what it met.
TEST(LinkCatracaReconexao, AnAttemptNeverOutlastsTheWindow) {
    ControladorBruto controlador;
    DonoFalso dono;
    LinkComKernelQueAperta link(dono);
    ErrosSocket erros(link);
    QElapsedTimer desdeAConexao;
    desdeAConexao.start();
    ASSERT_TRUE(controlador.Aceita(link));
    // The controller no longer answers a new connection.
    const std::vector<int> fila = EncheFilaDeEscuta(controlador.Porta());
    QElapsedTimer desdeOReinicio;
    desdeOReinicio.start();
    const qint64 janela = JanelaApos(desdeAConexao.elapsed());
    link.EnviarAcessoLiberado();
    const qint64 tentativa = catraca::TempoConexao.count();
    ASSERT_TRUE(Espera([&] { return !erros.mensagens.isEmpty(); }, static_cast<int>(janela + tentativa) + 2000));
    const qint64 ms = desdeOReinicio.elapsed();
    EXPECT_GE(ms, janela - 50);
    // Uncut, the last attempt would take its whole 8 s, past the window.
    EXPECT_LT(ms, catraca::SilencioSobrevivido.count() + 2000);
    const int tentativas = static_cast<int>((ms + tentativa - 1) / tentativa);
    ASSERT_EQ(erros.mensagens.size(), 1);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^A catraca não respondeu à conexão durante %1 s \\(%2 tentativas\\)\\.$")
                                       .arg(SegundosDaJanela(janela))
                                       .arg(tentativas))
                    .match(erros.mensagens[0])
                    .hasMatch())
        << erros.mensagens[0].toStdString();
    EXPECT_EQ(dono.status.filter(QStringLiteral("Tentando novamente.")).size(), tentativas - 1);
    EXPECT_FALSE(link.Ativo());
    for (const int c : fila) ::close(c);
}

// A controller that takes connections and never takes an answer would have
// the link reset and reconnect for as long as the program runs: after three
// connections in a row on which it read no answer, each ended by a reset of
// the link's own, the loss is reported like any lost link and left to the
// operator. A connection on which the controller read an answer (and sent
// its next card) starts the count again; answers its kernel acknowledged
// and that wait there unread do not.
TEST(LinkCatracaReconexao, ThreeConnectionsWithoutAnAnswerReadAreReported) {
    // A small device's buffer, which holds what it holds.
    ControladorBruto controlador(2048);
    DonoFalso dono;
    LinkComKernelQueAperta link(dono);
    ErrosSocket erros(link);
    ASSERT_TRUE(controlador.Aceita(link));
    std::vector<int> pares;
    // One answer taken in part (a reset), and the new connection taken.
    const auto reinicia = [&] {
        link.aperta = true;
        link.EnviarAcessoLiberado();
        if (!erros.mensagens.isEmpty()) return false;
        const int par = controlador.AceitaOutra(Prazo);
        if (par < 0) return false;
        pares.push_back(par);
        return Espera([&] { return link.Conectado(); }, Prazo);
    };
    ASSERT_TRUE(reinicia());
    // A whole answer, acknowledged by the controller's kernel, not read.
    link.aperta = false;
    link.EnviarAcessoNegado();
    ASSERT_TRUE(Espera([&] { return link.UltimaMedida().count() > 0; }, Prazo));
    ASSERT_TRUE(reinicia());
    // On this connection the controller works for a while: it sends a card,
    // reads its answer, and so on.
    link.aperta = false;
    const QByteArray liberado = stringToBytes(catraca::TextoAcessoLiberado);
    const QByteArray cartao = stringToBytes(SimuladorCatraca::TextoRequisicao(QStringLiteral("7")));
    for (int i = 0; i < 30; ++i) {
        ASSERT_EQ(::send(pares.back(), cartao.constData(), static_cast<size_t>(cartao.size()), MSG_NOSIGNAL),
                  cartao.size());
        QByteArray lidos;
        ASSERT_TRUE(Espera([&] {
            char b[256];
            const ssize_t n = ::recv(pares.back(), b, sizeof b, MSG_DONTWAIT);
            if (n > 0) lidos.append(b, n);
            return lidos.size() >= liberado.size();
        }, Prazo));
        ASSERT_EQ(lidos, liberado);
    }
    ASSERT_TRUE(reinicia());
    ASSERT_TRUE(reinicia());
    ASSERT_TRUE(reinicia());
    EXPECT_TRUE(erros.mensagens.isEmpty()) << erros.mensagens.join(" | ").toStdString();
    // The third in a row.
    link.aperta = true;
    link.EnviarAcessoLiberado();
    const QString relato = QStringLiteral("A catraca não leu nenhuma resposta em 3 conexões seguidas; o sistema deixou "
                                          "de reconectar. Verifique a catraca e conecte novamente.");
    ASSERT_TRUE(Espera([&] { return !erros.mensagens.isEmpty(); }, Prazo));
    EXPECT_EQ(erros.mensagens, QStringList{relato});
    EXPECT_FALSE(link.Ativo());
    EXPECT_TRUE(dono.status.contains(relato)) << dono.status.join('\n').toStdString();
    const int outra = controlador.AceitaOutra(2 * static_cast<int>(catraca::PausaReconexao.count()));
    EXPECT_LT(outra, 0) << "o link tentou de novo";
    if (outra >= 0) ::close(outra);
    // The operator's own attempt is a new start.
    link.aperta = false;
    link.Ativar();
    const int par = controlador.AceitaOutra(Prazo);
    EXPECT_GE(par, 0);
    EXPECT_TRUE(Espera([&] { return link.Conectado(); }, Prazo));
    if (par >= 0) ::close(par);
    for (const int p : pares) ::close(p);
}
