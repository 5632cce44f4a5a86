/*
 * The constructor binds a listening socket, reads back the port the system chose and only then
 * starts the serving thread. The destructor raises the stop flag and joins that thread before
 * closing the socket. Connections are served one at a time, in order: the thread reads up to the
 * end of the headers, records the raw request, picks the answer by exact path and sends it. The
 * request list and the abandoned count are the only state the test thread reads, behind a mutex
 * and an atomic.
 */
#pragma once
// Test helper: a tiny HTTP server on 127.0.0.1 in its own thread (the
// download under test blocks the main thread). Answers each request from a
// table of paths; unknown paths get 404. Paths listed as slow trickle their
// answer (4 KB every 20 ms) until it is all sent or the client leaves.
#include <QByteArray>
#include <QMap>
#include <QStringList>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

class ServidorHttpTeste {
public:
    // path -> full answer (status line, headers and body)
    explicit ServidorHttpTeste(QMap<QByteArray, QByteArray> respostas, QList<QByteArray> lentos = {})
        : respostas_(std::move(respostas)), lentos_(std::move(lentos)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int um = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port; getsockname then reads it back into a.
        a.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 8);
        socklen_t n = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
        porta_ = ntohs(a.sin_port);
        fio_ = std::thread([this] { atende(); });
    }
    ~ServidorHttpTeste() {
        // The serving loop looks at this flag at least every 50 ms and between send chunks, so
        // join returns soon even during a slow answer.
        parar_ = true;
        fio_.join();
        ::close(fd_);
    }

    static QByteArray Ok(const QByteArray& corpo) {
        return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(corpo.size()) +
               "\r\nConnection: close\r\n\r\n" + corpo;
    }
    static QByteArray Redireciona(const QByteArray& para) {
        return "HTTP/1.1 302 Found\r\nLocation: " + para + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    }

    int porta() const { return porta_; }
    QByteArray url(const QByteArray& caminho) const {
        return "http://127.0.0.1:" + QByteArray::number(porta_) + caminho;
    }
    QList<QByteArray> pedidos() {
        std::lock_guard<std::mutex> g(m_);
        return pedidos_;
    }
    // Slow answers the client left before their end.
    int abandonados() const { return abandonados_; }

private:
    void atende() {
        while (!parar_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0) continue;
            const int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) continue;
            QByteArray pedido;
            char buf[4096];
            // Only the headers are awaited. Any body is ignored, and anything read past the
            // headers stays in the recorded request.
            while (!pedido.contains("\r\n\r\n")) {
                pollfd pc{c, POLLIN, 0};
                if (::poll(&pc, 1, 500) <= 0) break;  // not HTTP (a TLS hello): give up
                const ssize_t n = ::recv(c, buf, sizeof buf, 0);
                if (n <= 0) break;
                pedido.append(buf, n);
            }
            {
                std::lock_guard<std::mutex> g(m_);
                pedidos_.append(pedido);
            }
            // For "GET /a HTTP/1.1" the split gives "GET", "/a" and "HTTP/1.1", so the path is
            // "/a". A query string stays part of the path and must match a key exactly.
            const QList<QByteArray> linha = pedido.left(pedido.indexOf("\r\n")).split(' ');
            const QByteArray caminho = linha.size() > 1 ? linha[1] : QByteArray();
            const QByteArray resposta = respostas_.value(
                caminho, "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
            const bool lento = lentos_.contains(caminho);
            qsizetype enviado = 0;
            while (enviado < resposta.size() && !parar_) {
                const qsizetype resta = resposta.size() - enviado;
                const qsizetype bloco = lento ? std::min<qsizetype>(4096, resta) : resta;
                // MSG_NOSIGNAL makes a send to a client that has left fail instead of raising
                // SIGPIPE.
                const ssize_t n = ::send(c, resposta.constData() + enviado, bloco, MSG_NOSIGNAL);
                if (n <= 0) break;
                enviado += n;
                if (lento) std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
            // Also counted when the server is stopped in the middle of a slow answer.
            if (lento && enviado < resposta.size()) ++abandonados_;
            ::close(c);
        }
    }

    QMap<QByteArray, QByteArray> respostas_;
    QList<QByteArray> lentos_;
    std::atomic<int> abandonados_{0};
    int fd_ = -1;
    int porta_ = 0;
    std::atomic<bool> parar_{false};
    // Guards pedidos_, which the serving thread appends to and pedidos() copies.
    std::mutex m_;
    QList<QByteArray> pedidos_;
    std::thread fio_;
};
