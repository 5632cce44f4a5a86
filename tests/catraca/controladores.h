#pragma once
// What the loopback link tests share: a bare listening socket in place of
// the controller, and the socket errors the link reported.
#include "catraca/clientegprs.h"
#include "catraca/quadro.h"
#include "simuladorcatraca.h"

#include "apoio/espera.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A socket listening on `ip` (fd -1 if it could not be had): `fd` a new TCP
// socket (made where it is to live: a network namespace, say), `fila` the
// backlog, `bufferRecepcao` > 0 the receive buffer the accepted connections
// inherit (a small device's).
struct EscutaLocal {
    int fd = -1;
    quint16 porta = 0;
};
inline EscutaLocal Escuta(int fd, const char* ip, int fila, int bufferRecepcao = 0) {
    EscutaLocal r;
    r.fd = fd;
    if (r.fd < 0) return r;
    if (bufferRecepcao > 0) ::setsockopt(r.fd, SOL_SOCKET, SO_RCVBUF, &bufferRecepcao, sizeof bufferRecepcao);
    sockaddr_in e{};
    e.sin_family = AF_INET;
    ::inet_pton(AF_INET, ip, &e.sin_addr);
    socklen_t t = sizeof e;
    if (::bind(r.fd, reinterpret_cast<sockaddr*>(&e), sizeof e) != 0 || ::listen(r.fd, fila) != 0 ||
        ::getsockname(r.fd, reinterpret_cast<sockaddr*>(&e), &t) != 0) {
        ::close(r.fd);
        r.fd = -1;
        return r;
    }
    r.porta = ntohs(e.sin_port);
    return r;
}
// The same on a loopback port.
inline EscutaLocal EscutaNoLaco(int fila, int bufferRecepcao = 0) {
    return Escuta(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0), "127.0.0.1", fila, bufferRecepcao);
}

// The controller on a bare listening socket: it takes the link's
// connections (the newest in place of the one before), sends cards on the
// newest and reads its answers only when the test says.
class ControladorDeTeste {
public:
    explicit ControladorDeTeste(EscutaLocal escuta) : escuta_(escuta.fd), porta_(escuta.porta) {
        // Never blocking: the link connects on its event loop, run meanwhile.
        if (escuta_ >= 0) ::fcntl(escuta_, F_SETFL, ::fcntl(escuta_, F_GETFL) | O_NONBLOCK);
    }
    ~ControladorDeTeste() {
        for (const int c : conexoes_) ::close(c);
        if (escuta_ >= 0) ::close(escuta_);
    }
    ControladorDeTeste(const ControladorDeTeste&) = delete;
    ControladorDeTeste& operator=(const ControladorDeTeste&) = delete;
    bool Escutando() const { return escuta_ >= 0; }
    quint16 Porta() const { return porta_; }
    int Conexoes() const { return static_cast<int>(conexoes_.size()); }
    int Par() const { return conexoes_.empty() ? -1 : conexoes_.back(); }

    // Takes the link's next connection (the event loop runs meanwhile).
    bool Aceita(int ms) {
        int c = -1;
        if (!Espera([&] { return (c = ::accept4(escuta_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0; }, ms))
            return false;
        conexoes_.push_back(c);
        decodificador_.Reinicia();
        return true;
    }
    // One card on the newest connection, whole.
    bool EnviaCartao(const QString& codigo) {
        const QByteArray b = stringToBytes(SimuladorCatraca::TextoRequisicao(codigo));
        return ::send(Par(), b.constData(), static_cast<size_t>(b.size()), MSG_NOSIGNAL) == b.size();
    }
    // Reads what the newest connection holds; the answers read so far.
    const QStringList& Le() {
        char b[4096];
        ssize_t n = 0;
        while (Par() >= 0 && (n = ::recv(Par(), b, sizeof b, MSG_DONTWAIT)) > 0)
            for (const ItemRecebido& i : decodificador_.Alimenta(QByteArray(b, static_cast<qsizetype>(n))))
                if (i.tipo == ItemRecebido::Tipo::Texto) respostas_ << i.texto;
        return respostas_;
    }
    // Reads until one more answer than those already taken is in: that
    // answer (empty when none came within the time).
    QString LeResposta(int ms) {
        QString resposta;
        Espera([&] {
            if (Le().size() <= tomadas_) return false;
            resposta = respostas_[tomadas_++];
            return true;
        }, ms);
        return resposta;
    }

private:
    int escuta_ = -1;
    quint16 porta_ = 0;
    std::vector<int> conexoes_;
    DecodificadorQuadros decodificador_;
    QStringList respostas_;
    qsizetype tomadas_ = 0;
};

// Socket errors the link reported.
struct ErrosSocket {
    QStringList mensagens;
    explicit ErrosSocket(TClienteGPRS& link) {
        QObject::connect(&link, &TClienteGPRS::ErroSocket, [this](const QString& m) { mensagens << m; });
    }
};
