#pragma once
// A turnstile controller written on plain sockets for the end-to-end tests,
// so that a test decides every byte, every pause and whether it reads at
// all; and the set-up that has the real program logged in to a test
// database and linked to it.
#include "programa.h"
#include "proxypausavel.h"
#include "simuladorcatraca.h"

#include "apoio/espera.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <atomic>
#include <cerrno>
#include <chrono>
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

inline const QString Liberado = QStringLiteral("01+REON+00+6]5]Acesso liberado]");
inline const QString Negado = QStringLiteral("01+REON+00+30]5]Acesso Negado]");
inline constexpr int PrazoMs = 2000;  // [catraca] prazoconsulta

// A frame built here byte by byte, apart from the program's codec: start,
// count (low, high), text, XOR of the count and text bytes, end.
inline QByteArray Quadro(const QByteArray& texto) {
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

inline QByteArray Requisicao(const QString& codigo) {
    return Quadro(SimuladorCatraca::TextoRequisicao(codigo).toLatin1());
}

// Bytes of one answer frame on the wire (both answers are about this size).
inline const qsizetype TamanhoResposta = Quadro(Liberado.toLatin1()).size();

// The answers' texts as the tests compare them. Built on the caller's
// thread: no text is shared with a controller's reading thread.
inline QStringList TextosDasRespostas(const std::vector<std::string>& respostas) {
    QStringList r;
    for (const std::string& t : respostas) r << QString::fromLatin1(t.data(), static_cast<qsizetype>(t.size()));
    return r;
}

// Cuts the whole answer frames off the front of `pendente` (bytes before a
// frame that cannot start one are skipped) into `respostas`; how many.
inline size_t CortaRespostas(QByteArray& pendente, std::vector<std::string>& respostas) {
    const size_t antes = respostas.size();
    qsizetype i = 0;
    while (i < pendente.size()) {
        if (pendente[i] != '\x02') {
            ++i;
            continue;
        }
        if (pendente.size() - i < 3) break;
        const int n = static_cast<uchar>(pendente[i + 1]) | static_cast<uchar>(pendente[i + 2]) << 8;
        if (pendente.size() - i < n + 5) break;
        if (pendente[i + n + 4] != '\x03') {
            ++i;
            continue;
        }
        respostas.emplace_back(pendente.constData() + i + 3, static_cast<size_t>(n));
        i += n + 5;
    }
    pendente.remove(0, i);
    return respostas.size() - antes;
}

// Answers as one readable line, for comparisons whose failure shows them.
inline std::string Lista(const QStringList& respostas) { return respostas.join(QStringLiteral(" | ")).toStdString(); }

// Runs the event loop for a while (the relay of the database lives on it).
inline void Pausa(int ms) { Espera([] { return false; }, ms); }

// A queue the kernel holds for the program's end of a loopback connection,
// by its ports: 0 the send queue (written, not yet acknowledged), 1 the
// receive queue (-1 when the connection is not found).
inline qint64 FilaTcp(quint16 portaLocal, quint16 portaRemota, int qual) {
    QFile f(QStringLiteral("/proc/net/tcp"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return -1;
    const QString local = QStringLiteral(":%1").arg(portaLocal, 4, 16, QLatin1Char('0')).toUpper();
    const QString remota = QStringLiteral(":%1").arg(portaRemota, 4, 16, QLatin1Char('0')).toUpper();
    for (const QByteArray& linha : f.readAll().split('\n')) {
        const QStringList campos = QString::fromLatin1(linha).simplified().split(QLatin1Char(' '));
        if (campos.size() < 5 || !campos[1].endsWith(local) || !campos[2].endsWith(remota)) continue;
        return campos[4].section(QLatin1Char(':'), qual, qual).toLongLong(nullptr, 16);
    }
    return -1;
}

inline qint64 FilaRecepcaoTcp(quint16 portaLocal, quint16 portaRemota) { return FilaTcp(portaLocal, portaRemota, 1); }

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
    // No longer listening: the program's next connection is refused.
    void ParaDeEscutar() {
        if (escuta_ >= 0) ::close(escuta_);
        escuta_ = -1;
    }
    // The program's next connection, taken but never read (-1 when none
    // came within the time); the caller closes it.
    int AceitaOutra(int ms) {
        int outra = -1;
        if (escuta_ < 0) return -1;
        Espera([&] { return (outra = ::accept4(escuta_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC)) >= 0; }, ms);
        return outra;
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
    // Bytes of answers the program's kernel holds that this end has not
    // acknowledged (sent and not yet taken, or not sent at all).
    qint64 FilaEnvioDoPrograma() const { return FilaTcp(PortaDoPrograma(), Porta(), 0); }
    // Bytes the kernel holds received on this end, not read yet.
    qint64 FilaRecepcao() const {
        int fila = 0;
        if (::ioctl(conexao_, SIOCINQ, &fila) != 0) return -1;
        return fila;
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
        return TextosDasRespostas(respostas_);
    }
    qsizetype QuantasRespostas() const {
        std::lock_guard l(m_);
        return static_cast<qsizetype>(respostas_.size());
    }
    void LimpaRespostas() {
        std::lock_guard l(m_);
        respostas_.clear();
        chegadas_.clear();
    }
    // When each answer of Respostas was read, in the same order.
    std::vector<std::chrono::steady_clock::time_point> Chegadas() const {
        std::lock_guard l(m_);
        return chegadas_;
    }
    // Every byte read on the connection so far.
    qint64 BytesLidos() const {
        std::lock_guard l(m_);
        return lidos_;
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
            lidos_ += n;
            pendente_.append(buffer.data(), n);
            corta(std::chrono::steady_clock::now());
        }
    }
    // Cuts whole answer frames off the front of what was read.
    void corta(std::chrono::steady_clock::time_point lidos) {
        chegadas_.insert(chegadas_.end(), CortaRespostas(pendente_, respostas_), lidos);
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
    std::vector<std::chrono::steady_clock::time_point> chegadas_;
    qint64 lidos_ = 0;
    QByteArray pendente_;
    Fim fim_ = Fim::Aberta;
};

// A database with the demo rows ('123' a free tab, '456' a taken one) whose
// controller address is the test's controller, and the real program logged
// in to it and linked to the controller. With `bancoPorRetransmissao`, the
// program reaches the database through a relay that can stall it.
struct Montagem {
    // `prazoConsulta`: the program's `prazoconsulta` (its default when 0).
    explicit Montagem(const QString& prefixo, int bufferRecepcao = 0, bool bancoPorRetransmissao = false,
                      int prazoConsulta = 0)
        : banco(prefixo, "base_migrada.sql"), controlador(bufferRecepcao) {
        banco.executaArquivo(PastaFonte() + "/db/demo.sql");
        QFile f(PastaFonte() + "/db/demo_catraca.sql");
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        banco.executa(QString::fromUtf8(f.readAll()).replace(":porta_catraca", QString::number(controlador.Porta())));
        auto ini = ProgramaEmTeste::IniPara(banco, "demo", "demo");
        if (prazoConsulta > 0) ini["catraca/prazoconsulta"] = QString::number(prazoConsulta);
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
