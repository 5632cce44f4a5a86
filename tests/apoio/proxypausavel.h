#pragma once
// A TCP relay on loopback between the program and a real server, run by the
// test's event loop. Paused, it still accepts connections and takes every
// byte sent to it but forwards nothing either way: to the program the server
// looks stalled (the connection is up, no answer comes), as a database whose
// processes hang does. Resumed, what it held goes through.
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

class ProxyPausavel : public QObject {
public:
    ProxyPausavel(QString host, quint16 porta);
    ~ProxyPausavel() override;

    bool Escuta();
    quint16 Porta() const { return servidor_.serverPort(); }
    void Pausa() { pausado_ = true; }
    void Retoma();
    // Connections the program opened through the relay so far, and those
    // still open.
    int Conexoes() const { return conexoes_; }
    int Abertas() const;
    // Every byte the program sent through the relay, all connections
    // together, in the order they came (readable from any thread).
    QByteArray Enviados() const;

private:
    struct Par {
        QPointer<QTcpSocket> cliente;
        QPointer<QTcpSocket> servidor;
    };
    void novaConexao();
    void repassa(Par& p);

    QString host_;
    quint16 porta_;
    QTcpServer servidor_;
    QList<Par*> pares_;
    bool pausado_ = false;
    int conexoes_ = 0;
    mutable QMutex travaEnviados_;
    QByteArray enviados_;
};
