#include "frentetls.h"

#include <gtest/gtest.h>

FrenteTls::FrenteTls(quint16 portaDestino) {
    const QString chave = pasta_.filePath(QStringLiteral("chave.pem"));
    QProcess o;
    o.start(QStringLiteral("openssl"),
            {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
             "subjectAltName=IP:127.0.0.1", "-keyout", chave, "-out", certificado()});
    EXPECT_TRUE(o.waitForFinished(30000) && o.exitCode() == 0) << o.readAllStandardError().constData();
    // Debian's python: another python3 may come first on PATH.
    processo_.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral(PAVIK_DIR_FONTE "/tests/apoio/frente_tls.py"),
                                                         certificado(), chave, QString::number(portaDestino)});
    EXPECT_TRUE(processo_.waitForReadyRead(20000)) << processo_.readAllStandardError().constData();
    // A failed start or an unreadable line leaves porta_ at 0. EXPECT does not stop the test, so
    // the destructor still kills any process left running.
    porta_ = static_cast<quint16>(processo_.readLine().trimmed().toUInt());
    EXPECT_GT(porta_, 0) << processo_.readAllStandardError().constData();
}

FrenteTls::~FrenteTls() {
    if (processo_.state() == QProcess::NotRunning) return;
    processo_.kill();
    processo_.waitForFinished(5000);
}
