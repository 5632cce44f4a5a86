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
#include <netinet/in.h>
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

}  // namespace

TClienteGPRS::TClienteGPRS(IDonoLink& dono, QObject* parent) : QObject(parent), FDono(dono) {
    connect(&FSocket, &QTcpSocket::connected, this, &TClienteGPRS::doOnConnect);
    connect(&FSocket, &QTcpSocket::errorOccurred, this, &TClienteGPRS::AoErro);
    connect(&FSocket, &QTcpSocket::stateChanged, this, [this](QAbstractSocket::SocketState s) {
        if (s == QAbstractSocket::UnconnectedState) FechaLeitura();
        // Stamped from the first segment on.
        if (s == QAbstractSocket::ConnectingState) PedeCarimbo(FSocket.socketDescriptor());
        emit EstadoAlterado();
    });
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
    FChegadaPendente.reset();
    if (FPort < 0 || FPort > std::numeric_limits<quint16>::max()) {
        emit ErroSocket(QStringLiteral("Porta inválida: %1").arg(FPort));
        return;
    }
    // Unbuffered: Qt never reads the socket, the link does (see doOnRead).
    FSocket.connectToHost(FHost, static_cast<quint16>(FPort), QIODevice::ReadWrite | QIODevice::Unbuffered);
}

void TClienteGPRS::Desativar() {
    FechaLeitura();
    FSocket.abort();
    FDecodificador.Reinicia();
    FChegadaPendente.reset();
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

    while (FDescritor >= 0) {
        QByteArray bytes;
        Relogio::time_point chegada;
        int erro = 0;
        const qint64 n = LeComCarimbo(bytes, chegada, erro);
        if (n == 0) break;
        if (n < 0) {
            Encerra(erro);
            break;
        }
        // Bytes of a frame begun in an earlier read arrived back then.
        if (FChegadaPendente && *FChegadaPendente < chegada) chegada = *FChegadaPendente;
        std::vector<ItemRecebido> itens;
        try {
            itens = FDecodificador.Alimenta(bytes);
        } catch (...) {
            FDono.AdicionaStatus(catraca::MsgFalhaRecebimento);
            continue;
        }
        if (FDecodificador.Pendentes() > 0) {
            if (!FChegadaPendente) FChegadaPendente = chegada;
        } else {
            FChegadaPendente.reset();
        }
        for (const ItemRecebido& item : itens) {
            if (item.tipo == ItemRecebido::Tipo::Descarte)
                FDono.AdicionaStatus(TextoDescarte(item));
            else
                TrataTexto(item.texto, chegada);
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
    FSocket.abort();
    FDecodificador.Reinicia();
    FChegadaPendente.reset();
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
        if (FSocket.state() != QAbstractSocket::ConnectedState) return;
        // The answer leaves at once, not when control is back in the event
        // loop: the controller is waiting for it while later requests of
        // the same read are still being decided.
        const bool aceito = FSocket.write(quadro) == quadro.size();
        FSocket.flush();
        if (!aceito || FSocket.state() != QAbstractSocket::ConnectedState) {
            // A failed send closes the link and reports the socket error.
            const int erro = errno;
            if (FSocket.state() != QAbstractSocket::UnconnectedState) {
                const QString mensagem = FSocket.errorString();
                FechaLeitura();
                FSocket.abort();
                FDecodificador.Reinicia();
                FChegadaPendente.reset();
                emit ErroSocket(mensagem.isEmpty() ? QString::fromLocal8Bit(std::strerror(erro)) : mensagem);
                emit EstadoAlterado();
            }
            throw std::runtime_error("escrita recusada");
        }
    } catch (...) {
        FDono.AdicionaStatus(catraca::MsgErroEnvio);
    }
}

void TClienteGPRS::EnviarAcessoLiberado() { EnviarPacote(catraca::TextoAcessoLiberado); }

void TClienteGPRS::EnviarAcessoNegado() { EnviarPacote(catraca::TextoAcessoNegado); }

void TClienteGPRS::AoErro(QAbstractSocket::SocketError) { emit ErroSocket(FSocket.errorString()); }
