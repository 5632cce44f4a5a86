/*
 * Emulates a slow, lossy link between two network namespaces. Each end is a TUN device in a
 * namespace of its own: the program's end has address IpPrograma with peer IpControlador, and the
 * controller's end is the reverse. A relay thread reads IP packets from either device, decides
 * whether to drop each one and how long to hold it, then writes it to the other device when it is
 * due. The setters change settings under ajustes_, and Derruba cuts the link under entregando_.
 */
#include "redeatrasada.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/if_tun.h>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using Relogio = std::chrono::steady_clock;

// The device's name in each namespace (each has its own names).
constexpr const char* NomeDispositivo = "pavik0";

// What failed and the system's word for errno.
QString falha(const char* oQue) {
    return QStringLiteral("%1: %2").arg(QLatin1String(oQue), QString::fromLocal8Bit(std::strerror(errno)));
}

// Sets flags of an interface of the caller's namespace through a socket of
// that namespace.
bool ligaInterface(int s, const char* nome) {
    // Reads the current flags first, so UP and RUNNING are added and the other flags are kept.
    ifreq r{};
    std::strncpy(r.ifr_name, nome, IFNAMSIZ - 1);
    if (::ioctl(s, SIOCGIFFLAGS, &r) != 0) return false;
    r.ifr_flags = static_cast<short>(r.ifr_flags | IFF_UP | IFF_RUNNING);
    return ::ioctl(s, SIOCSIFFLAGS, &r) == 0;
}

// pedido is SIOCSIFADDR for the device's own address or SIOCSIFDSTADDR for the peer's; the name
// stops short of IFNAMSIZ, so the zeroed last byte ends it.
bool defineEndereco(int s, unsigned long pedido, const char* ip) {
    ifreq r{};
    std::strncpy(r.ifr_name, NomeDispositivo, IFNAMSIZ - 1);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    ::inet_pton(AF_INET, ip, &a.sin_addr);
    std::memcpy(&r.ifr_addr, &a, sizeof a);
    return ::ioctl(s, pedido, &r) == 0;
}

// Descriptors stay -1 until opened, and erro stays empty on success; on failure, whatever was
// opened is still returned so its owner closes it.
struct Extremo {
    int ns = -1;
    int tun = -1;
    QString erro;
};

// One end, made on a thread of its own that leaves the test's namespace for
// a new one: its loopback up, and a TUN device whose address is `local`
// with `par` at the other end of the link (the kernel routes `par` through
// the device). Runs to the end on that thread, so the caller's namespace is
// never touched.
Extremo criaExtremo(const char* local, const char* par) {
    Extremo e;
    // unshare(CLONE_NEWNET) moves only the calling thread; the namespace and the device outlive it
    // because ns and tun keep them open.
    std::thread t([&] {
        if (::unshare(CLONE_NEWNET) != 0) {
            e.erro = QStringLiteral("não foi possível criar um namespace de rede (") + falha("unshare(CLONE_NEWNET)") +
                     QLatin1Char(')');
            return;
        }
        // thread-self, not self, because the new namespace belongs to this thread and not to the
        // process.
        e.ns = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        if (e.ns < 0) {
            e.erro = falha("/proc/thread-self/ns/net");
            return;
        }
        e.tun = ::open("/dev/net/tun", O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (e.tun < 0) {
            e.erro = QStringLiteral("não foi possível criar um dispositivo TUN (") + falha("/dev/net/tun") +
                     QLatin1Char(')');
            return;
        }
        ifreq r{};
        std::strncpy(r.ifr_name, NomeDispositivo, IFNAMSIZ - 1);
        r.ifr_flags = IFF_TUN | IFF_NO_PI;  // bare IP packets
        if (::ioctl(e.tun, TUNSETIFF, &r) != 0) {
            e.erro = QStringLiteral("não foi possível criar um dispositivo TUN (") + falha("TUNSETIFF") +
                     QLatin1Char(')');
            return;
        }
        // Interface ioctls act on the namespace of the socket they go through, so this socket is
        // made here, after unshare.
        const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (s < 0) {
            e.erro = falha("socket");
            return;
        }
        // The first step that fails sets erro and skips the rest; the device is brought up only
        // after both addresses are set.
        if (!ligaInterface(s, "lo"))
            e.erro = falha("lo");
        else if (!defineEndereco(s, SIOCSIFADDR, local))
            e.erro = falha("SIOCSIFADDR");
        else if (!defineEndereco(s, SIOCSIFDSTADDR, par))
            e.erro = falha("SIOCSIFDSTADDR");
        else if (!ligaInterface(s, NomeDispositivo))
            e.erro = falha("SIOCSIFFLAGS");
        ::close(s);
    });
    t.join();
    return e;
}

// IPv4 only: the version nibble must be 4, protocol byte 9 must be 6, and the packet must hold at
// least 20 header bytes.
bool ehTcp(const char* p, size_t n) { return n >= 20 && (static_cast<unsigned char>(p[0]) >> 4) == 4 && p[9] == 6; }

bool ehSegmentoTcp(const std::vector<char>& p) { return ehTcp(p.data(), p.size()); }

// Whether the packet is a TCP segment that carries data.
bool temDados(const char* p, size_t n) {
    if (!ehTcp(p, n)) return false;
    // Data length is the total length minus the IP header (IHL times 4) and the TCP header (data
    // offset times 4). IHL 5, offset 5 and total 60 leave 20 bytes of data; a total of 40 is a
    // bare acknowledgement.
    const size_t ip = (static_cast<unsigned char>(p[0]) & 0x0F) * 4u;
    const size_t total = static_cast<size_t>(static_cast<unsigned char>(p[2])) << 8 | static_cast<unsigned char>(p[3]);
    if (n < ip + 20) return false;
    const size_t tcp = (static_cast<unsigned char>(p[ip + 12]) >> 4) * 4u;
    return total > ip + tcp;
}

// A TCP segment's ports, sequence number, flags and the length of its data
// (false when the packet is not a TCP segment).
struct CabecalhoTcp {
    quint16 origem = 0, destino = 0;
    quint32 sequencia = 0;
    bool syn = false;
    size_t dados = 0;
};
// Ports and sequence are read big-endian; SYN is bit 0x02 of flags byte 13, and dados uses the
// same arithmetic as temDados.
bool leCabecalho(const char* p, size_t n, CabecalhoTcp& c) {
    if (!ehTcp(p, n)) return false;
    const auto byte = [p](size_t i) { return static_cast<quint32>(static_cast<unsigned char>(p[i])); };
    const size_t ip = (byte(0) & 0x0F) * 4u;
    const size_t total = byte(2) << 8 | byte(3);
    if (n < ip + 20) return false;
    const size_t tcp = (byte(ip + 12) >> 4) * 4u;
    c.origem = static_cast<quint16>(byte(ip) << 8 | byte(ip + 1));
    c.destino = static_cast<quint16>(byte(ip + 2) << 8 | byte(ip + 3));
    c.sequencia = byte(ip + 4) << 24 | byte(ip + 5) << 16 | byte(ip + 6) << 8 | byte(ip + 7);
    c.syn = (byte(ip + 13) & 0x02) != 0;
    c.dados = total > ip + tcp ? total - ip - tcp : 0;
    return true;
}

// Index of the side by the device a packet is read from: 0 the program's.
int indiceDe(RedeAtrasada::Lado lado) { return lado == RedeAtrasada::Lado::Programa ? 0 : 1; }

}  // namespace

// The program's end is built first, and the first error found is kept in erro_. The relay thread
// starts only when every step succeeded, which is what makes repasse_ joinable in the destructor.
RedeAtrasada::RedeAtrasada() {
    const Extremo p = criaExtremo(IpPrograma, IpControlador);
    nsPrograma_ = p.ns;
    tunPrograma_ = p.tun;
    erro_ = p.erro;
    if (!erro_.isEmpty()) return;
    const Extremo c = criaExtremo(IpControlador, IpPrograma);
    nsControlador_ = c.ns;
    tunControlador_ = c.tun;
    erro_ = c.erro;
    if (!erro_.isEmpty()) return;
    acorda_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (acorda_ < 0) {
        erro_ = falha("eventfd");
        return;
    }
    repasse_ = std::thread([this] { repassa(); });
}

RedeAtrasada::~RedeAtrasada() {
    if (repasse_.joinable()) {
        // Writing to the eventfd makes ppoll return with it readable, and the relay then returns
        // without delivering what is still queued.
        const quint64 um = 1;
        (void)!::write(acorda_, &um, sizeof um);
        repasse_.join();
    }
    // The descriptors are closed only after the join, so the relay never uses a closed one; those
    // never opened are -1 and are skipped.
    for (const int fd : {acorda_, tunPrograma_, tunControlador_, nsPrograma_, nsControlador_})
        if (fd >= 0) ::close(fd);
}

bool RedeAtrasada::NoNamespace(Lado lado, const std::function<void()>& f) const {
    const int ns = Namespace(lado);
    if (ns < 0) return false;
    bool entrou = false;
    // setns runs on a new thread, so the caller's thread stays where it is. f runs there
    // synchronously and only if the switch worked; false means it did not run.
    std::thread t([&] {
        entrou = ::setns(ns, CLONE_NEWNET) == 0;
        if (entrou) f();
    });
    t.join();
    return entrou;
}

std::function<void()> RedeAtrasada::EntradaDoProcesso(Lado lado) const {
    const int ns = Namespace(lado);
    // Between fork and exec: system calls only.
    return [ns] {
        // On failure the child exits with status 127 rather than run in the test's own namespace.
        if (ns >= 0 && ::setns(ns, CLONE_NEWNET) == 0) return;
        static const char msg[] = "setns(CLONE_NEWNET) falhou no processo filho\n";
        (void)!::write(STDERR_FILENO, msg, sizeof msg - 1);
        ::_exit(127);
    };
}

void RedeAtrasada::DefineAtraso(std::chrono::milliseconds umSentido) {
    std::lock_guard l(ajustes_);
    // A maximum of -1 µs is below any delay, so repassa never draws from a range.
    atrasoMaximo_ = std::chrono::microseconds(-1);
    atrasoUs_ = std::chrono::duration_cast<std::chrono::microseconds>(umSentido).count();
}

void RedeAtrasada::DefineAtraso(std::chrono::milliseconds minimo, std::chrono::milliseconds maximo) {
    std::lock_guard l(ajustes_);
    // Each packet then gets a delay drawn uniformly between the two. For example, 10 and 30 ms
    // give 10000 to 30000 µs, though no packet leaves before the one queued ahead of it.
    atrasoUs_ = std::chrono::duration_cast<std::chrono::microseconds>(minimo).count();
    atrasoMaximo_ = maximo;
}

void RedeAtrasada::DefinePerda(double fracao) {
    std::lock_guard l(ajustes_);
    perda_ = fracao;
}

void RedeAtrasada::Silencia(std::chrono::milliseconds duracao) {
    std::lock_guard l(ajustes_);
    silencioAte_ = Relogio::now() + duracao;
}

void RedeAtrasada::SilenciaNoProximo(Lado origem, std::chrono::milliseconds duracao) {
    std::lock_guard l(ajustes_);
    // Armed per origin side: the next TCP packet read from that side is dropped and starts a
    // silence of duracao from its arrival. The setting is then cleared.
    silencioNoProximo_[indiceDe(origem)] = duracao;
}

void RedeAtrasada::DescartaProximoComDados(Lado destino) {
    std::lock_guard l(ajustes_);
    // One-shot: the next packet with TCP data bound for destino is dropped, and then the flag
    // clears.
    descartaDados_[indiceDe(destino)] = true;
}

std::vector<Relogio::time_point> RedeAtrasada::DescartesComDados(Lado destino) const {
    std::lock_guard l(ajustes_);
    // Gives a copy of the times at which data-carrying packets bound for destino were dropped,
    // whatever the cause.
    return descartesComDados_[indiceDe(destino)];
}

std::vector<RedeAtrasada::SegmentoComDados> RedeAtrasada::SegmentosComDados(Lado destino) const {
    std::lock_guard l(ajustes_);
    // A dropped segment appears here too, because it is recorded before the drop is decided; its
    // entregue then stays empty.
    return segmentos_[indiceDe(destino)];
}

void RedeAtrasada::Derruba() {
    // Taking entregando_ waits for any delivery round in progress. From the next round on, every
    // queued packet and every packet read is dropped.
    std::lock_guard l(entregando_);
    derrubada_ = true;
}

qint64 RedeAtrasada::SegmentosTcpEntregues(Lado destino) const {
    return destino == Lado::Programa ? tcpAoPrograma_.load() : tcpAoControlador_.load();
}

void RedeAtrasada::repassa() {
    // A queued packet holds its due time, its bytes, the side it goes to and, for a recorded data
    // segment, its index in that side's list.
    struct Pacote {
        Relogio::time_point entrega;
        std::vector<char> bytes;
        int destino = 0;
        std::optional<size_t> segmento;  // in segmentos_[destino]
    };
    // Each connection's first sequence number, by side the data goes to and
    // the ports (from, to).
    std::map<std::tuple<int, quint16, quint16>, quint32> inicio;
    // One queue each way, in the order read: a link delays, it does not
    // reorder (a delay shortened meanwhile waits for the packets before).
    struct Sentido {
        // Side 0 reads the program's device, writes to the controller's and counts into
        // tcpAoControlador_; side 1 does the reverse.
        int de;
        int para;
        std::atomic<qint64>& tcpEntregues;
        std::deque<Pacote> fila;
    } sentidos[] = {{tunPrograma_, tunControlador_, tcpAoControlador_, {}},
                    {tunControlador_, tunPrograma_, tcpAoPrograma_, {}}};
    std::vector<char> buffer(65536);

    for (;;) {
        // What is due goes on; once the cable is cut, nothing does.
        std::optional<Relogio::time_point> proxima;
        // The whole delivery round runs under entregando_, so Derruba takes effect between rounds,
        // never inside one.
        std::unique_lock entregando(entregando_);
        const Relogio::time_point agora = Relogio::now();
        for (Sentido& s : sentidos) {
            while (!s.fila.empty() && (derrubada_ || s.fila.front().entrega <= agora)) {
                const std::vector<char>& b = s.fila.front().bytes;
                // After the cut, or when the device accepts fewer bytes than the packet holds, the
                // packet counts as discarded.
                if (derrubada_ || ::write(s.para, b.data(), b.size()) != static_cast<ssize_t>(b.size())) {
                    ++descartados_;
                } else {
                    if (ehSegmentoTcp(b)) ++s.tcpEntregues;
                    if (s.fila.front().segmento) {
                        std::lock_guard l(ajustes_);
                        // The index saved when the packet was read finds its record, which now
                        // gets its delivery time.
                        segmentos_[s.fila.front().destino][*s.fila.front().segmento].entregue = agora;
                    }
                }
                s.fila.pop_front();
            }
            // Due times never decrease within a queue, so each head is its queue's earliest, and
            // the wake-up is the sooner of the two heads.
            if (!s.fila.empty()) proxima = std::min(proxima.value_or(s.fila.front().entrega), s.fila.front().entrega);
        }
        entregando.unlock();

        pollfd p[] = {{sentidos[0].de, POLLIN, 0}, {sentidos[1].de, POLLIN, 0}, {acorda_, POLLIN, 0}};
        timespec espera{};
        if (proxima) {
            // The wait lasts until the next packet is due, or has no limit when both queues are
            // empty; 1.5 ms gives 0 s and 1500000 ns, and an overdue packet gives zero.
            const auto ns = std::max<qint64>(
                0, std::chrono::duration_cast<std::chrono::nanoseconds>(*proxima - Relogio::now()).count());
            espera.tv_sec = static_cast<time_t>(ns / 1000000000);
            espera.tv_nsec = static_cast<long>(ns % 1000000000);
        }
        // EINTR goes round the loop again; any other ppoll error ends the relay.
        if (::ppoll(p, 3, proxima ? &espera : nullptr, nullptr) < 0 && errno != EINTR) return;
        if (p[2].revents) return;

        for (int i = 0; i < 2; ++i) {
            if (!p[i].revents) continue;
            Sentido& s = sentidos[i];
            for (;;) {
                const ssize_t n = ::read(s.de, buffer.data(), buffer.size());
                if (n <= 0) break;  // nothing more now (EAGAIN)
                if (derrubada_) {
                    ++descartados_;
                    continue;
                }
                // Read from side i, so bound for the other one.
                const int destino = 1 - i;
                const Relogio::time_point agora = Relogio::now();
                const bool dados = temDados(buffer.data(), static_cast<size_t>(n));
                std::chrono::microseconds atraso(atrasoUs_.load());
                std::optional<size_t> segmento;
                {
                    std::lock_guard l(ajustes_);
                    // Where the data lies in its connection's stream.
                    CabecalhoTcp c;
                    if (leCabecalho(buffer.data(), static_cast<size_t>(n), c)) {
                        // A SYN or SYN-ACK records its direction's stream start as sequence plus
                        // one: SYN 1000 gives 1001, so a segment with sequence 1001 and 100 bytes
                        // covers offsets 0 to 100. Segments of a connection whose SYN was not seen
                        // are not recorded.
                        if (c.syn) inicio[{destino, c.origem, c.destino}] = c.sequencia + 1;
                        const auto i = inicio.find({destino, c.origem, c.destino});
                        if (c.dados > 0 && i != inicio.end()) {
                            // The difference is taken modulo 2^32 and read as signed, so offsets
                            // keep counting up across the wrap: start 0xFFFFFFF0 and sequence 5
                            // give 21.
                            const qint64 de = static_cast<qint32>(c.sequencia - i->second);
                            segmento = segmentos_[destino].size();
                            segmentos_[destino].push_back(
                                {agora, c.destino, de, de + static_cast<qint64>(c.dados), std::nullopt});
                        }
                    }
                    // Drop checks run in order: a silence in progress, an armed silence for this
                    // side's next TCP packet, a targeted drop of data bound for destino, then
                    // random loss. Once one applies, the later checks are skipped and keep their
                    // state.
                    bool perde = agora < silencioAte_;
                    if (!perde && silencioNoProximo_[i].count() > 0 && ehTcp(buffer.data(), static_cast<size_t>(n))) {
                        silencioAte_ = agora + silencioNoProximo_[i];
                        silencioNoProximo_[i] = {};
                        perde = true;
                    }
                    if (!perde && dados && descartaDados_[destino]) {
                        descartaDados_[destino] = false;
                        perde = true;
                    }
                    if (!perde && perda_ > 0) perde = std::uniform_real_distribution<double>(0, 1)(sorteio_) < perda_;
                    if (perde) {
                        ++descartados_;
                        if (dados) descartesComDados_[destino].push_back(agora);
                        continue;
                    }
                    // With a range set, the delay is drawn uniformly from atrasoUs_ to
                    // atrasoMaximo_, both in microseconds.
                    if (atrasoMaximo_ > atraso)
                        atraso = std::chrono::microseconds(std::uniform_int_distribution<qint64>(
                            atraso.count(), atrasoMaximo_.count())(sorteio_));
                }
                Relogio::time_point entrega = agora + atraso;
                // No packet overtakes the one queued before it: if that one is due at t+50 ms and
                // the delay is now 10 ms, this one is also due at t+50 ms.
                if (!s.fila.empty()) entrega = std::max(entrega, s.fila.back().entrega);
                s.fila.push_back({entrega, std::vector<char>(buffer.data(), buffer.data() + n), destino, segmento});
            }
        }
    }
}
