/*
 * Relays each connection accepted on loopback to host_:porta_ through a pair of sockets,
 * forwarding in repassa whenever either side has data or the server side connects. Pausing only
 * stops repassa from reading, so bytes wait in the sockets' buffers until Retoma forwards what
 * every pair holds. Pairs are kept until destruction, which aborts and deletes both sockets of
 * each.
 */
#include "proxypausavel.h"

ProxyPausavel::ProxyPausavel(QString host, quint16 porta) : host_(std::move(host)), porta_(porta) {
    connect(&servidor_, &QTcpServer::newConnection, this, [this] { novaConexao(); });
}

ProxyPausavel::~ProxyPausavel() {
    for (Par* p : pares_) {
        if (p->cliente) p->cliente->abort();
        if (p->servidor) p->servidor->abort();
        delete p->cliente;
        delete p->servidor;
        delete p;
    }
}

bool ProxyPausavel::Escuta() { return servidor_.listen(QHostAddress::LocalHost, 0); }

void ProxyPausavel::Retoma() {
    // Bytes held during the pause raise no new readyRead, so each pair is flushed here.
    pausado_ = false;
    for (Par* p : pares_) repassa(*p);
}

QByteArray ProxyPausavel::Enviados() const {
    QMutexLocker l(&travaEnviados_);
    return enviados_;
}

int ProxyPausavel::Abertas() const {
    int n = 0;
    for (const Par* p : pares_)
        if (p->cliente && p->cliente->state() == QAbstractSocket::ConnectedState) ++n;
    return n;
}

void ProxyPausavel::novaConexao() {
    while (QTcpSocket* c = servidor_.nextPendingConnection()) {
        ++conexoes_;
        auto* p = new Par{c, new QTcpSocket};
        pares_.append(p);
        // Detached from the listening server, the accepted socket is owned by its pair alone and
        // deleted by the destructor.
        c->setParent(nullptr);
        auto repassaPar = [this, p] { repassa(*p); };
        connect(c, &QTcpSocket::readyRead, this, repassaPar);
        connect(p->servidor, &QTcpSocket::readyRead, this, repassaPar);
        // Client bytes that arrived before the server side connected are sent once it connects.
        connect(p->servidor, &QTcpSocket::connected, this, repassaPar);
        // One side gone: the other goes too, once what it holds is through.
        connect(c, &QTcpSocket::disconnected, this, [p] {
            if (p->servidor) p->servidor->disconnectFromHost();
        });
        connect(p->servidor, &QTcpSocket::disconnected, this, [p] {
            if (p->cliente) p->cliente->disconnectFromHost();
        });
        p->servidor->connectToHost(host_, porta_);
    }
}

void ProxyPausavel::repassa(Par& p) {
    // A QPointer becomes null once its socket is deleted, so a pair with a side gone is skipped.
    if (pausado_ || !p.cliente || !p.servidor) return;
    if (p.servidor->state() != QAbstractSocket::ConnectedState) return;
    if (p.cliente->bytesAvailable() > 0) {
        const QByteArray dados = p.cliente->readAll();
        {
            // The lock lets Enviados read the record from another thread while the relay appends
            // to it.
            QMutexLocker l(&travaEnviados_);
            enviados_ += dados;
        }
        p.servidor->write(dados);
    }
    if (p.servidor->bytesAvailable() > 0 && p.cliente->state() == QAbstractSocket::ConnectedState)
        p.cliente->write(p.servidor->readAll());
}
