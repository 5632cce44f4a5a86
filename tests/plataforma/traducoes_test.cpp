// Qt's own texts in Portuguese once its pt_BR translations are loaded.
#include "plataforma/traducoes.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTranslator>

TEST(TraducoesQt, ErrosDeSocketEmPortugues) {
    quint16 fechada = 0;
    {
        QTcpServer livre;
        ASSERT_TRUE(livre.listen(QHostAddress::LocalHost));
        fechada = livre.serverPort();
    }
    QTranslator* tradutor = CarregaTraducoesQt();
    ASSERT_NE(tradutor, nullptr) << "traduções do Qt (qt6-translations-l10n) ausentes";
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, fechada);
    EXPECT_FALSE(s.waitForConnected(5000));
    EXPECT_EQ(s.errorString(), "Conexão recusada");
    EXPECT_EQ(QCoreApplication::translate("QNativeSocketEngine", "Connection refused"), "Conexão recusada");
    delete tradutor;  // the other tests see Qt's texts as they were
    EXPECT_EQ(QCoreApplication::translate("QNativeSocketEngine", "Connection refused"), "Connection refused");
}
