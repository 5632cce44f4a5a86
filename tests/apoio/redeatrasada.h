#pragma once
// A slow or dead network between the program and a controller, for kernels
// without netem. Two private network namespaces of the test, one for the
// program (P) and one for the controller (C), each with a point-to-point TUN
// device: P is 10.77.0.1, C is 10.77.0.2. A thread of the test holds both
// devices and relays every IP packet read from one to the other after a
// one-way delay, or drops it: both ways, TCP acknowledgements, keep-alive
// probes and resets included, so to either end the network itself is slow
// or gone. The addresses are the two ends of the same link, so the packets
// go through untouched.
//
// Nothing is left on the machine: the namespaces end with the last
// descriptor, socket or process in them, and the devices with their
// descriptors.
#include <QString>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <vector>

class RedeAtrasada {
public:
    static constexpr const char* IpPrograma = "10.77.0.1";
    static constexpr const char* IpControlador = "10.77.0.2";

    enum class Lado { Programa, Controlador };

    // Makes the namespaces and devices and starts the relay (no delay).
    RedeAtrasada();
    ~RedeAtrasada();
    RedeAtrasada(const RedeAtrasada&) = delete;
    RedeAtrasada& operator=(const RedeAtrasada&) = delete;

    // Empty when the network is up; otherwise what the machine lacks (no
    // namespace, no TUN device, ...).
    const QString& Erro() const { return erro_; }
    bool Pronta() const { return erro_.isEmpty(); }

    // The namespace's descriptor, for setns(fd, CLONE_NEWNET) (-1 when not
    // made).
    int Namespace(Lado lado) const { return lado == Lado::Programa ? nsPrograma_ : nsControlador_; }
    // Runs f on a thread that is in that namespace and returns once it is
    // done: a socket f creates belongs to the namespace for its whole life,
    // whichever thread then uses it. False when the thread could not enter.
    bool NoNamespace(Lado lado, const std::function<void()>& f) const;
    // For a child process (QProcess::setChildProcessModifier): moves it into
    // the namespace before it runs its program; a child that cannot enter
    // ends at once with code 127 and says so on its error output, rather
    // than run on the machine's own network.
    std::function<void()> EntradaDoProcesso(Lado lado) const;

    // The delay of every packet read from now on, each way.
    void DefineAtraso(std::chrono::milliseconds umSentido);
    // A delay drawn for each packet between the two (still in order: a
    // packet never overtakes the one before it).
    void DefineAtraso(std::chrono::milliseconds minimo, std::chrono::milliseconds maximo);
    // The share of packets (0 to 1) lost at random, each way, from now on.
    void DefinePerda(double fracao);
    // Every packet read from now on, either way, is dropped for that long.
    void Silencia(std::chrono::milliseconds duracao);
    // The same, from the next TCP segment read from that side (that one
    // dropped too): over the next thing it says, however long it waits.
    void SilenciaNoProximo(Lado origem, std::chrono::milliseconds duracao);
    // The next TCP segment carrying data to that side is dropped (its
    // sender's kernel will have to send it again); once.
    void DescartaProximoComDados(Lado destino);
    // When the relay dropped a TCP segment carrying data to that side.
    std::vector<std::chrono::steady_clock::time_point> DescartesComDados(Lado destino) const;
    // A TCP segment carrying data to that side: when the relay read it, the
    // side's port of its connection, the bytes it carries counted in the
    // connection's stream (0: the first after the handshake), and when it
    // reached the side (none: dropped, or not yet).
    struct SegmentoComDados {
        std::chrono::steady_clock::time_point lido;
        quint16 porta;
        qint64 de, ate;
        std::optional<std::chrono::steady_clock::time_point> entregue;
    };
    std::vector<SegmentoComDados> SegmentosComDados(Lado destino) const;
    // From now on every packet is dropped, both ways, those still held for
    // their delay included: the cable is cut. Once it returns, nothing more
    // passes (a packet being written meanwhile was written before).
    void Derruba();

    // TCP segments written so far to the side's device (those that reached
    // it) and packets dropped.
    qint64 SegmentosTcpEntregues(Lado destino) const;
    qint64 Descartados() const { return descartados_; }

private:
    void repassa();

    QString erro_;
    int nsPrograma_ = -1;
    int nsControlador_ = -1;
    int tunPrograma_ = -1;
    int tunControlador_ = -1;
    int acorda_ = -1;  // eventfd: the relay stops
    std::atomic<qint64> atrasoUs_{0};
    std::atomic<bool> derrubada_{false};
    std::mutex entregando_;  // held by the relay while it delivers packets
    std::atomic<qint64> tcpAoPrograma_{0};
    std::atomic<qint64> tcpAoControlador_{0};
    std::atomic<qint64> descartados_{0};
    // What DefineAtraso (two), DefinePerda, Silencia... asked for, and what
    // was dropped; under the mutex.
    mutable std::mutex ajustes_;
    std::chrono::microseconds atrasoMaximo_{-1};  // < 0: the fixed delay
    double perda_ = 0;
    std::chrono::steady_clock::time_point silencioAte_{};
    std::chrono::milliseconds silencioNoProximo_[2]{};
    bool descartaDados_[2] = {false, false};
    std::vector<std::chrono::steady_clock::time_point> descartesComDados_[2];
    std::vector<SegmentoComDados> segmentos_[2];
    std::mt19937 sorteio_{20261213};
    std::thread repasse_;
};
