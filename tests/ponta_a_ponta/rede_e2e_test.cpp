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
#include <QSqlDatabase>
#include <QSqlQuery>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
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

// Whether the program's namespace holds a connection attempt to that port
// still waiting for its handshake (SYN sent).
bool TentandoConectar(const RedeAtrasada& rede, quint16 portaControlador) {
    bool tentando = false;
    rede.NoNamespace(Lado::Programa, [&] {
        QFile f(QStringLiteral("/proc/thread-self/net/tcp"));
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return;
        const QString remota = QStringLiteral(":%1").arg(portaControlador, 4, 16, QLatin1Char('0')).toUpper();
        for (const QByteArray& linha : f.readAll().split('\n')) {
            const QStringList c = QString::fromLatin1(linha).simplified().split(QLatin1Char(' '));
            if (c.size() >= 4 && c[2].endsWith(remota) && c[3] == QLatin1String("02")) tentando = true;
        }
    });
    return tentando;
}

using Relogio = std::chrono::steady_clock;

qint64 Ms(Relogio::duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); }

// Runs the event loop until `ms` after `desde`.
void PausaAte(Relogio::time_point desde, qint64 ms) {
    Pausa(static_cast<int>(std::max<qint64>(0, ms - Ms(Relogio::now() - desde))));
}

// Answers with the milliseconds from `desde` to each one's reading.
std::string ComTempos(const QStringList& respostas, const std::vector<Relogio::time_point>& lidas,
                      Relogio::time_point desde) {
    QStringList l;
    for (qsizetype i = 0; i < respostas.size() && i < static_cast<qsizetype>(lidas.size()); ++i)
        l << QStringLiteral("%1 (+%2 ms)").arg(respostas[i]).arg(Ms(lidas[static_cast<size_t>(i)] - desde));
    return l.join(QStringLiteral(" | ")).toStdString();
}

// The items from the `antes`-th on.
std::vector<Relogio::time_point> Desde(const std::vector<Relogio::time_point>& v, qsizetype antes) {
    return {v.begin() + std::min<qsizetype>(antes, static_cast<qsizetype>(v.size())), v.end()};
}

// The controller's own wait for an answer after sending a card.
constexpr qint64 EsperaDaCatracaMs = 3000;

// The controller, listening in its namespace; the program connects to it. A
// thread of its own reads the answers (noting when each was read) and cuts
// them into frames, and takes a new connection of the program's in place of
// the one before, as a controller does; the test writes from its own thread
// to the newest connection.
class ControladorNaRede {
public:
    enum class Fim { Aberta, Encerrada, Reiniciada, Falhou };
    using Relogio = std::chrono::steady_clock;

    explicit ControladorNaRede(const RedeAtrasada& rede)
        : escuta_(EscutaNo(rede, Lado::Controlador, RedeAtrasada::IpControlador)) {}
    ~ControladorNaRede() {
        parar_ = true;
        if (leitor_.joinable()) leitor_.join();
        for (const int c : conexoes_) ::close(c);
        if (escuta_ >= 0) ::close(escuta_);
    }
    ControladorNaRede(const ControladorNaRede&) = delete;
    ControladorNaRede& operator=(const ControladorNaRede&) = delete;

    bool Escutando() const { return escuta_ >= 0; }
    quint16 Porta() const { return PortaLocal(escuta_); }

    // Takes the program's connection and starts reading it.
    bool AguardaConexao(int ms) {
        if (escuta_ < 0 || !Espera([&] { return Legivel(escuta_, 20); }, ms)) return false;
        if (!aceita()) return false;
        leitor_ = std::thread([this] { le(); });
        return true;
    }
    // Whether the program has opened another connection (waiting up to ms).
    bool OutraConexao(int ms) const {
        return Espera([&] { return Conexoes() > 1; }, ms);
    }
    // Connections the program opened so far, and when each was taken and
    // each ended (the time point's zero while open).
    int Conexoes() const {
        std::lock_guard l(m_);
        return static_cast<int>(conexoes_.size());
    }
    std::vector<Relogio::time_point> Aceitas() const {
        std::lock_guard l(m_);
        return aceitas_;
    }
    std::vector<Relogio::time_point> Terminadas() const {
        std::lock_guard l(m_);
        return terminadas_;
    }

    // Where the bytes of the latest write lie: the program's port of the
    // connection and the bytes' place in what the controller wrote on it.
    struct Escrito {
        quint16 porta = 0;
        qint64 de = 0, ate = 0;
    };
    Escrito UltimoEscrito() const {
        std::lock_guard l(m_);
        return ultimoEscrito_;
    }

    bool Escreve(const QByteArray& bytes) {
        const int conexao = conexao_;
        qsizetype feito = 0;
        while (feito < bytes.size()) {
            const ssize_t n = ::send(conexao, bytes.constData() + feito, static_cast<size_t>(bytes.size() - feito),
                                     MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                erroEscrita_ = errno;
                return false;
            }
            feito += n;
        }
        sockaddr_in programa{};
        socklen_t t = sizeof programa;
        ::getpeername(conexao, reinterpret_cast<sockaddr*>(&programa), &t);
        std::lock_guard l(m_);
        qint64& escritos = escritosPor_[conexao];
        ultimoEscrito_ = {ntohs(programa.sin_port), escritos, escritos + bytes.size()};
        escritos += bytes.size();
        return true;
    }
    std::string ErroEscrita() const { return std::strerror(erroEscrita_); }

    QStringList Respostas() const {
        std::lock_guard l(m_);
        return TextosDasRespostas(respostas_);
    }
    // When each answer of Respostas was read, in the same order.
    std::vector<Relogio::time_point> Chegadas() const {
        std::lock_guard l(m_);
        return chegadas_;
    }
    qsizetype QuantasRespostas() const {
        std::lock_guard l(m_);
        return static_cast<qsizetype>(respostas_.size());
    }
    bool AguardaRespostas(qsizetype n, int ms) {
        return Espera([&] { return QuantasRespostas() >= n; }, ms);
    }

    // How the newest connection stands.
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
    bool aceita() {
        const int c = ::accept4(escuta_, nullptr, nullptr, SOCK_CLOEXEC);
        if (c < 0) return false;
        const int sim = 1;
        ::setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &sim, sizeof sim);
        std::lock_guard l(m_);
        conexoes_.push_back(c);
        aceitas_.push_back(Relogio::now());
        terminadas_.emplace_back();
        conexao_ = c;
        fim_ = Fim::Aberta;
        pendente_.clear();
        return true;
    }

    void le() {
        std::vector<char> buffer(64 * 1024);
        while (!parar_) {
            const int conexao = fim_ == Fim::Aberta ? conexao_.load() : -1;
            pollfd p[2] = {{conexao, POLLIN, 0}, {escuta_, POLLIN, 0}};
            if (::poll(p, 2, 20) <= 0) continue;
            // What the connection in use says (its end above all) before a
            // new one takes its place.
            if (p[0].revents) {
                const ssize_t n = ::recv(conexao, buffer.data(), buffer.size(), MSG_DONTWAIT);
                if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
                std::lock_guard l(m_);
                if (n <= 0) {
                    fim_ = n == 0 ? Fim::Encerrada : errno == ECONNRESET ? Fim::Reiniciada : Fim::Falhou;
                    terminadas_.back() = Relogio::now();
                    continue;
                }
                pendente_.append(buffer.data(), n);
                chegadas_.insert(chegadas_.end(), CortaRespostas(pendente_, respostas_), Relogio::now());
                continue;
            }
            if (p[1].revents) aceita();
        }
    }

    int escuta_ = -1;
    std::atomic<int> conexao_{-1};
    std::atomic<int> erroEscrita_{0};
    std::thread leitor_;
    std::atomic<bool> parar_{false};
    mutable std::mutex m_;
    std::vector<int> conexoes_;
    std::map<int, qint64> escritosPor_;
    Escrito ultimoEscrito_;
    std::vector<Relogio::time_point> aceitas_;
    std::vector<Relogio::time_point> terminadas_;
    std::vector<std::string> respostas_;
    std::vector<Relogio::time_point> chegadas_;
    QByteArray pendente_;
    std::atomic<Fim> fim_{Fim::Aberta};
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

namespace {

// A session of the test's own that holds table mesa locked against every
// use until Libera.
class MesaTravada {
public:
    explicit MesaTravada(const BancoTestePg& banco) : db_(banco.abreConexao()) {}
    ~MesaTravada() { Libera(); }
    bool Trava() {
        QSqlQuery q(db_);
        ativa_ = db_.transaction() && q.exec(QStringLiteral("LOCK TABLE mesa IN ACCESS EXCLUSIVE MODE"));
        return ativa_;
    }
    void Libera() {
        if (std::exchange(ativa_, false)) db_.commit();
    }

private:
    QSqlDatabase db_;
    bool ativa_ = false;
};

// Writes a card and waits for one answer, within the controller's wait.
bool CartaoRespondido(MontagemRede& m, const char* codigo, const QString& resposta) {
    const qsizetype antes = m.controlador->QuantasRespostas();
    if (!m.controlador->Escreve(Requisicao(QString::fromLatin1(codigo)))) return false;
    return m.controlador->AguardaRespostas(antes + 1, static_cast<int>(EsperaDaCatracaMs)) &&
           m.controlador->Respostas().last() == resposta;
}

}  // namespace

// An idle link (a card answered, everything acknowledged) whose every
// packet is dropped, both ways, for 3 s from its first keep-alive probe
// on: one lost probe is no dead path. The next card, 24 s after the last,
// is answered on the same connection and nothing is shown. Then the
// network dies for good: the program still shows the link lost within 30 s.
TEST(RedePontaAPonta, SilencioSobreASondaNaoDerrubaOLinkOcioso) {
    MontagemRede m("e2e_rede_sonda", 20ms);
    ASSERT_TRUE(m.erro.isEmpty()) << m.erro.toStdString();
    ASSERT_TRUE(CartaoRespondido(m, "123", Liberado)) << m.Diagnostico().toStdString();
    const Relogio::time_point ultimo = Relogio::now();
    ASSERT_TRUE(Espera([&] { return NaoConfirmadosNoPrograma(m.rede, m.controlador->Porta()) == 0; }, 5000));
    Pausa(300);
    const int erros = m.programa->ContaDialogos("ErroPadrao");
    // The next packet the program sends on the idle link is its probe.
    m.rede.SilenciaNoProximo(Lado::Programa, 3000ms);
    const qint64 descartadosAntes = m.rede.Descartados();

    PausaAte(ultimo, 24000);
    EXPECT_GT(m.rede.Descartados(), descartadosAntes) << "nenhuma sonda foi silenciada";
    EXPECT_TRUE(CartaoRespondido(m, "456", Negado)) << "o cartão depois do silêncio ficou sem resposta; conexão "
                                                    << m.controlador->ComoTerminou() << "\n"
                                                    << m.Diagnostico().toStdString();
    EXPECT_EQ(m.programa->ContaDialogos("ErroPadrao"), erros) << m.Diagnostico().toStdString();
    EXPECT_EQ(m.controlador->Conexoes(), 1);

    ASSERT_TRUE(Espera([&] { return NaoConfirmadosNoPrograma(m.rede, m.controlador->Porta()) == 0; }, 5000));
    m.rede.Derruba();
    QElapsedTimer relogio;
    relogio.start();
    const bool percebeu = Espera([&] { return m.programa->ContaDialogos("ErroPadrao") > erros; }, 30000);
    std::printf("[ silêncio sobre a sonda ] rede morta %s em %lld ms\n", percebeu ? "mostrada" : "não mostrada",
                static_cast<long long>(relogio.elapsed()));
    EXPECT_TRUE(percebeu) << "a perda do link não foi mostrada em 30 s\n" << m.Diagnostico().toStdString();
}

// How the path came to be slow for a test: slow from the start (the
// connection's handshake measured it), or fast until a few cards were
// answered and slow from then on (the kernel's smoothed round trip moves by
// an eighth of each new measure, so it still says fast; the link's own
// measure of its answers says slow after one answer).
struct ComoFicouLenta {
    const char* nome;
    std::chrono::milliseconds inicio;  // each way, while connecting and for the first cards
    int cartoesAntes;                  // cards answered at `inicio` before the path slows
    int cartoesDepois;                 // cards answered on the slow path before the case itself
};

// Answers the cards ("123", "456", ... in turn), each once the one before
// was answered: whether every one was answered rightly.
bool CartoesRespondidos(MontagemRede& m, int quantos) {
    for (int i = 0; i < quantos; ++i)
        if (!CartaoRespondido(m, i % 2 ? "456" : "123", i % 2 ? Negado : Liberado)) return false;
    return true;
}

// 600 ms each way, no loss: the round trip comes out of the controller's
// 3 s as well as the lookup. With table mesa locked for 1.8 s from the
// card's arrival, an answer would be read after 3 s: none is sent. Locked
// for 1.0 s, the card is answered in time. The same when the path was fast
// until two cards before.
TEST(RedePontaAPonta, IdaEVoltaContaContraOCartao) {
    constexpr auto Atraso = 600ms;
    const ComoFicouLenta comos[] = {{"lenta desde o início", Atraso, 0, 1}, {"rápida, depois lenta", 20ms, 3, 2}};
    for (const ComoFicouLenta& como : comos) {
        SCOPED_TRACE(como.nome);
        MontagemRede m("e2e_rede_ida_volta", como.inicio);
        ASSERT_TRUE(m.erro.isEmpty()) << m.erro.toStdString();
        ASSERT_TRUE(CartoesRespondidos(m, como.cartoesAntes)) << m.Diagnostico().toStdString();
        m.rede.DefineAtraso(Atraso);
        ASSERT_TRUE(CartoesRespondidos(m, como.cartoesDepois)) << m.Diagnostico().toStdString();
        const struct {
            qint64 travadaMs;
            bool respondido;
        } casos[] = {{1800, false}, {1000, true}};
        for (const auto& c : casos) {
            SCOPED_TRACE(c.travadaMs);
            MesaTravada trava(m.banco);
            ASSERT_TRUE(trava.Trava());
            const qsizetype antes = m.controlador->QuantasRespostas();
            ASSERT_TRUE(m.controlador->Escreve(Requisicao("123"))) << m.controlador->ErroEscrita();
            const Relogio::time_point escrito = Relogio::now();
            PausaAte(escrito, Atraso.count() + c.travadaMs);
            trava.Libera();
            PausaAte(escrito, EsperaDaCatracaMs + 2 * Atraso.count() + 1000);
            const QStringList r = m.controlador->Respostas().mid(antes);
            const std::vector<Relogio::time_point> lidas = Desde(m.controlador->Chegadas(), antes);
            const std::string texto = ComTempos(r, lidas, escrito);
            std::printf("[ %s, 600 ms cada sentido, mesa travada %lld ms ] %s\n", como.nome,
                        static_cast<long long>(c.travadaMs), texto.empty() ? "sem resposta" : texto.c_str());
            for (const Relogio::time_point lida : lidas)
                EXPECT_LE(Ms(lida - escrito), EsperaDaCatracaMs) << "resposta lida tarde: " << texto;
            EXPECT_EQ(r.size(), c.respondido ? 1 : 0) << texto << "\n" << m.Diagnostico().toStdString();
        }
        // On a path slow from the start the kernel's timers know it: no
        // reset. On one that slowed, its tail probe for the last answer would
        // leave too late to arrive, and the link cannot tell that answer
        // arrived before its acknowledgement comes: it may reset once.
        EXPECT_LE(m.controlador->Conexoes(), como.cartoesAntes > 0 ? 2 : 1);
    }
}

// 750 ms each way; the answer to one card is lost once (the relay drops
// that segment). No copy of it may reach the controller more than 3 s after
// its card: the kernel's next copy would leave too late, and the program
// resets the link before, connects again at once by itself (within 2 s of
// the reset reaching the controller) and shows nothing; the next card is
// answered. When the path was fast until four cards before, the kernel's
// figures still say fast: its tail probe leaves early enough that the copy
// arrives in time, or the link resets before a copy that would not.
TEST(RedePontaAPonta, RespostaPerdidaNaoChegaDepoisDaEspera) {
    constexpr auto Atraso = 750ms;
    const ComoFicouLenta comos[] = {{"lenta desde o início", Atraso, 0, 3}, {"rápida, depois lenta", 20ms, 3, 4}};
    for (const ComoFicouLenta& como : comos) {
        SCOPED_TRACE(como.nome);
        MontagemRede m("e2e_rede_resposta_perdida", como.inicio);
        ASSERT_TRUE(m.erro.isEmpty()) << m.erro.toStdString();
        ASSERT_TRUE(CartoesRespondidos(m, como.cartoesAntes)) << m.Diagnostico().toStdString();
        m.rede.DefineAtraso(Atraso);
        ASSERT_TRUE(CartoesRespondidos(m, como.cartoesDepois)) << m.Diagnostico().toStdString();
        // Nothing in flight (no copy the kernel sent early of an answer
        // before): the segment dropped is the next card's answer. A reset of
        // the link's own over the path's change (it cannot tell a slow
        // acknowledgement from a lost answer) is over by then, and the
        // controller writes on the connection the program holds now.
        const auto assentado = [&] {
            return NaoConfirmadosNoPrograma(m.rede, m.controlador->Porta()) == 0 &&
                   m.controlador->ComoTerminou() == "aberta";
        };
        ASSERT_TRUE(Espera(assentado, 8000));
        Pausa(static_cast<int>(2 * Atraso.count()) + 200);
        ASSERT_TRUE(Espera(assentado, 8000));
        const int erros = m.programa->ContaDialogos("ErroPadrao");
        const int conexoes = m.controlador->Conexoes();
        const qsizetype antes = m.controlador->QuantasRespostas();
        m.rede.DescartaProximoComDados(Lado::Controlador);
        ASSERT_TRUE(m.controlador->Escreve(Requisicao("123"))) << m.controlador->ErroEscrita();
        const Relogio::time_point escrito = Relogio::now();
        PausaAte(escrito, EsperaDaCatracaMs + 2 * Atraso.count() + 2500);
        const QStringList r = m.controlador->Respostas().mid(antes);
        const std::vector<Relogio::time_point> lidas = Desde(m.controlador->Chegadas(), antes);
        const std::string texto = ComTempos(r, lidas, escrito);
        const auto aceitas = m.controlador->Aceitas();
        const auto terminadas = m.controlador->Terminadas();
        std::printf("[ %s, resposta perdida, 1,5 s de ida e volta ] %s; conexões %zu\n", como.nome,
                    texto.empty() ? "sem resposta" : texto.c_str(), aceitas.size());
        EXPECT_EQ(m.rede.DescartesComDados(Lado::Controlador).size(), 1u);
        for (const Relogio::time_point lida : lidas)
            EXPECT_LE(Ms(lida - escrito), EsperaDaCatracaMs) << "resposta lida tarde: " << texto;
        if (r.isEmpty()) {
            // Not delivered: the link was reset before a late copy, and is
            // back.
            ASSERT_EQ(static_cast<int>(aceitas.size()), conexoes + 1) << m.Diagnostico().toStdString();
            ASSERT_NE(terminadas[aceitas.size() - 2], Relogio::time_point{}) << "a conexão anterior não terminou";
            EXPECT_LE(Ms(aceitas.back() - terminadas[aceitas.size() - 2]), 2000)
                << "conectado de novo só depois de " << Ms(aceitas.back() - terminadas[aceitas.size() - 2]) << " ms";
        } else {
            EXPECT_EQ(r, QStringList{Liberado});
        }
        EXPECT_TRUE(CartaoRespondido(m, "456", Negado)) << m.Diagnostico().toStdString();
        EXPECT_EQ(m.programa->ContaDialogos("ErroPadrao"), erros) << m.Diagnostico().toStdString();
    }
}

// The answers read more than the controller's wait after their card (the
// indices in `respostas`). An answer carries no card, and the answers come
// in the order of their cards, a card left past its wait (or read together
// with a newer one) getting none. So the answers are given cards in order,
// each a card it answers (the same answer, read within the card's wait, or
// at any time for a card `desculpado` says reached the program late), in
// the way that leaves the fewest answers without a card, and of those the
// most cards answered within their wait: an answer is called late only when
// no such reading of the run excuses it. `atendido`: the cards answered
// within their wait; `desculpadas`: the answers read late for such a card.
std::vector<size_t> RespostasTarde(const std::vector<Relogio::time_point>& cartoes,
                                   const std::function<QString(size_t)>& respostaDe, const QStringList& respostas,
                                   const std::vector<Relogio::time_point>& lidas,
                                   const std::function<bool(size_t)>& desculpado, std::vector<bool>* atendido = nullptr,
                                   int* desculpadas = nullptr) {
    const size_t n = std::min(lidas.size(), static_cast<size_t>(respostas.size()));
    const size_t m = cartoes.size();
    std::vector<bool> perdoado(m);
    for (size_t k = 0; k < m; ++k) perdoado[k] = desculpado(k);
    // custo[i][j]: answers left without a card, less those in time, packed
    // as one number (the first counts far more), for the answers from i on
    // when the cards from j on are still free.
    constexpr qint64 Peso = 1 << 20;
    std::vector<std::vector<qint64>> custo(n + 1, std::vector<qint64>(m + 1, 0));
    std::vector<std::vector<size_t>> escolha(n + 1, std::vector<size_t>(m + 1, m));
    for (size_t i = n; i-- > 0;) {
        for (size_t j = m + 1; j-- > 0;) {
            qint64 melhor = Peso + custo[i + 1][j];
            size_t qual = m;
            for (size_t k = j; k < m && cartoes[k] <= lidas[i]; ++k) {
                if (respostaDe(k) != respostas[static_cast<qsizetype>(i)]) continue;
                const bool aTempo = Ms(lidas[i] - cartoes[k]) <= EsperaDaCatracaMs;
                if (!aTempo && !perdoado[k]) continue;
                const qint64 c = (aTempo ? -1 : 0) + custo[i + 1][k + 1];
                if (c < melhor) {
                    melhor = c;
                    qual = k;
                }
            }
            custo[i][j] = melhor;
            escolha[i][j] = qual;
        }
    }
    std::vector<size_t> tarde;
    if (atendido) atendido->assign(m, false);
    size_t j = 0;
    for (size_t i = 0; i < n; ++i) {
        const size_t k = escolha[i][j];
        if (k == m) {
            tarde.push_back(i);
            continue;
        }
        if (Ms(lidas[i] - cartoes[k]) > EsperaDaCatracaMs) {
            if (desculpadas) ++*desculpadas;
        } else if (atendido) {
            (*atendido)[k] = true;
        }
        j = k + 1;
    }
    return tarde;
}

// The cards of a run, each written once the one before was answered (or
// given up), how many were answered rightly in time (within the
// controller's 3 s), and the answers read later than that after their card.
struct Rodada {
    int certos = 0;
    int tarde = 0;
    QStringList linhas;
};
Rodada CartoesEmSequencia(MontagemRede& m, int quantos, int depoisDaRespostaMs, int entreCartoesMs,
                          std::chrono::milliseconds atraso) {
    Rodada r;
    const qsizetype antesDaRodada = m.controlador->QuantasRespostas();
    std::vector<Relogio::time_point> cartoes;
    for (int i = 0; i < quantos; ++i) {
        const QString resposta = i % 2 ? Negado : Liberado;
        const qsizetype antes = m.controlador->QuantasRespostas();
        if (!m.controlador->Escreve(Requisicao(i % 2 ? "456" : "123"))) {
            r.linhas << QStringLiteral("cartão %1 não escrito").arg(i + 1);
            Pausa(500);
            continue;
        }
        const Relogio::time_point escrito = Relogio::now();
        cartoes.push_back(escrito);
        const bool veio = m.controlador->AguardaRespostas(antes + 1, static_cast<int>(EsperaDaCatracaMs + 2 * atraso.count()));
        const QStringList respostas = m.controlador->Respostas().mid(antes);
        const std::vector<Relogio::time_point> lidas = Desde(m.controlador->Chegadas(), antes);
        const std::string texto = ComTempos(respostas, lidas, escrito);
        r.linhas << QStringLiteral("cartão %1: %2").arg(i + 1).arg(texto.empty() ? QStringLiteral("sem resposta")
                                                                                : QString::fromStdString(texto));
        if (veio && respostas.size() == 1 && respostas[0] == resposta &&
            Ms(lidas[0] - escrito) <= EsperaDaCatracaMs)
            ++r.certos;
        if (entreCartoesMs > 0)
            PausaAte(escrito, entreCartoesMs);
        else
            Pausa(depoisDaRespostaMs);
    }
    // A late copy of the last answer would be read by now.
    if (!cartoes.empty()) PausaAte(cartoes.back(), EsperaDaCatracaMs + 2 * atraso.count() + 1000);
    const QStringList respostas = m.controlador->Respostas().mid(antesDaRodada);
    const std::vector<Relogio::time_point> lidas = Desde(m.controlador->Chegadas(), antesDaRodada);
    for (const size_t i : RespostasTarde(
             cartoes, [&](size_t k) { return k % 2 ? Negado : Liberado; }, respostas, lidas,
             [](size_t) { return false; })) {
        ++r.tarde;
        r.linhas << QStringLiteral("resposta %1 (%2) lida tarde, a %3 ms do primeiro cartão")
                        .arg(i + 1)
                        .arg(respostas[static_cast<qsizetype>(i)])
                        .arg(Ms(lidas[i] - cartoes.front()));
    }
    return r;
}

// The connection is made while the path is slow for a moment (1.2 s each
// way: the handshake measures 2.4 s, more than a card's answer can spare),
// then the path runs at 0.3 s each way. The link does not stay connected
// answering nothing: nearly every card (1.5 s apart) is answered, in time,
// with nothing shown, and no answer is read more than 3 s after its card.
TEST(RedePontaAPonta, ApertoDeMaoLentoNaoCalaOLink) {
    MontagemRede m("e2e_rede_aperto_lento", 1200ms);
    ASSERT_TRUE(m.erro.isEmpty()) << m.erro.toStdString();
    const int erros = m.programa->ContaDialogos("ErroPadrao");
    m.rede.DefineAtraso(300ms);
    const Rodada r = CartoesEmSequencia(m, 8, 0, 1500, 300ms);
    std::printf("[ aperto de mão a 1,2 s, depois 0,3 s cada sentido ] %d de 8 certos; conexões %d\n  %s\n", r.certos,
                m.controlador->Conexoes(), qPrintable(r.linhas.join(QStringLiteral("\n  "))));
    EXPECT_GE(r.certos, 6) << r.linhas.join('\n').toStdString() << "\n" << m.Diagnostico().toStdString();
    EXPECT_EQ(r.tarde, 0) << r.linhas.join('\n').toStdString();
    EXPECT_EQ(m.programa->ContaDialogos("ErroPadrao"), erros) << m.Diagnostico().toStdString();
}

// Fast, then 1.1 s each way (a round trip of 2.2 s): eight cards, each 0.3 s
// after the answer before. The link learns the slow path from its answers;
// at most one card is lost to a reset of its own (it cannot tell a slow
// acknowledgement from a lost answer), nothing is shown, and no answer is
// read late.
TEST(RedePontaAPonta, RedeQueFicaLentaSegueAtendendo) {
    MontagemRede m("e2e_rede_fica_lenta", 20ms);
    ASSERT_TRUE(m.erro.isEmpty()) << m.erro.toStdString();
    ASSERT_TRUE(CartoesRespondidos(m, 3)) << m.Diagnostico().toStdString();
    const int erros = m.programa->ContaDialogos("ErroPadrao");
    m.rede.DefineAtraso(1100ms);
    const qsizetype antes = m.controlador->QuantasRespostas();
    const Rodada r = CartoesEmSequencia(m, 8, 300, 0, 1100ms);
    std::printf("[ rápida, depois 1,1 s cada sentido ] %d de 8 certos; conexões %d\n  %s\n", r.certos,
                m.controlador->Conexoes(), qPrintable(r.linhas.join(QStringLiteral("\n  "))));
    EXPECT_GE(r.certos, 7) << r.linhas.join('\n').toStdString() << "\n" << m.Diagnostico().toStdString();
    EXPECT_EQ(r.tarde, 0) << r.linhas.join('\n').toStdString();
    EXPECT_LE(m.controlador->QuantasRespostas() - antes, 8);
    EXPECT_EQ(m.programa->ContaDialogos("ErroPadrao"), erros) << m.Diagnostico().toStdString();
}

// A reset of the program's own brought about by a silence: everything from
// the program's next segment on (the card's acknowledgement or its answer)
// is dropped for `silencio`, the answer's copies too, until the program
// resets the link (a little under 3 s after the card) and its first new
// SYN is sent into the silence. When the card was written; false when the
// reset did not come.
bool ReinicioPorSilencio(MontagemRede& m, std::chrono::milliseconds silencio, Relogio::time_point& escrito) {
    m.rede.SilenciaNoProximo(Lado::Programa, silencio);
    if (!m.controlador->Escreve(Requisicao("123"))) return false;
    escrito = Relogio::now();
    return Espera(
        [&] {
            return NaoConfirmadosNoPrograma(m.rede, m.controlador->Porta()) < 0 &&
                   TentandoConectar(m.rede, m.controlador->Porta());
        },
        5000);
}

// A reset of the program's own (an answer whose copies all went into a
// silence) followed at once by 7.5 s in which nothing passes either way:
// the link connects again by itself once the path carries packets (an
// established link survives such a silence, and so does this one), the
// next card is answered and nothing is shown.
TEST(RedePontaAPonta, ReinicioProprioAtravessaUmSilencio) {
    MontagemRede m("e2e_rede_reinicio_silencio", 50ms);
    ASSERT_TRUE(m.erro.isEmpty()) << m.erro.toStdString();
    ASSERT_TRUE(CartoesRespondidos(m, 2)) << m.Diagnostico().toStdString();
    const int erros = m.programa->ContaDialogos("ErroPadrao");
    const qsizetype antes = m.controlador->QuantasRespostas();
    // The silence goes on 7.5 s after the reset.
    Relogio::time_point escrito;
    ASSERT_TRUE(ReinicioPorSilencio(m, 10500ms, escrito))
        << "o programa não reiniciou a conexão\n" << m.Diagnostico().toStdString();
    const Relogio::time_point reinicio = Relogio::now();
    const bool voltou = m.controlador->OutraConexao(27000);
    std::printf("[ reinício próprio e 7,5 s de silêncio ] reinício a %lld ms do cartão; %s\n",
                static_cast<long long>(Ms(reinicio - escrito)),
                voltou ? qPrintable(QStringLiteral("conectado de novo %1 ms depois")
                                        .arg(Ms(m.controlador->Aceitas().back() - reinicio)))
                       : "sem nova conexão");
    ASSERT_TRUE(voltou) << m.Diagnostico().toStdString();
    EXPECT_LE(Ms(m.controlador->Aceitas().back() - reinicio), 25000);
    EXPECT_GE(Ms(m.controlador->Aceitas().back() - escrito), 10000) << "a conexão atravessou o silêncio?";
    EXPECT_EQ(m.controlador->Respostas().mid(antes), QStringList{});
    Pausa(300);
    EXPECT_TRUE(CartaoRespondido(m, "456", Negado)) << m.Diagnostico().toStdString();
    EXPECT_EQ(m.programa->ContaDialogos("ErroPadrao"), erros) << m.Diagnostico().toStdString();
}

// An answer in flight as a 25 s silence begins (nothing passes either way
// from the answer on): the program resets the link about 3 s into it, and
// keeps connecting until the silence is what an idle link survives (its
// keep-alive gives the path up 28 s into a silence). The path returns at
// 25 s: within 15 s the link is back by itself, a card is answered, and
// nothing was shown.
TEST(RedePontaAPonta, SilencioQueOLinkOciosoSobreviveNaoDerrubaORespostaEmVoo) {
    MontagemRede m("e2e_rede_silencio_resposta", 50ms);
    ASSERT_TRUE(m.erro.isEmpty()) << m.erro.toStdString();
    ASSERT_TRUE(CartoesRespondidos(m, 2)) << m.Diagnostico().toStdString();
    const int erros = m.programa->ContaDialogos("ErroPadrao");
    Relogio::time_point escrito;
    ASSERT_TRUE(ReinicioPorSilencio(m, 25000ms, escrito))
        << "o programa não reiniciou a conexão\n" << m.Diagnostico().toStdString();
    const Relogio::time_point volta = escrito + 25000ms;
    const bool voltou = m.controlador->OutraConexao(static_cast<int>(Ms(volta - Relogio::now()) + 15000));
    ASSERT_TRUE(voltou) << "sem nova conexão\n" << m.Diagnostico().toStdString();
    Pausa(300);
    EXPECT_TRUE(CartaoRespondido(m, "123", Liberado)) << m.Diagnostico().toStdString();
    const qint64 depois = Ms(Relogio::now() - volta);
    std::printf("[ 25 s de silêncio com resposta em voo ] conectado de novo %lld ms depois da volta; atendido %lld ms "
                "depois\n",
                static_cast<long long>(Ms(m.controlador->Aceitas().back() - volta)), static_cast<long long>(depois));
    EXPECT_LE(depois, 15000);
    EXPECT_EQ(m.programa->ContaDialogos("ErroPadrao"), erros) << m.Diagnostico().toStdString();
}

// A reconnection of the program's own whose handshake takes 1.5 s (its first
// SYN lost, the path slow for a moment), the path fast again by the time the
// controller takes it and sends a card at once; the program, busy (here
// stopped) meanwhile, finds the card already waiting when it first looks at
// the new connection. The card is dated from when the connection was
// established, never from when the attempt began, and answered in time.
TEST(RedePontaAPonta, PrimeiroCartaoDeUmaReconexaoLentaEAtendido) {
    MontagemRede m("e2e_rede_reconexao_lenta", 50ms);
    ASSERT_TRUE(m.erro.isEmpty()) << m.erro.toStdString();
    ASSERT_TRUE(CartoesRespondidos(m, 2)) << m.Diagnostico().toStdString();
    const int erros = m.programa->ContaDialogos("ErroPadrao");
    const pid_t pid = static_cast<pid_t>(m.programa->Pid());
    struct Continua {
        pid_t pid;
        ~Continua() { ::kill(pid, SIGCONT); }
    } continua{pid};
    // The answer and its copies go into a silence: the program resets the
    // link a little under 3 s after the card, and its first SYN is lost too.
    Relogio::time_point primeiro;
    ASSERT_TRUE(ReinicioPorSilencio(m, 3400ms, primeiro))
        << "o programa não reiniciou a conexão\n" << m.Diagnostico().toStdString();
    // Its kernel sends the SYN again a second later, over a slow path.
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    m.rede.DefineAtraso(750ms);
    ASSERT_TRUE(m.controlador->OutraConexao(8000)) << "sem nova conexão";
    m.rede.DefineAtraso(50ms);
    const qsizetype antes = m.controlador->QuantasRespostas();
    ASSERT_TRUE(m.controlador->Escreve(Requisicao("123"))) << m.controlador->ErroEscrita();
    const Relogio::time_point escrito = Relogio::now();
    Pausa(300);
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    m.controlador->AguardaRespostas(antes + 1, static_cast<int>(EsperaDaCatracaMs));
    const QStringList r = m.controlador->Respostas().mid(antes);
    const std::vector<Relogio::time_point> lidas = Desde(m.controlador->Chegadas(), antes);
    const std::string texto = ComTempos(r, lidas, escrito);
    std::printf("[ reconexão com aperto de mão lento, cartão logo ] %s\n", texto.empty() ? "sem resposta" : texto.c_str());
    ASSERT_EQ(r, QStringList{Liberado}) << texto << "\n" << m.Diagnostico().toStdString();
    EXPECT_LE(Ms(lidas[0] - escrito), EsperaDaCatracaMs);
    EXPECT_EQ(m.programa->ContaDialogos("ErroPadrao"), erros) << m.Diagnostico().toStdString();
}

// A lost answer sent again on the news of the next one. The link first
// works on a fast network (0.3 s each way); one answer is lost there and the
// program resets and connects again while the network is slow (1.1 s each
// way), so the new connection's smoothed round trip and its own shortest
// one start at 2.2 s. The network turns fast again: the kernel's timers for
// a lost answer stay long while an acknowledgement can come back in 0.6 s.
// The answer to one card is lost; the next card comes 2 s later and its
// answer leaves. The controller's acknowledgement of that one shows the
// first missing, and the kernel would send the first again at once: 3.2 s
// after its card. The program resets the link before that news can be back
// (it remembers the 0.6 s round trip of its first connection), so no answer
// is read more than 3 s after its card; it connects again by itself and
// the next card is answered.
TEST(RedePontaAPonta, RespostaPerdidaNaoVoltaPelaConfirmacaoDaSeguinte) {
    MontagemRede m("e2e_rede_resposta_seguinte", 300ms);
    ASSERT_TRUE(m.erro.isEmpty()) << m.erro.toStdString();
    ASSERT_TRUE(CartaoRespondido(m, "123", Liberado)) << m.Diagnostico().toStdString();
    ASSERT_TRUE(CartaoRespondido(m, "456", Negado)) << m.Diagnostico().toStdString();
    m.rede.DescartaProximoComDados(Lado::Controlador);
    ASSERT_TRUE(m.controlador->Escreve(Requisicao("123"))) << m.controlador->ErroEscrita();
    Pausa(100);
    m.rede.DefineAtraso(1100ms);
    ASSERT_TRUE(m.controlador->OutraConexao(8000)) << m.Diagnostico().toStdString();
    ASSERT_TRUE(CartaoRespondido(m, "456", Negado)) << m.Diagnostico().toStdString();
    ASSERT_TRUE(Espera([&] { return NaoConfirmadosNoPrograma(m.rede, m.controlador->Porta()) == 0; }, 5000));
    m.rede.DefineAtraso(300ms);
    const int erros = m.programa->ContaDialogos("ErroPadrao");
    const qsizetype antes = m.controlador->QuantasRespostas();
    m.rede.DescartaProximoComDados(Lado::Controlador);
    std::vector<Relogio::time_point> cartoes;
    for (const char* codigo : {"123", "456"}) {
        if (!cartoes.empty()) PausaAte(cartoes.front(), 2000);
        ASSERT_TRUE(m.controlador->Escreve(Requisicao(QString::fromLatin1(codigo)))) << m.controlador->ErroEscrita();
        cartoes.push_back(Relogio::now());
    }
    PausaAte(cartoes.front(), 2000 + EsperaDaCatracaMs + 1500);
    const QStringList r = m.controlador->Respostas().mid(antes);
    const std::vector<Relogio::time_point> lidas = Desde(m.controlador->Chegadas(), antes);
    const std::string texto = ComTempos(r, lidas, cartoes.front());
    std::printf("[ resposta perdida, a seguinte confirmada ] %s; conexões %d\n",
                texto.empty() ? "sem resposta" : texto.c_str(), m.controlador->Conexoes());
    ASSERT_EQ(m.rede.DescartesComDados(Lado::Controlador).size(), 2u);
    // Each answer read must be one of a card still waiting: the first
    // card's (Liberado) within 3 s of it, the second's (Negado) within 3 s
    // of the second.
    for (qsizetype i = 0; i < r.size(); ++i) {
        const size_t k = r[i] == Liberado ? 0 : 1;
        EXPECT_LE(Ms(lidas[static_cast<size_t>(i)] - cartoes[k]), EsperaDaCatracaMs) << "resposta lida tarde: " << texto;
    }
    EXPECT_EQ(m.controlador->Conexoes(), 3) << m.Diagnostico().toStdString();
    Pausa(1000);
    EXPECT_TRUE(CartaoRespondido(m, "123", Liberado)) << m.Diagnostico().toStdString();
    EXPECT_EQ(m.programa->ContaDialogos("ErroPadrao"), erros) << m.Diagnostico().toStdString();
}

// The network of a cellular soak: each way's delay drawn per packet, the
// share lost, the pause between cards, silences (every `silencioCadaMs`, a
// length drawn between the two), and how long it runs.
struct RedeCelular {
    const char* nome;
    qint64 duracaoMs;
    std::chrono::milliseconds atrasoMin, atrasoMax;
    double perda;
    int cartaoMinMs, cartaoMaxMs;
    qint64 silencioCadaMs;  // 0: one silence, of silencioMinMs, in the middle
    int silencioMinMs, silencioMaxMs;
};

// The soak the suite runs, or (PAVIK_MEDIDA_CELULAR) one of the longer
// measures run by hand: "perda" (8 minutes of 0.3–1.25 s each way, 1 % lost,
// a card every 2–10 s) or "silencios" (the same with a 2–8 s silence every
// minute); PAVIK_MEDIDA_SEMENTE draws another run of the same.
RedeCelular RedeDaMedida() {
    const QString medida = qEnvironmentVariable("PAVIK_MEDIDA_CELULAR");
    if (medida == QLatin1String("perda")) return {"perda", 480000, 300ms, 1250ms, 0.01, 2000, 10000, 0, 0, 0};
    if (medida == QLatin1String("silencios"))
        return {"silêncios", 480000, 300ms, 1250ms, 0.01, 2000, 10000, 60000, 2000, 8000};
    return {"suíte", 120000, 300ms, 1200ms, 0.02, 1000, 3000, 0, 3000, 3000};
}

// Two minutes of a cellular-like network: 0.3-1.2 s each way, 2 % of the
// packets lost each way, and a 3 s silence in the middle; a card every 1-3
// s. No answer is read more than 3 s after its card, except one to a card
// that itself reached the program late (its own bytes dropped on the way,
// the controller's kernel sending them again, or held in the program's
// kernel behind earlier bytes that were: the frame carries no time of its
// own); the link is never shown lost, and never stays connected with cards
// that reached it unanswered in time for 10 s.
TEST(RedeCelularPontaAPonta, DoisMinutosDeRedeCelularSemRespostaAtrasada) {
    const RedeCelular rc = RedeDaMedida();
    MontagemRede m("e2e_rede_celular", 300ms);
    ASSERT_TRUE(m.erro.isEmpty()) << m.erro.toStdString();
    ASSERT_TRUE(CartaoRespondido(m, "123", Liberado)) << m.Diagnostico().toStdString();
    const int erros = m.programa->ContaDialogos("ErroPadrao");
    const qsizetype antes = m.controlador->QuantasRespostas();
    const int conexoesAntes = m.controlador->Conexoes();
    m.rede.DefineAtraso(rc.atrasoMin, rc.atrasoMax);
    m.rede.DefinePerda(rc.perda);

    std::mt19937 sorteio(static_cast<unsigned>(qEnvironmentVariableIntValue("PAVIK_MEDIDA_SEMENTE") + 32));
    std::vector<Relogio::time_point> cartoes;
    std::vector<ControladorNaRede::Escrito> escritos;
    int naoEscritos = 0;
    const Relogio::time_point inicio = Relogio::now();
    qint64 proximoSilencio = rc.silencioCadaMs > 0 ? rc.silencioCadaMs : rc.duracaoMs / 2;
    int silencios = 0;
    while (Ms(Relogio::now() - inicio) < rc.duracaoMs) {
        if (proximoSilencio >= 0 && Ms(Relogio::now() - inicio) >= proximoSilencio) {
            m.rede.Silencia(std::chrono::milliseconds(
                std::uniform_int_distribution<int>(rc.silencioMinMs, rc.silencioMaxMs)(sorteio)));
            ++silencios;
            proximoSilencio = rc.silencioCadaMs > 0 ? proximoSilencio + rc.silencioCadaMs : -1;
        }
        if (m.controlador->Escreve(Requisicao(cartoes.size() % 2 ? "456" : "123"))) {
            cartoes.push_back(Relogio::now());
            escritos.push_back(m.controlador->UltimoEscrito());
        } else {
            ++naoEscritos;
        }
        Pausa(std::uniform_int_distribution<int>(rc.cartaoMinMs, rc.cartaoMaxMs)(sorteio));
    }
    Pausa(static_cast<int>(EsperaDaCatracaMs) + 2000);
    m.rede.DefinePerda(0);

    // A card that reached the program late: a segment with its own bytes
    // was dropped on the way, its bytes were held in the program's kernel
    // until earlier ones, dropped before, came again, or the controller's
    // kernel itself sent them late.
    constexpr auto RetidoNoControlador = std::chrono::milliseconds(250);
    const auto segmentos = m.rede.SegmentosComDados(Lado::Programa);
    // When the bytes [de, ate) of the connection on `porta` had all reached
    // the program (none: some never did).
    const auto entregues = [&](quint16 porta, qint64 de, qint64 ate) -> std::optional<Relogio::time_point> {
        std::vector<qint64> marcos{de, ate};
        for (const auto& g : segmentos)
            if (g.porta == porta && g.entregue && g.ate > de && g.de < ate) {
                marcos.push_back(std::max(g.de, de));
                marcos.push_back(std::min(g.ate, ate));
            }
        std::sort(marcos.begin(), marcos.end());
        marcos.erase(std::unique(marcos.begin(), marcos.end()), marcos.end());
        Relogio::time_point todos{};
        for (size_t i = 0; i + 1 < marcos.size(); ++i) {
            std::optional<Relogio::time_point> primeiro;
            for (const auto& g : segmentos)
                if (g.porta == porta && g.entregue && g.de <= marcos[i] && g.ate >= marcos[i + 1])
                    primeiro = std::min(primeiro.value_or(*g.entregue), *g.entregue);
            if (!primeiro) return std::nullopt;
            todos = std::max(todos, *primeiro);
        }
        return todos;
    };
    const auto chegouTarde = [&](size_t k) {
        const ControladorNaRede::Escrito& e = escritos[k];
        for (const auto& g : segmentos)
            if (g.porta == e.porta && !g.entregue && g.ate > e.de && g.de < e.ate) return true;
        // Or the controller's own kernel held them (behind earlier bytes it
        // had to send again, its window shut by the loss): the relay first
        // saw them well after they were written.
        std::optional<Relogio::time_point> visto;
        for (const auto& g : segmentos)
            if (g.porta == e.porta && g.ate > e.de && g.de < e.ate) visto = std::min(visto.value_or(g.lido), g.lido);
        if (!visto || *visto - cartoes[k] > RetidoNoControlador) return true;
        const auto proprios = entregues(e.porta, e.de, e.ate);
        const auto emOrdem = entregues(e.porta, 0, e.ate);
        return !proprios || !emOrdem || *emOrdem > *proprios;
    };
    const QStringList r = m.controlador->Respostas().mid(antes);
    const std::vector<Relogio::time_point> lidas = Desde(m.controlador->Chegadas(), antes);
    std::vector<bool> atendido;  // in time
    int desculpadas = 0;
    QStringList tarde;
    const std::vector<size_t> atrasadasIdx =
        RespostasTarde(cartoes, [](size_t k) { return k % 2 ? Negado : Liberado; }, r, lidas, chegouTarde, &atendido,
                       &desculpadas);
    const int atrasadas = static_cast<int>(atrasadasIdx.size());
    for (const size_t i : atrasadasIdx)
        tarde << QStringLiteral("resposta %1 (%2) lida a %3 ms do início").arg(i + 1).arg(r[static_cast<qsizetype>(i)]).arg(Ms(lidas[i] - inicio));
    // The longest stretch with the link connected (no connection of the
    // program's begun since) and cards that reached it left without an
    // answer in time (a late one, excused or not, is none): from the first
    // card of such a run to the next card answered in time or the next
    // connection. A card that reached the program late (its own bytes
    // dropped or held on the way, the controller's kernel backing off) is
    // the network's: it neither begins nor ends a run.
    const auto aceitas = m.controlador->Aceitas();
    qint64 maiorSemResposta = 0;
    bool emCurso = false;
    Relogio::time_point desde{};  // the run's first card
    qint64 maiorDe = 0;  // where the longest run began, from the start
    const auto fecha = [&](Relogio::time_point fim) {
        if (emCurso && Ms(fim - desde) > maiorSemResposta) {
            maiorSemResposta = Ms(fim - desde);
            maiorDe = Ms(desde - inicio);
        }
        emCurso = false;
    };
    for (size_t k = 0; k < cartoes.size(); ++k) {
        for (const Relogio::time_point a : aceitas)
            if (emCurso && a > desde && a <= cartoes[k]) fecha(a);
        if (atendido[k]) {
            fecha(cartoes[k]);
        } else if (!emCurso && !chegouTarde(k)) {
            emCurso = true;
            desde = cartoes[k];
        }
    }
    if (emCurso) {
        Relogio::time_point fim = inicio + std::chrono::milliseconds(rc.duracaoMs + EsperaDaCatracaMs + 2000);
        for (const Relogio::time_point a : aceitas)
            if (a > desde) fim = std::min(fim, a);
        fecha(fim);
    }
    const int certos = static_cast<int>(std::count(atendido.begin(), atendido.end(), true));
    const auto descartes = m.rede.DescartesComDados(Lado::Programa);
    if (atrasadas > 0 || maiorSemResposta >= 10000) {
        QStringList c, a, d;
        for (size_t k = 0; k < cartoes.size(); ++k)
            c << QStringLiteral("%1%2").arg(Ms(cartoes[k] - inicio)).arg(chegouTarde(k) ? "*" : "");
        for (size_t i = 0; i < lidas.size(); ++i)
            a << QStringLiteral("%1%2").arg(Ms(lidas[i] - inicio)).arg(r[static_cast<qsizetype>(i)] == Liberado ? "L" : "N");
        for (const auto& x : descartes) d << QString::number(Ms(x - inicio));
        const auto te = m.controlador->Terminadas();
        for (size_t k = 0; k < aceitas.size(); ++k)
            tarde << QStringLiteral("conexão %1 aceita %2 terminada %3").arg(k + 1).arg(Ms(aceitas[k] - inicio)).arg(te[k] == Relogio::time_point{} ? -1 : Ms(te[k] - inicio));
        tarde << QStringLiteral("cartões: ") + c.join(' ') << QStringLiteral("respostas: ") + a.join(' ')
              << QStringLiteral("descartes: ") + d.join(' ') << QStringLiteral("programa: ") + m.Diagnostico().right(3000);
    }
    std::printf("[ rede celular, %s, %lld s, %d silêncios ] %zu cartões enviados (%d não escritos), %d atendidos a "
                "tempo, %d lidos tarde com o cartão atrasado pela rede, %d lidos tarde sem desculpa, %zu sem "
                "resposta; %d conexões; maior trecho conectado com cartões sem resposta a tempo: %lld ms (de %lld ms); "
                "%zu dados descartados a caminho do programa\n",
                rc.nome, static_cast<long long>(rc.duracaoMs / 1000), silencios, cartoes.size(), naoEscritos, certos,
                desculpadas, atrasadas, cartoes.size() - static_cast<size_t>(certos) - static_cast<size_t>(desculpadas),
                m.controlador->Conexoes() - conexoesAntes + 1, static_cast<long long>(maiorSemResposta),
                static_cast<long long>(maiorDe), descartes.size());
    EXPECT_EQ(atrasadas, 0) << tarde.join(QStringLiteral("; ")).toStdString();
    EXPECT_LT(maiorSemResposta, 10000) << "conectado com cartões sem resposta a tempo por " << maiorSemResposta
                                       << " ms; " << tarde.join(QStringLiteral("; ")).toStdString();
    EXPECT_GE(lidas.size(), cartoes.size() / 2) << "a maior parte dos cartões ficou sem resposta";
    EXPECT_EQ(m.programa->ContaDialogos("ErroPadrao"), erros) << m.Diagnostico().toStdString();
    EXPECT_TRUE(m.programa->EmExecucao());
    // Still answering once the network is calm again.
    m.rede.DefineAtraso(300ms);
    Pausa(3000);
    EXPECT_TRUE(CartaoRespondido(m, "456", Negado)) << m.Diagnostico().toStdString();
}
