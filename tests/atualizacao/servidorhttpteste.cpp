/*
 * Serves HTTP on a free loopback port and records each request it receives. Each accepted socket's
 * readyRead goes to atende, which collects bytes per socket until the blank line ending the
 * headers, parses the request line and headers, and picks the reply from respostas_ by the full
 * path first and then by the path without its query. A Basic credential check can turn that reply
 * into a 401. Every reply closes the connection. A slow body is handed to gotejaCorpo, a cut one
 * is half sent before an abort.
 */
#include "servidorhttpteste.h"

#include <QTcpSocket>
#include <QTimer>

#include <memory>

ServidorHttpTeste::ServidorHttpTeste() {
    // Port 0 lets the system choose a free port, which porta() reads back.
    servidor_.listen(QHostAddress::LocalHost, 0);
    connect(&servidor_, &QTcpServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, so the loop drains them all.
        while (QTcpSocket* s = servidor_.nextPendingConnection()) {
            connect(s, &QTcpSocket::readyRead, this, [this, s] { atende(s); });
            connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        }
    });
}

void ServidorHttpTeste::atende(QTcpSocket* s) {
    // Partial reads pile up in this socket's buffer, and nothing is answered until the blank line
    // arrives. Any request body is ignored.
    QByteArray& buf = buffers_[s];
    buf += s->readAll();
    const qsizetype fim = buf.indexOf("\r\n\r\n");
    if (fim < 0) return;
    const QList<QByteArray> linhas = buf.left(fim).split('\n');
    buf.remove(0, fim + 4);
    PedidoRecebido p;
    // For "GET /a?b=1 HTTP/1.1", metodo is "GET" and caminho is "/a?b=1".
    const QList<QByteArray> primeira = linhas.value(0).trimmed().split(' ');
    p.metodo = primeira.value(0);
    p.caminho = primeira.value(1);
    for (qsizetype i = 1; i < linhas.size(); ++i) {
        const qsizetype dp = linhas[i].indexOf(':');
        // dp > 0 skips lines without a colon and lines starting with one. Names are lowercased,
        // and a repeated name keeps its last value.
        if (dp > 0) p.cabecalhos.insert(linhas[i].left(dp).trimmed().toLower(), linhas[i].mid(dp + 1).trimmed());
    }
    pedidos_ << p;

    RespostaTeste r{404, "nao encontrado", false, {}};
    // For example, "/getversao?projeto=X" becomes "/getversao". The exact path is still tried
    // first.
    const QByteArray semConsulta = p.caminho.left(p.caminho.indexOf('?') < 0 ? p.caminho.size() : p.caminho.indexOf('?'));
    if (respostas_.contains(p.caminho))
        r = respostas_.value(p.caminho);
    else if (respostas_.contains(semConsulta))
        r = respostas_.value(semConsulta);
    // A missing or different header gets a 401 with an empty body.
    if (!r.usuarioSenha.isEmpty() && p.cabecalhos.value("authorization") != "Basic " + r.usuarioSenha.toBase64())
        r = RespostaTeste{401, "sem autorizacao", false, {}};

    QByteArray resposta = "HTTP/1.1 " + QByteArray::number(r.status) + " X\r\n";
    resposta += "Content-Length: " + QByteArray::number(r.corpo.size()) + "\r\n";
    resposta += "Connection: close\r\n\r\n";
    // Only one request is served per connection, so the buffer is dropped.
    buffers_.remove(s);
    if (r.lento && p.metodo != "HEAD") {
        s->write(resposta);
        gotejaCorpo(s, r.corpo);
        return;
    }
    // With cortaNoMeio, Content-Length announces the full size but only half is sent: a 10-byte
    // body sends 5, then the abort drops the link.
    if (p.metodo != "HEAD") resposta += r.cortaNoMeio ? r.corpo.left(r.corpo.size() / 2) : r.corpo;
    s->write(resposta);
    s->flush();
    if (r.cortaNoMeio)
        s->abort();
    else
        s->disconnectFromHost();
}

void ServidorHttpTeste::gotejaCorpo(QTcpSocket* s, const QByteArray& corpo) {
    // The timer is a child of the socket, so it goes when the socket is deleted.
    auto* relogio = new QTimer(s);
    // The counter is shared so the timeout and disconnect handlers see the same progress.
    auto enviado = std::make_shared<qsizetype>(0);
    connect(s, &QTcpSocket::disconnected, this, [this, s, enviado, total = corpo.size()] {
        if (*enviado < total) ++abandonados_;
        // This drops every connection from the socket to this server, including the readyRead
        // handler.
        s->disconnect(this);
    });
    connect(relogio, &QTimer::timeout, s, [s, relogio, corpo, enviado] {
        if (s->state() != QAbstractSocket::ConnectedState) return relogio->stop();
        const QByteArray bloco = corpo.mid(*enviado, 4096);
        *enviado += s->write(bloco);
        if (*enviado >= corpo.size()) {
            relogio->stop();
            s->disconnectFromHost();
        }
    });
    relogio->start(20);
}
