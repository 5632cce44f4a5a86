// When the link gives up connecting again by itself, and what a connection
// that ends leaves in the status log: over a loopback socket, with a bare
// socket as the controller, sending its cards and reading the answers only
// when the test says.
#include "catraca/clientegprs.h"
#include "controladores.h"
#include "donofalso.h"

#include "apoio/espera.h"
#include "catraca/quadro.h"
#include "catraca/requisicao.h"
#include "plataforma/temposcatraca.h"
#include "simuladorcatraca.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr int Prazo = 5000;

const QString TextoDesistencia =
    QStringLiteral("A catraca não leu nenhuma resposta em 3 conexões seguidas; o sistema deixou de reconectar. "
                   "Verifique a catraca e conecte novamente.");
const QString ParouDeReceber = QStringLiteral("A catraca parou de receber as respostas");

// The controller, with a small device's receive buffer.
class ControladorNoLaco : public ControladorDeTeste {
public:
    ControladorNoLaco() : ControladorDeTeste(EscutaNoLaco(4, 2048)) {}
};

class LinkCatracaReiniciosProprios : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(controlador.Escutando()) << std::strerror(errno);
        link.SetPrazoDecisao(300ms);
        link.SetHost(QStringLiteral("127.0.0.1"));
        link.SetPort(controlador.Porta());
    }

    // The link's connection taken by the controller, established on both
    // ends: the operator's (Ativar) or the link's own.
    bool AceitaALigacao() { return controlador.Aceita(Prazo) && Espera([&] { return link.Conectado(); }, Prazo); }

    // A card the controller sends and whose answer it reads.
    QString CartaoLido(const QString& codigo) {
        if (!controlador.EnviaCartao(codigo)) return QStringLiteral("não escrito");
        const QString r = controlador.LeResposta(Prazo);
        return r.isEmpty() ? QStringLiteral("nada em 5 s") : r;
    }

    // The controller keeps sending a card every 50 ms and reads nothing,
    // until the link resets because it stopped reading or reports a lost
    // link. The cards sent meanwhile.
    int CartoesSemLerAteOReinicio() {
        const qsizetype reiniciosAntes = dono.status.filter(ParouDeReceber).size();
        int cartoes = 0;
        Espera([&] {
            if (dono.status.filter(ParouDeReceber).size() > reiniciosAntes || !erros.mensagens.isEmpty()) return true;
            if (controlador.EnviaCartao(QStringLiteral("7%1").arg(cartoes))) ++cartoes;
            Espera([] { return false; }, 50);
            return false;
        }, 20000);
        return cartoes;
    }

    int ReiniciosPorNaoLer() const { return static_cast<int>(dono.status.filter(ParouDeReceber).size()); }

    ControladorNoLaco controlador;
    DonoFalso dono;
    TClienteGPRS link{dono};
    ErrosSocket erros{link};
};

// The end of a status log, for a failure's message.
std::string FimDoLog(const QStringList& status) {
    return status.mid(std::max<qsizetype>(0, status.size() - 12)).join('\n').toStdString();
}

// What the controller's kernel told the link's of its window, as the link's
// socket sees it now.
quint32 JanelaAnunciada(TClienteGPRS& link) {
    tcp_info info{};
    socklen_t t = sizeof info;
    ::getsockopt(static_cast<int>(link.Socket().socketDescriptor()), IPPROTO_TCP, TCP_INFO, &info, &t);
    return info.tcpi_snd_wnd;
}

}  // namespace

// A controller that reads its answers for a while and then stalls (its
// small buffer fills): the link resets because it stopped reading and
// connects again. The answers it read show a controller that takes
// answers, so such resets are not the circle of a controller that takes
// none: three rounds in a row, and each time the link is back and answers
// the next card; nothing is reported and the link never gives up.
TEST_F(LinkCatracaReiniciosProprios, UmaCatracaQueLeuAsRespostasNaoEDeixadaAoOperador) {
    constexpr int CartoesLidos = 30;
    link.Ativar();
    ASSERT_TRUE(AceitaALigacao()) << "o link não conectou";
    for (int rodada = 1; rodada <= 3; ++rodada) {
        SCOPED_TRACE(rodada);
        quint32 janelaMenor = 0xFFFFFFFFu, janelaMaior = 0;
        for (int i = 0; i < CartoesLidos; ++i) {
            ASSERT_EQ(CartaoLido(QStringLiteral("%1%2").arg(rodada).arg(i, 2, 10, QLatin1Char('0'))),
                      catraca::TextoAcessoLiberado)
                << "cartão " << i << "\n" << FimDoLog(dono.status);
            // The acknowledgement (and the window it carries) is back by now.
            Espera([] { return false; }, 5);
            janelaMenor = std::min(janelaMenor, JanelaAnunciada(link));
            janelaMaior = std::max(janelaMaior, JanelaAnunciada(link));
        }
        const int reiniciosAntes = ReiniciosPorNaoLer();
        QElapsedTimer t;
        t.start();
        const int semLer = CartoesSemLerAteOReinicio();
        std::printf("[ rodada %d ] %d respostas lidas (%lld bytes; janela anunciada %u a %u); depois %d cartões sem "
                    "ler até o reinício (%lld ms)\n",
                    rodada, CartoesLidos, static_cast<long long>(CartoesLidos * stringToBytes(catraca::TextoAcessoLiberado).size()),
                    janelaMenor, janelaMaior, semLer, static_cast<long long>(t.elapsed()));
        ASSERT_TRUE(erros.mensagens.isEmpty()) << erros.mensagens.join(" | ").toStdString() << "\n"
                                               << FimDoLog(dono.status);
        ASSERT_EQ(ReiniciosPorNaoLer(), reiniciosAntes + 1) << "sem reinício em 20 s";
        // The link connects again by itself; its first card is the next
        // round's (or the one below).
        ASSERT_TRUE(AceitaALigacao()) << "o link não voltou\n" << FimDoLog(dono.status);
    }
    EXPECT_EQ(CartaoLido(QStringLiteral("9")), catraca::TextoAcessoLiberado);
    EXPECT_TRUE(erros.mensagens.isEmpty()) << erros.mensagens.join(" | ").toStdString();
    EXPECT_FALSE(dono.status.contains(TextoDesistencia)) << FimDoLog(dono.status);
    EXPECT_EQ(controlador.Conexoes(), 4);
}

// A controller that takes the connections and never reads an answer: each
// connection ends with the answers waiting unsent past the deadline, and
// the third such reset in a row is not followed by another connection. The
// loss is reported once and left to the operator, whose own attempt
// connects again.
TEST_F(LinkCatracaReiniciosProprios, UmaCatracaQueNuncaLeEDeixadaAoOperadorNoTerceiroReinicio) {
    link.Ativar();
    ASSERT_TRUE(AceitaALigacao()) << "o link não conectou";
    int reinicios = 0;
    while (erros.mensagens.isEmpty() && reinicios < 3) {
        const int semLer = CartoesSemLerAteOReinicio();
        ASSERT_TRUE(ReiniciosPorNaoLer() > reinicios || !erros.mensagens.isEmpty()) << "sem reinício em 20 s";
        reinicios = ReiniciosPorNaoLer();
        std::printf("[ catraca que nunca lê ] reinício %d depois de %d cartões%s\n", reinicios, semLer,
                    erros.mensagens.isEmpty() ? "" : "; o link desistiu");
        if (erros.mensagens.isEmpty()) {
            ASSERT_TRUE(AceitaALigacao()) << "o link não voltou";
        }
    }
    EXPECT_EQ(reinicios, 3);
    ASSERT_EQ(erros.mensagens.size(), 1) << erros.mensagens.join(" | ").toStdString();
    EXPECT_EQ(erros.mensagens[0].toStdString(), TextoDesistencia.toStdString());
    EXPECT_FALSE(link.Ativo());
    // Nothing connects again, nothing more is reported.
    EXPECT_FALSE(controlador.Aceita(static_cast<int>(2 * catraca::PausaReconexao.count()))) << "o link tentou de novo";
    EXPECT_EQ(erros.mensagens.size(), 1);
    // The operator's own attempt.
    link.Ativar();
    EXPECT_TRUE(AceitaALigacao()) << "o operador não conectou";
    EXPECT_EQ(CartaoLido(QStringLiteral("9")), catraca::TextoAcessoLiberado);
}

// The controller sends a card and ends its side of the connection at once
// (it shuts its sending side, or closes): the link finds both together.
// The card is still in the status log as any card is (its text, then an
// empty line), before the connection's end is reported; answering it is
// moot.
TEST(LinkCatracaFimDaConexao, UmCartaoLidoComOFimDaConexaoVaiAoLog) {
    const struct {
        const char* nome;
        bool fecha;  // close; otherwise shutdown of the sending side
    } casos[] = {{"shutdown", false}, {"close", true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const EscutaLocal escuta = EscutaNoLaco(1);
        ASSERT_GE(escuta.fd, 0);
        DonoFalso dono;
        TClienteGPRS link(dono);
        ErrosSocket erros(link);
        link.SetHost(QStringLiteral("127.0.0.1"));
        link.SetPort(escuta.porta);
        link.Ativar();
        ASSERT_TRUE(Espera([&] { return link.Conectado(); }, Prazo));
        const int par = ::accept4(escuta.fd, nullptr, nullptr, SOCK_CLOEXEC);
        ASSERT_GE(par, 0);
        const QString texto = SimuladorCatraca::TextoRequisicao(QStringLiteral("5"));
        const QByteArray quadro = stringToBytes(texto);
        // Both reach the link's socket before the link (this thread) looks.
        ASSERT_EQ(::send(par, quadro.constData(), static_cast<size_t>(quadro.size()), MSG_NOSIGNAL), quadro.size());
        if (c.fecha) {
            ::close(par);
        } else {
            ::shutdown(par, SHUT_WR);
        }
        ASSERT_TRUE(Espera([&] { return !erros.mensagens.isEmpty(); }, Prazo)) << "o fim da conexão não foi informado";
        Espera([] { return false; }, 100);
        const QStringList linhas = TrataTextoRecebido(texto).linhasLog;
        ASSERT_EQ(linhas.join('|').toStdString(), (texto + QLatin1Char('|')).toStdString());
        const qsizetype onde = dono.status.indexOf(texto);
        EXPECT_GE(onde, 0) << FimDoLog(dono.status);
        EXPECT_EQ(dono.status.mid(onde, linhas.size()).join('|').toStdString(), linhas.join('|').toStdString());
        std::printf("[ cartão com o fim da conexão, %s ] log: %s\n", c.nome, qPrintable(dono.status.join(QStringLiteral(" | "))));
        EXPECT_FALSE(link.Ativo());
        EXPECT_EQ(erros.mensagens.size(), 1);
        if (!c.fecha) ::close(par);
        ::close(escuta.fd);
    }
}
