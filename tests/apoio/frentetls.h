#pragma once
// HTTPS for the tests: TLS on loopback (tests/apoio/frente_tls.py, Debian's
// Python) in front of a plain test server's port, with a throwaway
// certificate made by openssl for 127.0.0.1. A client that trusts
// certificado() reaches the plain server through url().
#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

class FrenteTls {
public:
    explicit FrenteTls(quint16 portaDestino);
    ~FrenteTls();
    FrenteTls(const FrenteTls&) = delete;
    FrenteTls& operator=(const FrenteTls&) = delete;

    QString certificado() const { return pasta_.filePath(QStringLiteral("cert.pem")); }
    quint16 porta() const { return porta_; }
    QByteArray url(const QByteArray& caminho) const {
        return "https://127.0.0.1:" + QByteArray::number(porta_) + caminho;
    }

private:
    QTemporaryDir pasta_;
    QProcess processo_;
    quint16 porta_ = 0;
};
