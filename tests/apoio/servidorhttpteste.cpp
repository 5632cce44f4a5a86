#include "servidorhttpteste.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace {
// A request whose header does not arrive in this time is dropped.
constexpr auto kPrazoPedido = std::chrono::seconds(20);

// Loops because send may take only part of the buffer; MSG_NOSIGNAL makes a departed peer an error
// rather than SIGPIPE, and on error or zero the rest is abandoned.
void enviaTudo(int c, const QByteArray& dados) {
    qsizetype enviado = 0;
    while (enviado < dados.size()) {
        const ssize_t n = ::send(c, dados.constData() + enviado, dados.size() - enviado, MSG_NOSIGNAL);
        if (n <= 0) return;
        enviado += n;
    }
}
}  // namespace

ServidorHttpTeste::ServidorHttpTeste() : ServidorHttpTeste(QMap<QByteArray, QByteArray>()) {}

ServidorHttpTeste::ServidorHttpTeste(QMap<QByteArray, QByteArray> respostasBrutas, QList<QByteArray> lentos)
    : brutas_(std::move(respostasBrutas)), lentos_(std::move(lentos)) {
    // Port 0 lets the kernel pick a free port, which getsockname reads back into porta_.
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int um = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &um, sizeof um);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(fd_, 16);
    socklen_t n = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &n);
    porta_ = ntohs(a.sin_port);
    // Started last, once fd_ and porta_ are set, since atende uses fd_ at once.
    fio_ = std::thread([this] { atende(); });
}

ServidorHttpTeste::~ServidorHttpTeste() {
    // Every loop of atende, goteja and cala waits in poll steps of 20 to 50 ms and rechecks
    // parar_, which is what lets join return.
    parar_ = true;
    fio_.join();
    ::close(fd_);
}

QByteArray ServidorHttpTeste::Ok(const QByteArray& corpo) {
    return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(corpo.size()) +
           "\r\nConnection: close\r\n\r\n" + corpo;
}

QByteArray ServidorHttpTeste::Redireciona(const QByteArray& para) {
    return "HTTP/1.1 302 Found\r\nLocation: " + para + "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
}

void ServidorHttpTeste::define(const QByteArray& caminho, const RespostaTeste& r) {
    std::lock_guard<std::mutex> g(m_);
    respostas_[caminho] = r;
}

QList<PedidoRecebido> ServidorHttpTeste::pedidos() const {
    std::lock_guard<std::mutex> g(m_);
    return pedidos_;
}

void ServidorHttpTeste::atende() {
    while (!parar_) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        const int c = ::accept(fd_, nullptr, nullptr);
        if (c < 0) continue;
        // One connection at a time, one request each (answers close it).
        QByteArray pedido;
        char buf[4096];
        const auto prazo = std::chrono::steady_clock::now() + kPrazoPedido;
        bool completo = false;
        while (!parar_ && std::chrono::steady_clock::now() < prazo) {
            pollfd pc{c, POLLIN, 0};
            if (::poll(&pc, 1, 50) <= 0) continue;
            const ssize_t n = ::recv(c, buf, sizeof buf, 0);
            if (n <= 0) break;
            pedido.append(buf, n);
            // Not HTTP (a TLS hello, say): nothing to answer.
            if (pedido.front() < 'A' || pedido.front() > 'Z') break;
            if (pedido.contains("\r\n\r\n")) {
                completo = true;
                break;
            }
        }
        // Only the header through its blank line is kept; for "GET / HTTP/1.1\r\n\r\nxyz" the +4
        // keeps the "\r\n\r\n" and drops "xyz".
        if (completo) responde(c, pedido.left(pedido.indexOf("\r\n\r\n") + 4));
        ::close(c);
    }
}

void ServidorHttpTeste::responde(int c, const QByteArray& texto) {
    PedidoRecebido p;
    p.bruto = texto;
    // Splitting on '\n' leaves '\r' on each line, which trimmed removes; names are lowercased so
    // lookups such as "authorization" match.
    const QList<QByteArray> linhas = texto.left(texto.indexOf("\r\n\r\n")).split('\n');
    const QList<QByteArray> primeira = linhas.value(0).trimmed().split(' ');
    p.metodo = primeira.value(0);
    p.caminho = primeira.value(1);
    for (qsizetype i = 1; i < linhas.size(); ++i) {
        // dp > 0 skips lines with no colon or a leading one; the value keeps later colons, so
        // "Host: a:8080" gives "a:8080".
        const qsizetype dp = linhas[i].indexOf(':');
        if (dp > 0) p.cabecalhos.insert(linhas[i].left(dp).trimmed().toLower(), linhas[i].mid(dp + 1).trimmed());
    }

    QByteArray bruta;
    bool brutaLenta = false;
    RespostaTeste r{404, "nao encontrado", false, {}};
    {
        std::lock_guard<std::mutex> g(m_);
        pedidos_ << p;
        const qsizetype q = p.caminho.indexOf('?');
        const QByteArray semConsulta = q < 0 ? p.caminho : p.caminho.left(q);
        // Raw replies match the exact path only; configured ones try the exact path, then without
        // the query, so "/x?y=1" falls back to "/x".
        if (brutas_.contains(p.caminho)) {
            bruta = brutas_.value(p.caminho);
            brutaLenta = lentos_.contains(p.caminho);
        }
        else if (respostas_.contains(p.caminho))
            r = respostas_.value(p.caminho);
        else if (respostas_.contains(semConsulta))
            r = respostas_.value(semConsulta);
    }
    // An empty raw reply counts as none, leaving r, here still the 404.
    if (!bruta.isEmpty()) {
        if (brutaLenta)
            goteja(c, bruta);
        else
            enviaTudo(c, bruta);
        return;
    }
    // A missing header, or one that is not "Basic " plus the base64 of usuarioSenha, turns the
    // answer into a 401.
    if (!r.usuarioSenha.isEmpty() && p.cabecalhos.value("authorization") != "Basic " + r.usuarioSenha.toBase64())
        r = RespostaTeste{401, "sem autorizacao", false, {}};

    // Content-Length is always the full body length, even for HEAD or a body cut in half.
    QByteArray resposta = "HTTP/1.1 " + QByteArray::number(r.status) + " X\r\n";
    resposta += "Content-Length: " + QByteArray::number(r.corpo.size()) + "\r\n";
    resposta += "Connection: close\r\n\r\n";
    if (r.mudoAposCabecalho) {
        enviaTudo(c, resposta);
        cala(c);
        return;
    }
    if (r.lento && p.metodo != "HEAD") {
        enviaTudo(c, resposta);
        goteja(c, r.corpo);
        return;
    }
    // With cortaNoMeio a 10-byte body sends 5 bytes under Content-Length 10.
    if (p.metodo != "HEAD") resposta += r.cortaNoMeio ? r.corpo.left(r.corpo.size() / 2) : r.corpo;
    enviaTudo(c, resposta);
    // A zero linger makes the close in atende send a reset.
    if (r.cortaNoMeio) {
        // Drop with a reset, not an orderly end.
        const linger imediato{1, 0};
        ::setsockopt(c, SOL_SOCKET, SO_LINGER, &imediato, sizeof imediato);
    }
}

void ServidorHttpTeste::goteja(int c, const QByteArray& dados) {
    qsizetype enviado = 0;
    while (enviado < dados.size() && !parar_) {
        // The pause between blocks, cut short when the client hangs up.
        pollfd pc{c, POLLRDHUP, 0};
        // This poll paces the body: 4096-byte blocks about 20 ms apart, so 10000 bytes go in 3
        // blocks.
        if (::poll(&pc, 1, 20) > 0 && (pc.revents & (POLLRDHUP | POLLHUP | POLLERR))) break;
        const qsizetype bloco = std::min<qsizetype>(4096, dados.size() - enviado);
        const ssize_t n = ::send(c, dados.constData() + enviado, bloco, MSG_NOSIGNAL | MSG_DONTWAIT);
        // The send does not block; a full buffer is retried after the next pause.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;  // the client reads slowly
        if (n <= 0) break;
        enviado += n;
    }
    // abandonados_ counts bodies cut short by the client or an error, not by shutdown.
    if (enviado < dados.size() && !parar_) ++abandonados_;
}

void ServidorHttpTeste::cala(int c) {
    while (!parar_) {
        pollfd pc{c, POLLRDHUP, 0};
        // Holds the connection open with nothing sent until the client hangs up, which counts as
        // abandoned.
        if (::poll(&pc, 1, 20) > 0 && (pc.revents & (POLLRDHUP | POLLHUP | POLLERR))) {
            ++abandonados_;
            return;
        }
    }
}
