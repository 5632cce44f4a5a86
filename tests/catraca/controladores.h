#pragma once
// What the loopback link tests share: a bare listening socket in place of
// the controller, and the socket errors the link reported.
#include "catraca/clientegprs.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// A socket listening on a loopback port (fd -1 if it could not be had):
// `fila` the backlog, `bufferRecepcao` > 0 the receive buffer the accepted
// connections inherit (a small device's).
struct EscutaLocal {
    int fd = -1;
    quint16 porta = 0;
};
inline EscutaLocal EscutaNoLaco(int fila, int bufferRecepcao = 0) {
    EscutaLocal r;
    r.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (r.fd < 0) return r;
    if (bufferRecepcao > 0) ::setsockopt(r.fd, SOL_SOCKET, SO_RCVBUF, &bufferRecepcao, sizeof bufferRecepcao);
    sockaddr_in e{};
    e.sin_family = AF_INET;
    e.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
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

// Socket errors the link reported.
struct ErrosSocket {
    QStringList mensagens;
    explicit ErrosSocket(TClienteGPRS& link) {
        QObject::connect(&link, &TClienteGPRS::ErroSocket, [this](const QString& m) { mensagens << m; });
    }
};
