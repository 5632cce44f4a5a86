/*
 * Runs the SMTP test server. The constructor makes a one-day self-signed certificate with openssl
 * in a temporary folder and creates the caixa mailbox folder. It then starts servidor_smtp.py with
 * the certificate, key, mailbox, account, password and an optional mode word, and reads the port
 * from the script's first output line. config() builds client settings that reach this server,
 * recebidas() reads the JSON files the script leaves in caixa, and para() kills the process; the
 * destructor calls para().
 */
#include "servidorsmtp.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>

ServidorSmtp::ServidorSmtp(const QString& nomeCertificado, Modo modo) : modo_(modo) {
    const QString san = nomeCertificado == QLatin1String("localhost")
                            ? QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1")
                            : QStringLiteral("subjectAltName=DNS:") + nomeCertificado;
    QProcess o;
    o.start(QStringLiteral("openssl"),
            {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=" + nomeCertificado,
             "-addext", san, "-keyout", pasta_.filePath("chave.pem"), "-out", certificado()});
    // EXPECT reports a failure but construction goes on, so later checks show what else went
    // wrong.
    EXPECT_TRUE(o.waitForFinished(30000) && o.exitCode() == 0) << o.readAllStandardError().constData();
    QDir(pasta_.path()).mkdir(QStringLiteral("caixa"));
    // Debian's python: another python3 may come first on PATH.
    QStringList argumentos{QStringLiteral(PAVIK_DIR_FONTE "/tests/apoio/servidor_smtp.py"),
                           certificado(),
                           pasta_.filePath("chave.pem"),
                           caixa(),
                           QString::fromLatin1(Conta),
                           QString::fromLatin1(Senha)};
    // Normal adds no argument; each other mode appends the word the script reads as its mode.
    switch (modo) {
        case Modo::Normal: break;
        case Modo::MudoAposData: argumentos << QStringLiteral("mudo-apos-data"); break;
        case Modo::RecusaEcoando: argumentos << QStringLiteral("recusa-ecoando"); break;
        case Modo::EhloRecusadoDepoisMudo: argumentos << QStringLiteral("ehlo-recusado-mudo"); break;
        case Modo::StartTlsRecusado: argumentos << QStringLiteral("starttls-recusado"); break;
    }
    processo_.start(QStringLiteral("/usr/bin/python3"), argumentos);
    EXPECT_TRUE(processo_.waitForReadyRead(20000)) << processo_.readAllStandardError().constData();
    // A first line that is not a number gives 0, which the next check reports along with the
    // script's stderr.
    porta_ = processo_.readLine().trimmed().toInt();
    EXPECT_GT(porta_, 0) << processo_.readAllStandardError().constData();
}

ServidorSmtp::~ServidorSmtp() { para(); }

void ServidorSmtp::para() {
    // A stopped server returns at once, so the destructor after an explicit para() does nothing.
    if (processo_.state() == QProcess::NotRunning) return;
    processo_.kill();
    processo_.waitForFinished(5000);
}

TConfigSmtp ServidorSmtp::config() const {
    TConfigSmtp c;
    c.servidor = QStringLiteral("localhost");
    c.porta = porta_;
    // That mode's server speaks plain SMTP first, so the client must use STARTTLS instead of TLS
    // from the start.
    c.tlsImplicito = modo_ != Modo::StartTlsRecusado;
    c.usuario = QString::fromLatin1(Conta);
    c.senha = QString::fromLatin1(Senha);
    c.arquivoCA = certificado();
    c.tempoConexao = 5;
    c.tempoTotal = 20;
    return c;
}

QList<QJsonObject> ServidorSmtp::recebidas() const {
    QList<QJsonObject> r;
    const QDir d(caixa());
    // Files are read sorted by name; an unreadable file is skipped, and invalid JSON adds an empty
    // object.
    for (const QString& n : d.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        QFile f(d.filePath(n));
        if (f.open(QIODevice::ReadOnly)) r << QJsonDocument::fromJson(f.readAll()).object();
    }
    return r;
}
