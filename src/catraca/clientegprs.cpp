#include "catraca/clientegprs.h"

#include "catraca/requisicao.h"
#include "plataforma/excecao.h"

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <stdexcept>

#include <fcntl.h>
#include <linux/sock_diag.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Largest read at once: a whole frame of the longest text fits.
constexpr int TamanhoLeitura = 256 * 1024;

// The kernel stamps received segments only while some socket of the system
// asks for it, and it turns the stamping on a moment after the first one
// does: segments that come in that moment carry no stamp. One socket that
// asks for the whole run keeps the stamping on from before the first
// connection (it is never read and never closed).
void MantemCarimboDoSistema() {
    static const int guarda = [] {
        const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const int sim = 1;
        if (s >= 0) ::setsockopt(s, SOL_SOCKET, SO_TIMESTAMPNS, &sim, sizeof sim);
        return s;
    }();
    (void)guarda;
}

void PedeCarimbo(qintptr fd) {
    if (fd < 0) return;
    const int sim = 1;
    ::setsockopt(static_cast<int>(fd), SOL_SOCKET, SO_TIMESTAMPNS, &sim, sizeof sim);
}

void LimitaBufferEnvio(qintptr fd) {
    if (fd < 0) return;
    const int tamanho = TClienteGPRS::BufferEnvio;
    ::setsockopt(static_cast<int>(fd), SOL_SOCKET, SO_SNDBUF, &tamanho, sizeof tamanho);
}

// Bytes written that the peer has not yet acknowledged (unsent ones
// included), or -1 when unknown.
qint64 NaoConfirmados(int fd) {
    int n = 0;
    if (fd < 0 || ::ioctl(fd, SIOCOUTQ, &n) != 0) return -1;
    return n;
}

// Whether the kernel takes another answer whole. It accounts its send buffer
// in its own units (a segment's bookkeeping costs far more than its bytes),
// so room is asked for with a margin: a write cut short would leave half a
// frame on the wire.
bool CabeResposta(int fd) {
    quint32 memoria[SK_MEMINFO_VARS] = {};
    socklen_t tamanho = sizeof memoria;
    if (::getsockopt(fd, SOL_SOCKET, SO_MEMINFO, memoria, &tamanho) != 0 ||
        tamanho < (SK_MEMINFO_WMEM_QUEUED + 1) * sizeof(quint32))
        return true;  // not told: the write itself will say
    constexpr quint32 Margem = 4096;
    return memoria[SK_MEMINFO_WMEM_QUEUED] + Margem <= memoria[SK_MEMINFO_SNDBUF];
}

// The next close of the socket sends a reset and throws away what the
// kernel still holds unsent.
void DescartaAoFechar(int fd) {
    if (fd < 0) return;
    const linger l{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
}

}  // namespace

TClienteGPRS::TClienteGPRS(IDonoLink& dono, QObject* parent) : QObject(parent), FDono(dono) {
    connect(&FSocket, &QTcpSocket::connected, this, &TClienteGPRS::doOnConnect);
    connect(&FSocket, &QTcpSocket::errorOccurred, this, &TClienteGPRS::AoErro);
    connect(&FSocket, &QTcpSocket::stateChanged, this, [this](QAbstractSocket::SocketState s) {
        if (s == QAbstractSocket::UnconnectedState) FechaLeitura();
        if (s == QAbstractSocket::ConnectingState) {
            // Stamped from the first segment on.
            PedeCarimbo(FSocket.socketDescriptor());
            LimitaBufferEnvio(FSocket.socketDescriptor());
        }
        emit EstadoAlterado();
    });
    FVerificaFila.setSingleShot(true);
    connect(&FVerificaFila, &QTimer::timeout, this, &TClienteGPRS::VerificaFilaEnvio);
    MantemCarimboDoSistema();
}

TClienteGPRS::~TClienteGPRS() {
    FSocket.disconnect(this);
    FechaLeitura();
    FSocket.abort();
}

void TClienteGPRS::Ativar() {
    if (FSocket.state() != QAbstractSocket::UnconnectedState) return;
    FDecodificador.Reinicia();
    if (FPort < 0 || FPort > std::numeric_limits<quint16>::max()) {
        emit ErroSocket(QStringLiteral("Porta inválida: %1").arg(FPort));
        return;
    }
    // Unbuffered: Qt never reads the socket, the link does (see doOnRead).
    FSocket.connectToHost(FHost, static_cast<quint16>(FPort), QIODevice::ReadWrite | QIODevice::Unbuffered);
}

void TClienteGPRS::Desativar() {
    Fecha(false);
    emit EstadoAlterado();
}

void TClienteGPRS::Fecha(bool descarta) {
    // Answers still unsent would reach the controller late: thrown away.
    const int fd = FDescritor >= 0 ? FDescritor : static_cast<int>(FSocket.socketDescriptor());
    if (descarta || NaoConfirmados(fd) > 0) DescartaAoFechar(fd);
    FechaLeitura();
    FSocket.abort();
    FDecodificador.Reinicia();
    FEnviados.clear();
    FVerificaFila.stop();
}

void TClienteGPRS::Reinicia(const QString& mensagem) {
    if (FSocket.state() == QAbstractSocket::UnconnectedState) return;
    Fecha(true);
    emit ErroSocket(mensagem);
    emit EstadoAlterado();
}

bool TClienteGPRS::Ativo() const { return FSocket.state() != QAbstractSocket::UnconnectedState; }

bool TClienteGPRS::Conectado() const { return FSocket.state() == QAbstractSocket::ConnectedState; }

void TClienteGPRS::doOnConnect() {
    // Every answer is a small segment of its own that the controller is
    // waiting for: no holding it back to merge it with the next one.
    FSocket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    AbreLeitura();
    FDono.DefineStatusLabel(catraca::PrefixoConectado + FHost);
    FDono.SetConectado(true);
}

void TClienteGPRS::AbreLeitura() {
    FechaLeitura();
    const qintptr fd = FSocket.socketDescriptor();
    if (fd < 0) return;
    // The kernel stamps each received segment with its arrival time.
    PedeCarimbo(fd);
    LimitaBufferEnvio(fd);
    // A descriptor of our own for the same socket: its notifier is not Qt's.
    FDescritor = ::fcntl(static_cast<int>(fd), F_DUPFD_CLOEXEC, 0);
    if (FDescritor < 0) return;
    FLeitura = new QSocketNotifier(FDescritor, QSocketNotifier::Read, this);
    connect(FLeitura, &QSocketNotifier::activated, this, &TClienteGPRS::doOnRead);
}

void TClienteGPRS::FechaLeitura() {
    if (FLeitura) {
        FLeitura->setEnabled(false);
        delete FLeitura;
        FLeitura = nullptr;
    }
    if (FDescritor >= 0) {
        ::close(FDescritor);
        FDescritor = -1;
    }
}

TClienteGPRS::Relogio::time_point TClienteGPRS::ChegadaDe(const timespec& recebido, const timespec& sistemaAgora,
                                                         Relogio::time_point agora) {
    const qint64 idadeNs = (static_cast<qint64>(sistemaAgora.tv_sec) - static_cast<qint64>(recebido.tv_sec)) *
                               1000000000LL +
                           (static_cast<qint64>(sistemaAgora.tv_nsec) - static_cast<qint64>(recebido.tv_nsec));
    // A system clock set back between the two readings would make the
    // bytes look younger than now: they are taken as just arrived.
    return agora - std::chrono::nanoseconds(std::max<qint64>(0, idadeNs));
}

qint64 TClienteGPRS::LeComCarimbo(QByteArray& bytes, Relogio::time_point& chegada, int& erro) {
    // First a peek at one byte: its stamp is that of the oldest segment
    // waiting, so every frame of this read counts from no later than its
    // own arrival.
    char um = 0;
    iovec iov{&um, 1};
    alignas(cmsghdr) char controle[CMSG_SPACE(sizeof(timespec))];
    msghdr m{};
    m.msg_iov = &iov;
    m.msg_iovlen = 1;
    m.msg_control = controle;
    m.msg_controllen = sizeof controle;
    // Repeats a call interrupted by a signal and sorts its result: bytes
    // read (> 0), nothing waiting (0) or the link ended or failed (-1, with
    // `erro` set; 0 for an orderly close).
    const auto chama = [&erro](auto&& leitura) -> ssize_t {
        ssize_t lidos = 0;
        do {
            lidos = leitura();
        } while (lidos < 0 && errno == EINTR);
        if (lidos > 0) return lidos;
        if (lidos < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
        erro = lidos < 0 ? errno : 0;
        return -1;
    };
    ssize_t n = chama([&] { return ::recvmsg(FDescritor, &m, MSG_PEEK | MSG_DONTWAIT); });
    if (n <= 0) return n;
    timespec sistemaAgora{};
    ::clock_gettime(CLOCK_REALTIME, &sistemaAgora);
    const Relogio::time_point agora = Relogio::now();
    chegada = agora;
    for (cmsghdr* c = CMSG_FIRSTHDR(&m); c; c = CMSG_NXTHDR(&m, c)) {
        if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
            timespec recebido{};
            std::memcpy(&recebido, CMSG_DATA(c), sizeof recebido);
            chegada = ChegadaDe(recebido, sistemaAgora, agora);
        }
    }
    if (FBufferLeitura.size() < TamanhoLeitura) FBufferLeitura.resize(TamanhoLeitura);
    n = chama([&] {
        return ::recv(FDescritor, FBufferLeitura.data(), static_cast<size_t>(FBufferLeitura.size()), MSG_DONTWAIT);
    });
    if (n <= 0) return n;
    bytes = QByteArray(FBufferLeitura.constData(), static_cast<qsizetype>(n));
    return n;
}

void TClienteGPRS::doOnRead() {
    // The decision may run a nested event loop; bytes that arrive meanwhile
    // are picked up by the loop below, never by a second, nested read.
    if (FLendo) return;
    FLendo = true;
    struct Libera {
        bool& f;
        ~Libera() { f = false; }
    } libera{FLendo};

    while (FDescritor >= 0 && !Parando()) {
        QByteArray bytes;
        Relogio::time_point chegada;
        int erro = 0;
        const qint64 n = LeComCarimbo(bytes, chegada, erro);
        if (n == 0) break;
        if (n < 0) {
            Encerra(erro);
            break;
        }
        // Each frame carries the arrival of its own first byte: a frame begun
        // in an earlier read counts from then, one begun in this read from
        // this read's stamp.
        std::vector<ItemRecebido> itens;
        try {
            itens = FDecodificador.Alimenta(bytes, chegada);
        } catch (...) {
            FDono.AdicionaStatus(catraca::MsgFalhaRecebimento);
            continue;
        }
        for (const ItemRecebido& item : itens) {
            // Asked to stop: the frames still in hand get no answer.
            if (Parando() || FDescritor < 0) return;
            if (item.tipo == ItemRecebido::Tipo::Descarte)
                FDono.AdicionaStatus(TextoDescarte(item));
            else
                TrataTexto(item.texto, item.chegada);
        }
    }
}

void TClienteGPRS::Encerra(int erro) {
    if (FSocket.state() == QAbstractSocket::UnconnectedState) {
        FechaLeitura();
        return;
    }
    FechaLeitura();
    // Qt's own read on the ended connection finds the end (or the failure)
    // and words it as every other socket error.
    QString mensagem;
    if (FSocket.state() == QAbstractSocket::ConnectedState) {
        char c = 0;
        if (FSocket.read(&c, 1) < 0) mensagem = FSocket.errorString();
    }
    if (mensagem.isEmpty())
        mensagem = erro ? QString::fromLocal8Bit(std::strerror(erro)) : FSocket.errorString();
    Fecha(false);
    emit ErroSocket(mensagem);
    emit EstadoAlterado();
}

void TClienteGPRS::TrataTexto(const QString& texto, Relogio::time_point chegada) {
    try {
        const TratamentoTexto t = TrataTextoRecebido(texto);
        for (const QString& linha : t.linhasLog) FDono.AdicionaStatus(linha);
        if (!t.codigo) return;
        bool livre = false;
        if (t.negado) {
            livre = false;
        } else if (FPrazoDecisao.count() > 0) {
            const Relogio::time_point prazo = chegada + FPrazoDecisao;
            if (Relogio::now() >= prazo) throw ESocketError(catraca::MsgFalhaRecebimento);
            livre = FDono.MesaLivreAte(*t.codigo, prazo);
            // An answer the controller no longer waits for is not sent.
            if (Relogio::now() >= prazo) throw ESocketError(catraca::MsgFalhaRecebimento);
        } else {
            livre = FDono.MesaLivre(*t.codigo);
        }
        if (livre)
            FDono.EnviarAcessoLiberado();
        else
            FDono.EnviarAcessoNegado();
    } catch (...) {
        FDono.AdicionaStatus(catraca::MsgFalhaRecebimento);
    }
}

void TClienteGPRS::EnviarPacote(const QString& aPacote) {
    try {
        const QByteArray quadro = stringToBytes(aPacote);
        if (FSocket.state() != QAbstractSocket::ConnectedState || FDescritor < 0) return;
        // Straight to the kernel, never through a buffer of ours: the answer
        // leaves now, while the controller waits for it, or not at all.
        const auto escreve = [&]() -> ssize_t {
            if (!CabeResposta(FDescritor)) {
                errno = EAGAIN;
                return -1;
            }
            ssize_t n = 0;
            do {
                n = ::send(FDescritor, quadro.constData(), static_cast<size_t>(quadro.size()), MSG_DONTWAIT | MSG_NOSIGNAL);
            } while (n < 0 && errno == EINTR);
            return n;
        };
        const ssize_t escritos = escreve();
        if (escritos == quadro.size()) {
            FTotalEnviado += static_cast<quint64>(escritos);
            FEnviados.emplace_back(FTotalEnviado, Relogio::now());
            VerificaFilaEnvio();
            return;
        }
        if (escritos < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The kernel holds all it may: the controller is not reading.
            // This answer is dropped; the link is reset once the oldest
            // answer waiting has outlived the deadline.
            VerificaFilaEnvio();
            throw std::runtime_error("envio recusado");
        }
        if (escritos >= 0) {
            // Part of the frame left: the rest can never follow in time, and
            // the controller would read the next answer as its tail.
            Reinicia(QStringLiteral("A catraca não recebeu uma resposta inteira; a conexão foi reiniciada."));
            throw std::runtime_error("envio parcial");
        }
        Encerra(errno);
        throw std::runtime_error("escrita recusada");
    } catch (...) {
        FDono.AdicionaStatus(catraca::MsgErroEnvio);
    }
}

void TClienteGPRS::VerificaFilaEnvio() {
    if (FEnviados.empty() || FDescritor < 0) {
        FVerificaFila.stop();
        return;
    }
    const qint64 pendentes = NaoConfirmados(FDescritor);
    if (pendentes < 0) {
        // The kernel does not say: nothing to follow (and nothing kept).
        FEnviados.clear();
    } else {
        const quint64 confirmados = FTotalEnviado - std::min<quint64>(FTotalEnviado, static_cast<quint64>(pendentes));
        while (!FEnviados.empty() && FEnviados.front().first <= confirmados) FEnviados.pop_front();
    }
    if (FEnviados.empty()) {
        FVerificaFila.stop();
        return;
    }
    if (FPrazoDecisao.count() <= 0) return;
    const Relogio::time_point limite = FEnviados.front().second + FPrazoDecisao;
    const Relogio::time_point agora = Relogio::now();
    if (agora >= limite) {
        Reinicia(QStringLiteral("A catraca parou de receber as respostas por mais de %1 ms; a conexão foi "
                                "reiniciada e as respostas não entregues, descartadas.")
                     .arg(FPrazoDecisao.count()));
        return;
    }
    // Looked at again when the oldest answer would outlive the deadline
    // (sooner if a new answer is written meanwhile).
    const auto espera = std::chrono::duration_cast<std::chrono::milliseconds>(limite - agora) + std::chrono::milliseconds(1);
    FVerificaFila.start(static_cast<int>(std::min<qint64>(espera.count(), 1 << 30)));
}

void TClienteGPRS::EnviarAcessoLiberado() { EnviarPacote(catraca::TextoAcessoLiberado); }

void TClienteGPRS::EnviarAcessoNegado() { EnviarPacote(catraca::TextoAcessoNegado); }

void TClienteGPRS::AoErro(QAbstractSocket::SocketError) { emit ErroSocket(FSocket.errorString()); }
