#pragma once
// A real SMTPS server on loopback for the e-mail tests: Debian's aiosmtpd
// (tests/apoio/servidor_smtp.py) with a throwaway certificate made by
// openssl, one account, and every message received kept in a folder with
// its envelope and its decoded subject and body.
#include "servicos/email.h"

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QTemporaryDir>

class ServidorSmtp {
public:
    enum class Modo {
        Normal,
        // Keeps each message, then never answers again on that connection:
        // no answer to the end of DATA, none to QUIT.
        MudoAposData,
        // Refuses every login, its 535 repeating the account and the
        // password it got.
        RecusaEcoando,
        // Greets, refuses EHLO with 554, then never answers again on that
        // connection (the HELO that follows included).
        EhloRecusadoDepoisMudo,
        // Plain SMTP (no TLS from the start) offering STARTTLS, which it
        // refuses with 454.
        StartTlsRecusado,
    };
    // The certificate names `nomeCertificado` (localhost: also 127.0.0.1).
    explicit ServidorSmtp(const QString& nomeCertificado = QStringLiteral("localhost"), Modo modo = Modo::Normal);
    explicit ServidorSmtp(Modo modo) : ServidorSmtp(QStringLiteral("localhost"), modo) {}
    ~ServidorSmtp();
    ServidorSmtp(const ServidorSmtp&) = delete;
    ServidorSmtp& operator=(const ServidorSmtp&) = delete;

    static constexpr const char* Conta = "conta@fabricante.test";
    static constexpr const char* Senha = "s3gr3do!";

    QString certificado() const { return pasta_.filePath(QStringLiteral("cert.pem")); }
    QString caixa() const { return pasta_.filePath(QStringLiteral("caixa")); }
    int porta() const { return porta_; }
    // Settings that reach this server as "localhost", trusting its
    // certificate (STARTTLS for a server of Modo::StartTlsRecusado).
    TConfigSmtp config() const;
    // The messages received so far, in order (JSON written by the server:
    // de, para, assunto, corpo, cabecalhos, to, cc, from, nome_from (the
    // sender's decoded name); linhas: the header lines as received, each
    // folded line on its own).
    QList<QJsonObject> recebidas() const;
    // Stops the server (later connections are refused).
    void para();

private:
    QTemporaryDir pasta_;
    QProcess processo_;
    int porta_ = 0;
    Modo modo_;
};
