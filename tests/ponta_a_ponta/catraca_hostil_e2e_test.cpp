// The real program against a controller that misbehaves, as serial-to-Ethernet
// bridges, flaky networks and broken firmware do. The controller is written
// here on plain sockets, so the test decides every byte, every pause and
// whether it reads at all: requests cut across writes with no regard to
// frames, garbage right before a request, a controller that stops reading
// while it keeps sending, frames of the longest text, the program closed
// while its database is stalled, the link's database session ended again
// and again. Every good card is still answered, no answer is kept to be
// delivered late, the memory stays bounded and closing does not hang.
#include "programa.h"
#include "proxypausavel.h"
#include "simuladorcatraca.h"

#include "apoio/espera.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString Liberado = QStringLiteral("01+REON+00+6]5]Acesso liberado]");
const QString Negado = QStringLiteral("01+REON+00+30]5]Acesso Negado]");
constexpr int PrazoMs = 2000;  // [catraca] prazoconsulta

// A frame built here byte by byte, apart from the program's codec: start,
// count (low, high), text, XOR of the count and text bytes, end.
QByteArray Quadro(const QByteArray& texto) {
    const auto n = static_cast<quint16>(texto.size());
    QByteArray q;
    q += '\x02';
    q += static_cast<char>(n & 0xFF);
    q += static_cast<char>(n >> 8);
    q += texto;
    char soma = static_cast<char>(q[1] ^ q[2]);
    for (const char c : texto) soma = static_cast<char>(soma ^ c);
    q += soma;
    q += '\x03';
    return q;
}

QByteArray Requisicao(const QString& codigo) { return Quadro(SimuladorCatraca::TextoRequisicao(codigo).toLatin1()); }

// Bytes of one answer frame on the wire (both answers are about this size).
const qsizetype TamanhoResposta = Quadro(Liberado.toLatin1()).size();

// Answers as one readable line, for comparisons whose failure shows them.
std::string Lista(const QStringList& respostas) { return respostas.join(QStringLiteral(" | ")).toStdString(); }

// Runs the event loop for a while (the relay of the database lives on it).
void Pausa(int ms) { Espera([] { return false; }, ms); }

// The receive queue the kernel holds for the program's end of a loopback
// connection, by its ports (-1 when the connection is not found).
qint64 FilaRecepcaoTcp(quint16 portaLocal, quint16 portaRemota) {
    QFile f(QStringLiteral("/proc/net/tcp"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return -1;
    const QString local = QStringLiteral(":%1").arg(portaLocal, 4, 16, QLatin1Char('0')).toUpper();
    const QString remota = QStringLiteral(":%1").arg(portaRemota, 4, 16, QLatin1Char('0')).toUpper();
    for (const QByteArray& linha : f.readAll().split('\n')) {
        const QStringList campos = QString::fromLatin1(linha).simplified().split(QLatin1Char(' '));
        if (campos.size() < 5 || !campos[1].endsWith(local) || !campos[2].endsWith(remota)) continue;
        return campos[4].section(QLatin1Char(':'), 1).toLongLong(nullptr, 16);
    }
    return -1;
}

// The controller: it listens, the program connects to it. A thread of its
// own reads the answers (unless told to stop reading) and cuts them into
// frames; the test writes from its own thread.
class ControladorHostil {
public:
    enum class Fim { Aberta, Encerrada, Reiniciada };

    // bufferRecepcao > 0: the receive buffer, set on the listening socket so
    // that the connection has it from its first segment (a small device).
    explicit ControladorHostil(int bufferRecepcao = 0) {
        escuta_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (escuta_ < 0) return;
        const int sim = 1;
        ::setsockopt(escuta_, SOL_SOCKET, SO_REUSEADDR, &sim, sizeof sim);
        if (bufferRecepcao > 0) ::setsockopt(escuta_, SOL_SOCKET, SO_RCVBUF, &bufferRecepcao, sizeof bufferRecepcao);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(escuta_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(escuta_, 4) != 0) {
            ::close(escuta_);
            escuta_ = -1;
        }
    }
    ~ControladorHostil() {
        parar_ = true;
        if (leitor_.joinable()) leitor_.join();
        if (conexao_ >= 0) ::close(conexao_);
        if (escuta_ >= 0) ::close(escuta_);
    }
    ControladorHostil(const ControladorHostil&) = delete;
    ControladorHostil& operator=(const ControladorHostil&) = delete;

    quint16 Porta() const { return portaDe(escuta_, false); }
    quint16 PortaDoPrograma() const { return portaDe(conexao_, true); }

    // Takes the program's connection and starts reading it.
    bool AguardaConexao(int ms) {
        if (escuta_ < 0) return false;
        Espera([this] { return (conexao_ = ::accept4(escuta_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0; },
               ms);
        if (conexao_ < 0) return false;
        const int sim = 1;
        ::setsockopt(conexao_, IPPROTO_TCP, TCP_NODELAY, &sim, sizeof sim);
        leitor_ = std::thread([this] { le(); });
        return true;
    }
    // Whether the program opens another connection within the time.
    bool OutraConexaoEm(int ms) {
        pollfd p{escuta_, POLLIN, 0};
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (::poll(&p, 1, 50) > 0) return true;
            QCoreApplication::processEvents();
        }
        return false;
    }

    // Hands all the bytes to the kernel, waiting for room as long as the
    // time allows. False on a failure or when the time is up (ErroEscrita).
    bool Escreve(const QByteArray& bytes, int ms = 20000) {
        QElapsedTimer t;
        t.start();
        qsizetype feito = 0;
        while (feito < bytes.size()) {
            const ssize_t n = ::send(conexao_, bytes.constData() + feito, static_cast<size_t>(bytes.size() - feito),
                                     MSG_NOSIGNAL);
            if (n > 0) {
                feito += n;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
                erroEscrita_ = errno;
                return false;
            }
            if (t.elapsed() >= ms) {
                erroEscrita_ = ETIMEDOUT;
                return false;
            }
            pollfd p{conexao_, POLLOUT, 0};
            ::poll(&p, 1, 20);
        }
        return true;
    }
    int ErroEscrita() const { return erroEscrita_; }

    // Stops (or resumes) reading; once this returns no read is under way.
    void Le(bool ativo) {
        ler_ = ativo;
        std::lock_guard l(lendo_);
    }

    // Bytes written that the program has not read yet (in either kernel).
    qint64 BytesNaoLidos() const {
        int fila = 0;
        if (::ioctl(conexao_, SIOCOUTQ, &fila) != 0) return -1;
        const qint64 doPrograma = FilaRecepcaoTcp(PortaDoPrograma(), Porta());
        return doPrograma < 0 ? -1 : fila + doPrograma;
    }
    // The connection's receive buffer as the kernel counts it.
    int BufferRecepcao() const {
        int v = 0;
        socklen_t n = sizeof v;
        ::getsockopt(conexao_, SOL_SOCKET, SO_RCVBUF, &v, &n);
        return v;
    }

    QStringList Respostas() const {
        std::lock_guard l(m_);
        // Built here, on the caller's thread: no text is shared with the
        // reading thread.
        QStringList r;
        for (const std::string& t : respostas_) r << QString::fromLatin1(t.data(), static_cast<qsizetype>(t.size()));
        return r;
    }
    qsizetype QuantasRespostas() const {
        std::lock_guard l(m_);
        return static_cast<qsizetype>(respostas_.size());
    }
    void LimpaRespostas() {
        std::lock_guard l(m_);
        respostas_.clear();
    }
    bool AguardaRespostas(qsizetype n, int ms) {
        return Espera([&] { return QuantasRespostas() >= n; }, ms);
    }
    // The answers of the bytes just written: waits for `esperadas`, then a
    // moment more for a wrong extra one.
    QStringList RespostasDe(const QByteArray& bytes, qsizetype esperadas = 1) {
        LimpaRespostas();
        if (!Escreve(bytes)) return {QStringLiteral("(escrita falhou: %1)").arg(ErroEscrita())};
        AguardaRespostas(esperadas, PrazoMs + 2000);
        Pausa(300);
        return Respostas();
    }

    Fim Termino() const {
        std::lock_guard l(m_);
        return fim_;
    }
    std::string ComoTerminou() const {
        switch (Termino()) {
        case Fim::Aberta: return "aberta";
        case Fim::Encerrada: return "encerrada";
        case Fim::Reiniciada: return "reiniciada";
        }
        return {};
    }

private:
    static quint16 portaDe(int fd, bool par) {
        sockaddr_in a{};
        socklen_t n = sizeof a;
        if (fd < 0 || (par ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &n)
                           : ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n)) != 0)
            return 0;
        return ntohs(a.sin_port);
    }

    void le() {
        std::vector<char> buffer(256 * 1024);
        while (!parar_) {
            if (!ler_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
                continue;
            }
            std::lock_guard leitura(lendo_);
            if (!ler_) continue;
            pollfd p{conexao_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const ssize_t n = ::recv(conexao_, buffer.data(), buffer.size(), 0);
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            std::lock_guard l(m_);
            if (n <= 0) {
                fim_ = n < 0 && errno == ECONNRESET ? Fim::Reiniciada : Fim::Encerrada;
                return;
            }
            pendente_.append(buffer.data(), n);
            corta();
        }
    }
    // Cuts whole answer frames off the front of what was read.
    void corta() {
        qsizetype i = 0;
        while (i < pendente_.size()) {
            if (pendente_[i] != '\x02') {
                ++i;
                continue;
            }
            if (pendente_.size() - i < 3) break;
            const int n = static_cast<uchar>(pendente_[i + 1]) | static_cast<uchar>(pendente_[i + 2]) << 8;
            if (pendente_.size() - i < n + 5) break;
            if (pendente_[i + n + 4] != '\x03') {
                ++i;
                continue;
            }
            respostas_.emplace_back(pendente_.constData() + i + 3, static_cast<size_t>(n));
            i += n + 5;
        }
        pendente_.remove(0, i);
    }

    int escuta_ = -1;
    int conexao_ = -1;
    int erroEscrita_ = 0;
    std::thread leitor_;
    std::atomic<bool> ler_{true};
    std::atomic<bool> parar_{false};
    std::mutex lendo_;
    mutable std::mutex m_;
    std::vector<std::string> respostas_;
    QByteArray pendente_;
    Fim fim_ = Fim::Aberta;
};

// A database with the demo rows ('123' a free tab, '456' a taken one) whose
// controller address is the test's controller, and the real program logged
// in to it and linked to the controller. With `bancoPorRetransmissao`, the
// program reaches the database through a relay that can stall it.
struct Montagem {
    explicit Montagem(const QString& prefixo, int bufferRecepcao = 0, bool bancoPorRetransmissao = false)
        : banco(prefixo, "base_migrada.sql"), controlador(bufferRecepcao) {
        banco.executaArquivo(PastaFonte() + "/db/demo.sql");
        QFile f(PastaFonte() + "/db/demo_catraca.sql");
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        banco.executa(QString::fromUtf8(f.readAll()).replace(":porta_catraca", QString::number(controlador.Porta())));
        auto ini = ProgramaEmTeste::IniPara(banco, "demo", "demo");
        if (bancoPorRetransmissao) {
            proxy = std::make_unique<ProxyPausavel>(banco.servidor().host, banco.servidor().porta);
            EXPECT_TRUE(proxy->Escuta());
            ini["bd/host"] = "127.0.0.1";
            ini["dadosbanco/porta"] = QString::number(proxy->Porta());
        }
        programa = std::make_unique<ProgramaEmTeste>(ini);
        programa->DefineAmbiente("PAVIK_TESTE_JANELA", pasta.path());
        programa->Inicia();
        // Login after 3 s, migrations, then the link after 3 s more; the
        // first card proves the link and its database session.
        ligado = controlador.AguardaConexao(60000) &&
                 controlador.RespostasDe(Requisicao("123")) == QStringList{Liberado};
    }

    std::string Diagnostico() {
        QString t = programa->Saida();
        for (const auto& d : programa->Dialogos()) t += d.origem + ": " + d.texto + "\n";
        return t.toStdString();
    }
    // Asks the window's test hook for a job.
    void PedeAJanela(const QString& trabalho) {
        QFile pedido(pasta.filePath("pedido.tmp"));
        EXPECT_TRUE(pedido.open(QIODevice::WriteOnly));
        pedido.write(trabalho.toUtf8());
        pedido.close();
        QFile::rename(pasta.filePath("pedido.tmp"), pasta.filePath("pedido"));
    }

    BancoTestePg banco;
    ControladorHostil controlador;
    std::unique_ptr<ProxyPausavel> proxy;
    QTemporaryDir pasta;
    std::unique_ptr<ProgramaEmTeste> programa;
    bool ligado = false;
};

// A bridge that packs bytes with no regard to frames: one continuous stream
// of 40 requests, written in pieces one byte shorter than a frame, so that
// almost every read ends inside a frame and starts the next one. Each card
// counts its deadline from its own first byte, however long the unaligned
// run has been going on.
TEST(CatracaHostilPontaAPonta, FluxoEmPedacosDesalinhadosTemTodosOsCartoesAtendidos) {
    Montagem m("e2e_hostil_fluxo");
    ASSERT_TRUE(m.ligado) << m.Diagnostico();
    constexpr int Cartoes = 40;
    QByteArray fluxo;
    for (int i = 0; i < Cartoes; ++i) fluxo += Requisicao("123");
    const qsizetype pedaco = Requisicao("123").size() - 1;
    for (const int intervaloMs : {100, 200}) {
        SCOPED_TRACE(intervaloMs);
        m.controlador.LimpaRespostas();
        for (qsizetype i = 0; i < fluxo.size(); i += pedaco) {
            ASSERT_TRUE(m.controlador.Escreve(fluxo.mid(i, pedaco))) << m.controlador.ErroEscrita();
            Pausa(intervaloMs);
        }
        m.controlador.AguardaRespostas(Cartoes, PrazoMs + 2000);
        Pausa(300);
        const QStringList r = m.controlador.Respostas();
        EXPECT_EQ(r.size(), Cartoes) << "respondidos " << r.size() << " de " << Cartoes;
        EXPECT_EQ(r.count(Liberado), r.size()) << Lista(r);
    }
}

// Bytes that look like the start of a frame, right before a good request,
// never cost that request its answer: the span the garbage's count reaches
// ends exactly where the good frame does, but its checksum is wrong.
TEST(CatracaHostilPontaAPonta, LixoAntesDeUmaRequisicaoNaoLheTiraAResposta) {
    Montagem m("e2e_hostil_lixo");
    ASSERT_TRUE(m.ligado) << m.Diagnostico();
    const QByteArray boa = Requisicao("123");
    const QByteArray inicios(600, '\x02');
    // A start, a count of 49 and five text bytes: with the 46 bytes of the
    // request, 49 text bytes plus the frame ends at the request's end byte.
    const QByteArray truncado = QByteArray("\x02\x31\x00", 3) + "01+RE";
    ASSERT_EQ(truncado.size() + boa.size(), 0x31 + 5);
    struct Caso {
        const char* nome;
        QList<QByteArray> escritas;
    } casos[] = {
        {"600 bytes 0x02 e a requisição numa escrita", {inicios + boa}},
        {"600 bytes 0x02 e a requisição em duas escritas", {inicios, boa}},
        {"quadro truncado de 8 bytes e a requisição numa escrita", {truncado + boa}},
        {"quadro truncado de 8 bytes e a requisição em duas escritas", {truncado, boa}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        m.controlador.LimpaRespostas();
        for (const QByteArray& e : c.escritas) {
            ASSERT_TRUE(m.controlador.Escreve(e)) << m.controlador.ErroEscrita();
            Pausa(100);
        }
        m.controlador.AguardaRespostas(1, PrazoMs + 2000);
        Pausa(300);
        EXPECT_EQ(Lista(m.controlador.Respostas()), Lista({Liberado}));
    }
    // And a good request alone is still answered afterwards.
    EXPECT_EQ(Lista(m.controlador.RespostasDe(Requisicao("456"))), Lista({Negado}));
}

// A controller with a small receive buffer stops reading for 10 s while it
// keeps presenting cards (200 a second), then reads again. No answer may be
// held to be delivered late: what it then reads is at most what its own
// receive buffer held, plus a deadline's worth of answers the program's
// kernel may still have had when it gave up (the program's send buffer is
// kept that small); the link is reset, reported like any lost link and not
// reconnected by itself; the program's memory does not grow meanwhile.
TEST(CatracaHostilPontaAPonta, ControladorQueParaDeLerNaoRecebeRespostasGuardadas) {
    Montagem m("e2e_hostil_surdo", 4096);
    ASSERT_TRUE(m.ligado) << m.Diagnostico();
    constexpr int CartoesPorSegundo = 200;
    constexpr int ParadoMs = 10000;
    const int erros = m.programa->ContaDialogos("ErroPadrao");
    const int bufferRecepcao = m.controlador.BufferRecepcao();
    ASSERT_GT(bufferRecepcao, 0);
    const qint64 memoriaAntes = m.programa->MemoriaResidenteKB();
    ASSERT_GT(memoriaAntes, 0);
    qint64 maiorMemoria = memoriaAntes;

    m.controlador.Le(false);
    m.controlador.LimpaRespostas();
    const QByteArray cartao = Requisicao("123");
    int enviados = 0;
    bool recusado = false;
    QElapsedTimer relogio;
    relogio.start();
    for (qint64 amostra = 0; relogio.elapsed() < ParadoMs;) {
        const qint64 devidos = relogio.elapsed() * CartoesPorSegundo / 1000 + 1;
        while (!recusado && enviados < devidos) {
            if (m.controlador.Escreve(cartao, 1000))
                ++enviados;
            else
                recusado = true;  // the program has let the link go
        }
        if (relogio.elapsed() >= amostra) {
            maiorMemoria = std::max(maiorMemoria, m.programa->MemoriaResidenteKB());
            amostra += 100;
        }
        Pausa(5);
    }
    maiorMemoria = std::max(maiorMemoria, m.programa->MemoriaResidenteKB());

    m.controlador.Le(true);
    Espera([&] { return m.controlador.Termino() != ControladorHostil::Fim::Aberta; }, 5000);
    Pausa(500);
    const QStringList lidas = m.controlador.Respostas();
    const qsizetype limite = bufferRecepcao / TamanhoResposta + CartoesPorSegundo * PrazoMs / 1000;
    std::printf("[ controlador parado ] %d cartões enviados%s, %lld respostas lidas depois (limite %lld; "
                "buffer de recepção %d bytes), memória %lld -> %lld KB\n",
                enviados, recusado ? " até a recusa" : "", static_cast<long long>(lidas.size()),
                static_cast<long long>(limite), bufferRecepcao, static_cast<long long>(memoriaAntes),
                static_cast<long long>(maiorMemoria));
    EXPECT_LE(lidas.size(), limite) << "respostas guardadas e entregues depois";
    EXPECT_EQ(lidas.count(Liberado), lidas.size());
    EXPECT_NE(m.controlador.ComoTerminou(), "aberta") << "o link não foi reiniciado";
    EXPECT_TRUE(Espera([&] { return m.programa->ContaDialogos("ErroPadrao") > erros; }, 5000))
        << "a perda do link não foi mostrada\n"
        << m.Diagnostico();
    EXPECT_FALSE(m.controlador.OutraConexaoEm(4000)) << "o link reconectou sozinho";
    EXPECT_LT(maiorMemoria - memoriaAntes, 20 * 1024) << memoriaAntes << " KB -> " << maiorMemoria << " KB";
    EXPECT_TRUE(m.programa->EmExecucao()) << m.Diagnostico();
}

// 3,000 frames of the longest text (65,535 characters, not requests) as
// fast as the program reads them: its memory grows by little, whatever it
// logs of them, and the cards after them are answered.
TEST(CatracaHostilPontaAPonta, QuadrosDoMaiorTextoNaoTomamAMemoria) {
    Montagem m("e2e_hostil_longos");
    ASSERT_TRUE(m.ligado) << m.Diagnostico();
    const qint64 memoriaAntes = m.programa->MemoriaResidenteKB();
    ASSERT_GT(memoriaAntes, 0);
    qint64 maiorMemoria = memoriaAntes;
    const QByteArray longo = Quadro(QByteArray(0xFFFF, 'A'));
    QElapsedTimer relogio;
    relogio.start();
    for (int i = 0; i < 3000; ++i) {
        ASSERT_TRUE(m.controlador.Escreve(longo, 30000)) << "quadro " << i << ": " << m.controlador.ErroEscrita();
        if (i % 50 == 0) maiorMemoria = std::max(maiorMemoria, m.programa->MemoriaResidenteKB());
    }
    // Until the program has read them all, and the window has had the time
    // to take in what was logged.
    EXPECT_TRUE(Espera(
        [&] {
            maiorMemoria = std::max(maiorMemoria, m.programa->MemoriaResidenteKB());
            return m.controlador.BytesNaoLidos() == 0;
        },
        30000));
    for (int i = 0; i < 10; ++i) {
        Pausa(100);
        maiorMemoria = std::max(maiorMemoria, m.programa->MemoriaResidenteKB());
    }
    std::printf("[ quadros longos ] enviados em %lld ms, memória %lld -> %lld KB\n",
                static_cast<long long>(relogio.elapsed()), static_cast<long long>(memoriaAntes),
                static_cast<long long>(maiorMemoria));
    EXPECT_LT(maiorMemoria - memoriaAntes, 150 * 1024) << memoriaAntes << " KB -> " << maiorMemoria << " KB";
    EXPECT_EQ(Lista(m.controlador.RespostasDe(Requisicao("123") + Requisicao("456"), 2)), Lista({Liberado, Negado}));
    EXPECT_TRUE(m.programa->EmExecucao()) << m.Diagnostico();
}

// The database stalls (the connection is up, nothing comes back) while cards
// keep coming, 1,000 a second; the operator closes the program from its
// menu and answers "Sim". The program is gone within 3 s of that, whatever
// the link thread was waiting for.
TEST(CatracaHostilPontaAPonta, SairComOBancoParadoECartoesChegandoTerminaLogo) {
    Montagem m("e2e_hostil_sair", 0, true);
    ASSERT_TRUE(m.ligado) << m.Diagnostico();
    std::atomic<bool> parar{false};
    std::thread cartoes([&] {
        QElapsedTimer r;
        r.start();
        for (qint64 n = 0; !parar;) {
            for (const qint64 devidos = r.elapsed() + 1; n < devidos; ++n)
                if (!m.controlador.Escreve(Requisicao(n % 2 ? "456" : "123"), 200)) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    struct ParaCartoes {
        std::atomic<bool>& parar;
        std::thread& t;
        ~ParaCartoes() {
            parar = true;
            t.join();
        }
    } paraCartoes{parar, cartoes};

    Pausa(500);
    m.proxy->Pausa();
    // Long enough for the link to be waiting on the stalled database.
    Pausa(1500);
    m.PedeAJanela("sair");
    ASSERT_TRUE(Espera([&] { return QFile::exists(m.pasta.filePath("saindo")); }, 20000))
        << "a janela não atendeu o pedido\n"
        << m.Diagnostico();
    QElapsedTimer fechando;
    fechando.start();
    const bool terminou = m.programa->AguardaFim(15000);
    const qint64 ms = fechando.elapsed();
    std::printf("[ sair com o banco parado ] %s em %lld ms\n", terminou ? "terminou" : "não terminou",
                static_cast<long long>(ms));
    bool perguntou = false;
    for (const auto& d : m.programa->Dialogos()) perguntou |= d.texto == "Você deseja fechar o Programa?";
    EXPECT_TRUE(perguntou) << m.Diagnostico();
    EXPECT_TRUE(terminou && ms <= 3000) << "o programa levou " << ms << " ms para terminar"
                                        << (terminou ? "" : " (e não terminou)");
}

// The server ends the link's database session five times while cards come:
// the card right after each end is answered, rightly, on a new session.
TEST(CatracaHostilPontaAPonta, SessaoDoLinkEncerradaCincoVezesNaoCustaCartao) {
    Montagem m("e2e_hostil_sessao");
    ASSERT_TRUE(m.ligado) << m.Diagnostico();
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        // After its second card the session's last statement is the lookup
        // itself (the first also reads the table's catalog): that is how it
        // is found.
        ASSERT_EQ(Lista(m.controlador.RespostasDe(Requisicao("123") + Requisicao("123"), 2)),
                  Lista({Liberado, Liberado}));
        const QString pids = m.banco.consulta(
            QStringLiteral("SELECT string_agg(pid::text, ',') FROM pg_stat_activity WHERE datname = '%1' "
                           "AND pid <> pg_backend_pid() AND query ILIKE '%mesa%'")
                .arg(m.banco.nome()));
        ASSERT_FALSE(pids.isEmpty());
        m.banco.consulta(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE pid IN (%1)").arg(pids));
        ASSERT_TRUE(Espera(
            [&] {
                return m.banco.consulta(
                           QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE pid IN (%1)").arg(pids)) ==
                       "0";
            },
            10000));
        const bool livre = k % 2 == 0;
        EXPECT_EQ(Lista(m.controlador.RespostasDe(Requisicao(livre ? "123" : "456"))),
                  Lista({livre ? Liberado : Negado}));
    }
    EXPECT_TRUE(m.programa->EmExecucao()) << m.Diagnostico();
}

}  // namespace
