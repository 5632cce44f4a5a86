#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for the tests, in its own thread (so
// it answers whether the code under test blocks the main thread or runs the
// event loop). Answers each path from a table, either a status and body it
// frames itself or a whole answer written by the test; unknown paths get 404.
// Records every request (method, path, headers, raw text). A slow answer
// trickles (4 KB every 20 ms) until it is all sent or the client leaves; a
// silent one sends its status line and headers and then nothing, holding the
// connection until the client leaves; abandonados() counts the clients that
// left before the end of either.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <atomic>
#include <mutex>
#include <thread>

struct RespostaTeste {
    RespostaTeste(int s = 200, QByteArray c = {}, bool corta = false, QByteArray us = {})
        : status(s), corpo(std::move(c)), cortaNoMeio(corta), usuarioSenha(std::move(us)) {}
    int status = 200;
    QByteArray corpo;
    bool cortaNoMeio = false;   // announces the whole length, sends half, drops
    QByteArray usuarioSenha;    // when set, requires Basic with these "user:password"
    bool lento = false;         // the body trickles: 4 KB every 20 ms
    bool mudoAposCabecalho = false;  // the headers (the body's length announced), then silence
};

struct PedidoRecebido {
    QByteArray metodo;
    QByteArray caminho;  // path and query as sent
    QMap<QByteArray, QByteArray> cabecalhos;  // names in lower case
    QByteArray bruto;    // request line and headers as received
};

class ServidorHttpTeste {
public:
    ServidorHttpTeste();
    // path (with its query, as sent) -> whole answer (status line, headers,
    // body), sent as written; the paths in lentos trickle theirs
    explicit ServidorHttpTeste(QMap<QByteArray, QByteArray> respostasBrutas, QList<QByteArray> lentos = {});
    ~ServidorHttpTeste();
    ServidorHttpTeste(const ServidorHttpTeste&) = delete;
    ServidorHttpTeste& operator=(const ServidorHttpTeste&) = delete;

    static QByteArray Ok(const QByteArray& corpo);
    static QByteArray Redireciona(const QByteArray& para);

    quint16 porta() const { return porta_; }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(porta_); }
    QByteArray url(const QByteArray& caminho) const { return base().toUtf8() + caminho; }

    // Answer for a path (without the query; "/getversao" answers every projeto
    // unless a "/getversao?projeto=X" entry exists).
    void define(const QByteArray& caminho, const RespostaTeste& r);
    // The requests received so far, in order.
    QList<PedidoRecebido> pedidos() const;
    // Slow answers the client left before their end.
    int abandonados() const { return abandonados_; }

private:
    void atende();
    void responde(int conexao, const QByteArray& pedido);
    void goteja(int conexao, const QByteArray& dados);
    void cala(int conexao);

    int fd_ = -1;
    quint16 porta_ = 0;
    mutable std::mutex m_;
    QHash<QByteArray, RespostaTeste> respostas_;
    QMap<QByteArray, QByteArray> brutas_;
    QList<QByteArray> lentos_;
    QList<PedidoRecebido> pedidos_;
    std::atomic<int> abandonados_{0};
    std::atomic<bool> parar_{false};
    std::thread fio_;
};
