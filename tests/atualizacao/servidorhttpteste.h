#pragma once
// A small HTTP server on 127.0.0.1 for the update tests: answers each path
// from a table (status, body, headers), can drop the connection halfway
// through a body or send it slowly, and records every request line and its
// headers.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QTcpServer>

struct RespostaTeste {
    RespostaTeste(int s = 200, QByteArray c = {}, bool corta = false, QByteArray us = {})
        : status(s), corpo(std::move(c)), cortaNoMeio(corta), usuarioSenha(std::move(us)) {}
    int status = 200;
    QByteArray corpo;
    bool cortaNoMeio = false;   // announces the whole length, sends half, drops
    QByteArray usuarioSenha;    // when set, requires Basic with these "user:password"
    bool lento = false;         // the body trickles: 4 KB every 20 ms
};

struct PedidoRecebido {
    QByteArray metodo;
    QByteArray caminho;  // path and query as sent
    QMap<QByteArray, QByteArray> cabecalhos;  // names in lower case
};

class ServidorHttpTeste : public QObject {
    Q_OBJECT
public:
    ServidorHttpTeste();
    quint16 porta() const { return servidor_.serverPort(); }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(porta()); }

    // Answer for a path (without the query; "/getversao" answers every projeto
    // unless a "/getversao?projeto=X" entry exists).
    void define(const QByteArray& caminho, const RespostaTeste& r) { respostas_[caminho] = r; }
    const QList<PedidoRecebido>& pedidos() const { return pedidos_; }
    // Slow bodies the client left before their end.
    int abandonados() const { return abandonados_; }

private:
    void atende(QTcpSocket* s);
    QTcpServer servidor_;
    QHash<QByteArray, RespostaTeste> respostas_;
    QList<PedidoRecebido> pedidos_;
    void gotejaCorpo(QTcpSocket* s, const QByteArray& corpo);
    QHash<QTcpSocket*, QByteArray> buffers_;
    int abandonados_ = 0;
};
