// The real program and a controller across a network that is slow or dead,
// both ways and for every packet, TCP acknowledgements included: the program
// runs in a network namespace of its own, the controller listens in another,
// and the test's relay between them delays or drops what passes
// (apoio/redeatrasada.h). The program reaches its database through the
// server's Unix socket, which no network namespace hides.
//
// A slow network is no reason to reset the link: every card is answered and
// the connection stays. A dead one is noticed: the program says it lost the
// link within a minute, though the controller never closed anything.
#include "controladorhostil.h"
#include "programa.h"
#include "simuladorcatraca.h"

#include "apoio/espera.h"
#include "apoio/redeatrasada.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

using Lado = RedeAtrasada::Lado;


sockaddr_in Endereco(const char* ip, quint16 porta) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(porta);
    ::inet_pton(AF_INET, ip, &a.sin_addr);
    return a;
}

quint16 PortaLocal(int fd) {
    sockaddr_in a{};
    socklen_t n = sizeof a;
    if (fd < 0 || ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n) != 0) return 0;
    return ntohs(a.sin_port);
}

// A TCP socket of the side's namespace, listening on its address (any port).
int EscutaNo(const RedeAtrasada& rede, Lado lado, const char* ip) {
    int fd = -1;
    rede.NoNamespace(lado, [&] { fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); });
    const sockaddr_in a = Endereco(ip, 0);
    if (fd >= 0 && (::bind(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 4) != 0)) {
        ::close(fd);
        fd = -1;
    }
    return fd;
}

// Whether the descriptor becomes readable within the time (poll, no event
// loop: nothing of the test's runs on it here).
bool Legivel(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, ms) > 0;
}

// Bytes the program's end of its connection to that port holds unsent or
// unacknowledged, from the TCP table of the program's namespace (-1 when the
// connection is not there).
qint64 NaoConfirmadosNoPrograma(const RedeAtrasada& rede, quint16 portaControlador) {
    qint64 fila = -1;
    rede.NoNamespace(Lado::Programa, [&] {
        QFile f(QStringLiteral("/proc/thread-self/net/tcp"));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return;
        const QString remota = QStringLiteral(":%1").arg(portaControlador, 4, 16, QLatin1Char('0')).toUpper();
        for (const QByteArray& linha : f.readAll().split('\n')) {
            const QStringList c = QString::fromLatin1(linha).simplified().split(QLatin1Char(' '));
            // sl, local, remote, state (01: established), tx_queue:rx_queue
            if (c.size() < 5 || !c[2].endsWith(remota) || c[3] != QLatin1String("01")) continue;
            fila = c[4].section(QLatin1Char(':'), 0, 0).toLongLong(nullptr, 16);
        }
    });
    return fila;
}

// The controller, listening in its namespace; the program connects to it. A
// thread of its own reads the answers and cuts them into frames; the test
// writes from its own thread.
class ControladorNaRede {
public:
    enum class Fim { Aberta, Encerrada, Reiniciada, Falhou };

    explicit ControladorNaRede(const RedeAtrasada& rede)
        : escuta_(EscutaNo(rede, Lado::Controlador, RedeAtrasada::IpControlador)) {}
    ~ControladorNaRede() {
        parar_ = true;
        if (leitor_.joinable()) leitor_.join();
        if (conexao_ >= 0) ::close(conexao_);
        if (escuta_ >= 0) ::close(escuta_);
    }
    ControladorNaRede(const ControladorNaRede&) = delete;
    ControladorNaRede& operator=(const ControladorNaRede&) = delete;

    bool Escutando() const { return escuta_ >= 0; }
    quint16 Porta() const { return PortaLocal(escuta_); }

    // Takes the program's connection and starts reading it.
    bool AguardaConexao(int ms) {
        if (escuta_ < 0 || !Espera([&] { return Legivel(escuta_, 20); }, ms)) return false;
        conexao_ = ::accept4(escuta_, nullptr, nullptr, SOCK_CLOEXEC);
        if (conexao_ < 0) return false;
        const int sim = 1;
        ::setsockopt(conexao_, IPPROTO_TCP, TCP_NODELAY, &sim, sizeof sim);
        leitor_ = std::thread([this] { le(); });
        return true;
    }
    // Whether the program has opened another connection (waiting up to ms).
    bool OutraConexao(int ms) const { return Legivel(escuta_, ms); }

    bool Escreve(const QByteArray& bytes) {
        qsizetype feito = 0;
        while (feito < bytes.size()) {
            const ssize_t n = ::send(conexao_, bytes.constData() + feito, static_cast<size_t>(bytes.size() - feito),
                                     MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                erroEscrita_ = errno;
                return false;
            }
            feito += n;
        }
        return true;
    }
    std::string ErroEscrita() const { return std::strerror(erroEscrita_); }

    QStringList Respostas() const {
        std::lock_guard l(m_);
        return TextosDasRespostas(respostas_);
    }
    qsizetype QuantasRespostas() const {
        std::lock_guard l(m_);
        return static_cast<qsizetype>(respostas_.size());
    }
    bool AguardaRespostas(qsizetype n, int ms) {
        return Espera([&] { return QuantasRespostas() >= n; }, ms);
    }

    std::string ComoTerminou() const {
        std::lock_guard l(m_);
        switch (fim_) {
        case Fim::Aberta: return "aberta";
        case Fim::Encerrada: return "encerrada";
        case Fim::Reiniciada: return "reiniciada";
        case Fim::Falhou: return "falhou";
        }
        return {};
    }

private:
    void le() {
        std::vector<char> buffer(64 * 1024);
        while (!parar_) {
            if (!Legivel(conexao_, 20)) continue;
            const ssize_t n = ::recv(conexao_, buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            std::lock_guard l(m_);
            if (n <= 0) {
                fim_ = n == 0 ? Fim::Encerrada : errno == ECONNRESET ? Fim::Reiniciada : Fim::Falhou;
                return;
            }
            pendente_.append(buffer.data(), n);
            corta();
        }
    }
    // Cuts whole answer frames off the front of what was read.
    void corta() { CortaRespostas(pendente_, respostas_); }

    int escuta_ = -1;
    int conexao_ = -1;
    int erroEscrita_ = 0;
    std::thread leitor_;
    std::atomic<bool> parar_{false};
    mutable std::mutex m_;
    std::vector<std::string> respostas_;
    QByteArray pendente_;
    Fim fim_ = Fim::Aberta;
};

// The two namespaces with the relay at the given delay, the controller in
// its own, a database with the demo rows ('123' a free tab, '456' a taken
// one) whose controller address is that controller, and the real program
// in its namespace, logged in to that database, connected to the
// controller. `erro` says what could not be set up.
struct MontagemRede {
    MontagemRede(const QString& prefixo, std::chrono::milliseconds atraso) : banco(prefixo, "base_migrada.sql") {
        if (!rede.Pronta()) {
            erro = QStringLiteral("a rede atrasada do teste não pôde ser montada: ") + rede.Erro();
            return;
        }
        const QString socketPg = qEnvironmentVariable("PAVIK_PG_SOCKET");
        if (socketPg.isEmpty()) {
            erro = QStringLiteral("PAVIK_PG_SOCKET não definida (a pasta do socket Unix do PostgreSQL de teste, "
                                  "o único caminho do programa ao banco fora da rede atrasada)");
            return;
        }
        controlador = std::make_unique<ControladorNaRede>(rede);
        if (!controlador->Escutando()) {
            erro = QStringLiteral("o controlador não escuta em %1: %2")
                       .arg(QLatin1String(RedeAtrasada::IpControlador), QString::fromLocal8Bit(std::strerror(errno)));
            return;
        }
        banco.executaArquivo(PastaFonte() + "/db/demo.sql");
        banco.executa(QStringLiteral("UPDATE configuracao2 SET torvex_ip = '%1', torvex_porta = %2;")
                          .arg(QLatin1String(RedeAtrasada::IpControlador))
                          .arg(controlador->Porta()));
        auto ini = ProgramaEmTeste::IniPara(banco, "demo", "demo");
        // A host that begins with '/' is the folder of the server's socket.
        ini["bd/host"] = socketPg;
        ini["catraca/prazoconsulta"] = QString::number(PrazoMs);
        rede.DefineAtraso(atraso);
        programa = std::make_unique<ProgramaEmTeste>(ini);
        programa->DefinePreparoDoProcesso(rede.EntradaDoProcesso(Lado::Programa));
        programa->Inicia();
        // Login after 3 s, migrations, then the link after 3 s more.
        if (!controlador->AguardaConexao(60000))
            erro = QStringLiteral("o programa não conectou ao controlador\n") + Diagnostico();
    }

    QString Diagnostico() {
        if (!programa) return {};
        QString t = programa->Saida();
        for (const auto& d : programa->Dialogos()) t += d.origem + ": " + d.texto + "\n";
        return t;
    }

    RedeAtrasada rede;
    BancoTestePg banco;
    std::unique_ptr<ControladorNaRede> controlador;
    std::unique_ptr<ProgramaEmTeste> programa;
    QString erro;
};

// The relay itself: a TCP connection across it takes the delay each way
// (the connection's set-up and an echo both take a round trip of at least
// twice the delay, and not much more), carries a larger transfer intact
// both ways, and once the network is dropped nothing passes either way.
TEST(RedeAtrasada, EcoAtravessaComOAtrasoEParaQuandoDerrubada) {
    RedeAtrasada rede;
    ASSERT_TRUE(rede.Pronta()) << rede.Erro().toStdString();
    constexpr auto Atraso = 150ms;
    constexpr qint64 IdaEVoltaMs = 2 * Atraso.count();
    rede.DefineAtraso(Atraso);

    const int escuta = EscutaNo(rede, Lado::Controlador, RedeAtrasada::IpControlador);
    ASSERT_GE(escuta, 0) << std::strerror(errno);
    const quint16 porta = PortaLocal(escuta);
    // The echo: what it reads it writes back, until the other end goes or
    // the test ends (a dropped network never tells it).
    std::atomic<bool> fim{false};
    std::atomic<int> lado{-1};          // the echo's end of the connection
    std::atomic<qint64> ecoados{0};     // bytes it read
    std::thread eco([escuta, &fim, &lado, &ecoados] {
        while (!fim && !Legivel(escuta, 20)) {
        }
        if (fim) return;
        const int c = ::accept4(escuta, nullptr, nullptr, SOCK_CLOEXEC);
        const int sim = 1;
        ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &sim, sizeof sim);
        lado = c;
        std::vector<char> b(64 * 1024);
        while (!fim) {
            if (!Legivel(c, 20)) continue;
            const ssize_t n = ::recv(c, b.data(), b.size(), 0);
            if (n > 0) ecoados += n;
            if (n <= 0 || ::send(c, b.data(), static_cast<size_t>(n), MSG_NOSIGNAL) != n) break;
        }
        lado = -1;
        ::close(c);
    });
    int cliente = -1;
    rede.NoNamespace(Lado::Programa, [&] { cliente = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); });
    struct Fecha {
        int cliente;
        int escuta;
        std::atomic<bool>& fim;
        std::thread& eco;
        ~Fecha() {
            fim = true;
            eco.join();
            if (cliente >= 0) ::close(cliente);
            ::close(escuta);
        }
    } fecha{cliente, escuta, fim, eco};
    ASSERT_GE(cliente, 0);
    const int sim = 1;
    ::setsockopt(cliente, IPPROTO_TCP, TCP_NODELAY, &sim, sizeof sim);

    QElapsedTimer relogio;
    relogio.start();
    const sockaddr_in destino = Endereco(RedeAtrasada::IpControlador, porta);
    ASSERT_EQ(::connect(cliente, reinterpret_cast<const sockaddr*>(&destino), sizeof destino), 0)
        << std::strerror(errno);
    const qint64 conexaoMs = relogio.elapsed();
    EXPECT_GE(conexaoMs, IdaEVoltaMs);
    EXPECT_LT(conexaoMs, IdaEVoltaMs + 1000);

    // Sends the bytes while reading what comes back (neither end ever
    // waits for the other to read), until all of it came or the time is up.
    const auto ecoa = [&](const QByteArray& bytes, int ms) {
        QByteArray volta;
        qsizetype enviados = 0;
        QElapsedTimer t;
        t.start();
        std::vector<char> b(64 * 1024);
        while (volta.size() < bytes.size() && t.elapsed() < ms) {
            if (enviados < bytes.size()) {
                const ssize_t n = ::send(cliente, bytes.constData() + enviados,
                                         static_cast<size_t>(bytes.size() - enviados), MSG_DONTWAIT | MSG_NOSIGNAL);
                if (n > 0) enviados += n;
            }
            pollfd p{cliente, static_cast<short>(POLLIN | (enviados < bytes.size() ? POLLOUT : 0)), 0};
            ::poll(&p, 1, 20);
            const ssize_t n = ::recv(cliente, b.data(), b.size(), MSG_DONTWAIT);
            if (n == 0) break;
            if (n > 0) volta.append(b.data(), n);
        }
        return volta;
    };
    QStringList idasEVoltas;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        relogio.restart();
        EXPECT_EQ(ecoa("x", 5000), QByteArray("x"));
        const qint64 idaEVolta = relogio.elapsed();
        idasEVoltas << QString::number(idaEVolta);
        EXPECT_GE(idaEVolta, IdaEVoltaMs);
        EXPECT_LT(idaEVolta, IdaEVoltaMs + 1000);
    }
    std::printf("[ rede atrasada ] %lld ms cada sentido: conexão em %lld ms, eco em %s ms\n",
                static_cast<long long>(Atraso.count()), static_cast<long long>(conexaoMs),
                qPrintable(idasEVoltas.join(QStringLiteral(", "))));
    // 200 KB (about 140 segments each way) come back whole and in order.
    QByteArray grande(200 * 1024, Qt::Uninitialized);
    for (qsizetype i = 0; i < grande.size(); ++i) grande[i] = static_cast<char>(i * 7 + i / 251);
    EXPECT_TRUE(ecoa(grande, 20000) == grande);
    EXPECT_GT(rede.SegmentosTcpEntregues(Lado::Programa), 100);
    EXPECT_GT(rede.SegmentosTcpEntregues(Lado::Controlador), 100);
    EXPECT_EQ(rede.Descartados(), 0);

    // Dropped: nothing passes either way, retransmissions included. The
    // controller's side speaks first, then the program's: neither is heard.
    rede.Derruba();
    const qint64 aoProgramaAntes = rede.SegmentosTcpEntregues(Lado::Programa);
    const qint64 aoControladorAntes = rede.SegmentosTcpEntregues(Lado::Controlador);
    const qint64 ecoadosAntes = ecoados;
    ASSERT_GE(lado.load(), 0);
    ASSERT_EQ(::send(lado, "z", 1, MSG_NOSIGNAL), 1);
    EXPECT_TRUE(ecoa("y", 2000).isEmpty());
    EXPECT_EQ(ecoados, ecoadosAntes);
    EXPECT_EQ(rede.SegmentosTcpEntregues(Lado::Programa), aoProgramaAntes);
    EXPECT_EQ(rede.SegmentosTcpEntregues(Lado::Controlador), aoControladorAntes);
    EXPECT_GE(rede.Descartados(), 2);
}

// One second and a tenth each way (2.2 s a round trip, more than the card's
// deadline): eight cards one after another, each as soon as the previous
// answer arrived, LIVRE and OCUPADA tabs mixed. Each card is still decided
// well within its deadline (counted from its arrival at the program), so
// every one is answered rightly; that the acknowledgement of an answer
// takes longer than the deadline to come back is the network, not a
// controller that stopped reading: no error is shown, the connection stays
// open and no other is made.
TEST(RedePontaAPonta, RedeLentaTemOsCartoesAtendidosSemReiniciarOLink) {
    constexpr auto Atraso = 1100ms;
    MontagemRede m("e2e_rede_lenta", Atraso);
    ASSERT_TRUE(m.erro.isEmpty()) << m.erro.toStdString();
    const struct {
        const char* codigo;
        QString resposta;
    } cartoes[] = {{"123", Liberado}, {"456", Negado},   {"456", Negado}, {"123", Liberado},
                   {"123", Liberado}, {"456", Negado},   {"123", Liberado}, {"456", Negado}};
    const qsizetype dialogosAntes = m.programa->Dialogos().size();
    // The card's way there and the answer's way back, the deadline, a margin.
    const int esperaMs = static_cast<int>(2 * Atraso.count()) + PrazoMs + 2000;
    QStringList esperadas;
    for (const auto& c : cartoes) {
        esperadas << c.resposta;
        if (!m.controlador->Escreve(Requisicao(QString::fromLatin1(c.codigo)))) {
            ADD_FAILURE() << "o cartão " << esperadas.size() << " não foi escrito (" << m.controlador->ErroEscrita()
                          << "); conexão " << m.controlador->ComoTerminou();
            break;
        }
        if (!m.controlador->AguardaRespostas(esperadas.size(), esperaMs)) {
            ADD_FAILURE() << "o cartão " << esperadas.size() << " ficou sem resposta em " << esperaMs
                          << " ms; conexão " << m.controlador->ComoTerminou();
            break;
        }
    }
    // Long enough for a reset over the last answer (its acknowledgement
    // takes a round trip) to reach the controller.
    Pausa(static_cast<int>(2 * Atraso.count()) + PrazoMs + 1000);
    EXPECT_EQ(Lista(m.controlador->Respostas()), Lista(esperadas));
    EXPECT_EQ(m.programa->Dialogos().size(), dialogosAntes) << "o programa mostrou algo\n"
                                                            << m.Diagnostico().toStdString();
    EXPECT_EQ(m.controlador->ComoTerminou(), "aberta");
    EXPECT_FALSE(m.controlador->OutraConexao(0)) << "o programa abriu outra conexão";
    EXPECT_TRUE(m.programa->EmExecucao()) << m.Diagnostico().toStdString();
}

// A network that dies after a card was answered (every packet dropped both
// ways from then on, the answer's acknowledgement already through): no
// close, no reset ever reaches either end, and no card comes to be
// answered. The program finds out by itself and shows the link lost (the
// default error display, recorded in its dialog log) within a minute.
TEST(RedePontaAPonta, RedeMortaEPercebidaEmUmMinuto) {
    MontagemRede m("e2e_rede_morta", 20ms);
    ASSERT_TRUE(m.erro.isEmpty()) << m.erro.toStdString();
    ASSERT_TRUE(m.controlador->Escreve(Requisicao("123"))) << m.controlador->ErroEscrita();
    ASSERT_TRUE(m.controlador->AguardaRespostas(1, PrazoMs + 2000)) << m.Diagnostico().toStdString();
    EXPECT_EQ(Lista(m.controlador->Respostas()), Lista({Liberado}));
    // The program holds nothing unacknowledged: the link is idle and sound
    // when the network dies.
    ASSERT_TRUE(Espera([&] { return NaoConfirmadosNoPrograma(m.rede, m.controlador->Porta()) == 0; }, 5000))
        << "a resposta não foi confirmada; na fila do programa: "
        << NaoConfirmadosNoPrograma(m.rede, m.controlador->Porta());
    const int erros = m.programa->ContaDialogos("ErroPadrao");

    m.rede.Derruba();
    QElapsedTimer relogio;
    relogio.start();
    const bool percebeu = Espera([&] { return m.programa->ContaDialogos("ErroPadrao") > erros; }, 60000);
    std::printf("[ rede morta ] %s em %lld ms (%lld pacotes descartados)\n",
                percebeu ? "perda do link mostrada" : "perda do link não mostrada",
                static_cast<long long>(relogio.elapsed()), static_cast<long long>(m.rede.Descartados()));
    EXPECT_TRUE(percebeu) << "a perda do link não foi mostrada em 60 s da queda da rede\n"
                          << m.Diagnostico().toStdString();
    EXPECT_EQ(m.controlador->ComoTerminou(), "aberta") << "algo atravessou a rede derrubada";
    EXPECT_TRUE(m.programa->EmExecucao()) << m.Diagnostico().toStdString();
}

}  // namespace
