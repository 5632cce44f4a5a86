// The link's answers waiting in its kernel, over a network of the test's own
// (two private network namespaces and a relay that delays every packet):
// answers the kernel has not sent yet (the controller stopped reading) are
// not answers on the wire waiting for their acknowledgement (a slow
// network).
#include "catraca/clientegprs.h"

#include "apoio/espera.h"
#include "apoio/redeatrasada.h"
#include "catraca/requisicao.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <chrono>
#include <functional>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Lado = RedeAtrasada::Lado;

class DonoQueNega : public IDonoLink {
public:
    QStringList status;
    void AdicionaStatus(const QString& linha) override { status << linha; }
    bool MesaLivre(const QString&, const TPrazoCartao&) override { return false; }
};

// Runs f with this very thread in the side's namespace, then brings it back:
// a socket Qt makes during f (a connection to an address) belongs to that
// namespace, while it stays on this thread and its event loop.
bool NestaThreadNoNamespace(const RedeAtrasada& rede, Lado lado, const std::function<void()>& f) {
    const int proprio = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    if (proprio < 0) return false;
    if (::setns(rede.Namespace(lado), CLONE_NEWNET) != 0) {
        ::close(proprio);
        return false;
    }
    f();
    const bool voltou = ::setns(proprio, CLONE_NEWNET) == 0;
    ::close(proprio);
    if (!voltou) std::abort();  // the rest of the tests would run in the test's network
    return true;
}

// Bytes the kernel holds for the socket: `pedido` SIOCOUTQ (written, not yet
// acknowledged) or SIOCOUTQNSD (not yet sent).
int Fila(int fd, unsigned long pedido) {
    int n = -1;
    return ::ioctl(fd, pedido, &n) == 0 ? n : -1;
}

}  // namespace

// Answers sent by hand while the controller reads over a network whose round
// trip (0.5 s) is longer than the deadline (0.3 s): each waits for its
// acknowledgement past the deadline, but it has left; the link stays. A
// controller that stops reading, on the same network with no delay, leaves
// answers unsent in the kernel: once the oldest has waited past the deadline
// the link is reset.
TEST(LinkCatracaFilaEnvio, SoRespostasNaoEnviadasAlemDoPrazoReiniciamOLink) {
    struct Caso {
        const char* nome;
        std::chrono::milliseconds atrasoUmSentido;
        bool controladorLe;
        int respostas;
        bool reinicia;
    } casos[] = {
        {"enviadas, sem confirmação (rede lenta)", 250ms, true, 4, false},
        {"não enviadas (controlador parou de ler)", 0ms, false, 400, true},
    };
    const auto prazo = 300ms;
    for (const Caso& c : casos) {
        RedeAtrasada rede;
        ASSERT_TRUE(rede.Pronta()) << rede.Erro().toStdString();
        rede.DefineAtraso(c.atrasoUmSentido);
        // The controller: a small device's receive buffer, in its namespace.
        int escuta = -1;
        rede.NoNamespace(Lado::Controlador, [&] { escuta = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); });
        ASSERT_GE(escuta, 0) << c.nome;
        const int pequeno = 2048;
        ::setsockopt(escuta, SOL_SOCKET, SO_RCVBUF, &pequeno, sizeof pequeno);
        sockaddr_in e{};
        e.sin_family = AF_INET;
        ::inet_pton(AF_INET, RedeAtrasada::IpControlador, &e.sin_addr);
        ASSERT_EQ(::bind(escuta, reinterpret_cast<sockaddr*>(&e), sizeof e), 0) << c.nome;
        ASSERT_EQ(::listen(escuta, 1), 0) << c.nome;
        socklen_t t = sizeof e;
        ::getsockname(escuta, reinterpret_cast<sockaddr*>(&e), &t);

        DonoQueNega dono;
        TClienteGPRS link(dono);
        QStringList erros;
        QObject::connect(&link, &TClienteGPRS::ErroSocket, [&](const QString& m) { erros << m; });
        link.SetPrazoDecisao(prazo);
        link.SetHost(QString::fromLatin1(RedeAtrasada::IpControlador));
        link.SetPort(ntohs(e.sin_port));
        ASSERT_TRUE(NestaThreadNoNamespace(rede, Lado::Programa, [&] { link.Ativar(); })) << c.nome;
        ASSERT_TRUE(Espera([&] { return link.Conectado(); }, 10000)) << c.nome;
        pollfd p{escuta, POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 5000), 1) << c.nome;
        const int par = ::accept4(escuta, nullptr, nullptr, SOCK_CLOEXEC);
        ASSERT_GE(par, 0) << c.nome;
        const int fd = static_cast<int>(link.Socket().socketDescriptor());

        QByteArray lidos;
        const auto le = [&] {
            char bloco[4096];
            for (ssize_t n; c.controladorLe && (n = ::recv(par, bloco, sizeof bloco, MSG_DONTWAIT)) > 0;)
                lidos.append(bloco, n);
        };
        // The reset is the link's own: it says why and goes on connecting
        // (from this thread's own network here, where the controller is not:
        // the attempts fail and are tried again, nothing reported meanwhile).
        const auto reiniciou = [&] {
            return !dono.status.filter(QStringLiteral("A catraca parou de receber as respostas")).isEmpty();
        };
        for (int i = 0; i < c.respostas; ++i) link.EnviarAcessoNegado();
        // Past the deadline: what the kernel still holds, and of that how
        // much it has not sent.
        Espera([&] {
            le();
            return false;
        }, static_cast<int>(prazo.count()) + 50);
        if (c.reinicia) {
            EXPECT_TRUE(reiniciou() || Fila(fd, SIOCOUTQNSD) > 0) << c.nome;
        } else {
            ASSERT_TRUE(link.Ativo()) << c.nome << ": " << erros.join(" | ").toStdString();
            EXPECT_GT(Fila(fd, SIOCOUTQ), 0) << c.nome << ": as respostas já foram confirmadas";
            EXPECT_EQ(Fila(fd, SIOCOUTQNSD), 0) << c.nome;
        }
        // Time for the acknowledgements (or for a reset).
        Espera([&] {
            le();
            return c.reinicia ? reiniciou() : lidos.size() >= c.respostas * 35 && Fila(fd, SIOCOUTQ) == 0;
        }, 3000);
        EXPECT_EQ(reiniciou(), c.reinicia) << c.nome << ": " << dono.status.join(" | ").toStdString();
        EXPECT_TRUE(link.Ativo()) << c.nome << ": " << erros.join(" | ").toStdString();
        EXPECT_TRUE(erros.isEmpty()) << c.nome << ": " << erros.join(" | ").toStdString();
        link.Desativar();
        if (!c.reinicia) {
            EXPECT_EQ(lidos, stringToBytes(catraca::TextoAcessoNegado).repeated(c.respostas)) << c.nome;
        }
        ::close(par);
        ::close(escuta);
    }
}
