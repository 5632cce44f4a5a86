// The command-line simulator as the end-to-end tests and the benchmark use it:
// port file, scripted requests, recorded answers and timings.
#include "catraca/clientegprs.h"
#include "catraca/requisicao.h"
#include "simuladorcatraca.h"
#include "apoio/espera.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>

namespace {

class DonoSimples : public IDonoLink {
public:
    QStringList codigos;
    void AdicionaStatus(const QString&) override {}
    bool MesaLivre(const QString& codigo, const TPrazoCartao&) override {
        codigos << codigo;
        return codigo == QStringLiteral("123");
    }
};

QString Le(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

}  // namespace

TEST(Roteiro, ReadsEachKindOfLine) {
    const auto passos = LeRoteiro({QStringLiteral("# comentario"), QString(), QStringLiteral("000123"),
                                   QStringLiteral("cartao  12"), QStringLiteral("texto 01+reon]x]"),
                                   QStringLiteral("hex 02 03 00 61"), QStringLiteral("pausa 25"),
                                   QStringLiteral("resposta")});
    ASSERT_TRUE(passos.has_value());
    ASSERT_EQ(passos->size(), 6u);
    using T = PassoRoteiro::Tipo;
    EXPECT_EQ((*passos)[0].tipo, T::Cartao);
    EXPECT_EQ((*passos)[0].texto, QStringLiteral("000123"));
    EXPECT_EQ((*passos)[1].texto, QStringLiteral(" 12"));  // the blank after the word is part of the code
    EXPECT_EQ((*passos)[2].tipo, T::Texto);
    EXPECT_EQ((*passos)[2].texto, QStringLiteral("01+reon]x]"));
    EXPECT_EQ((*passos)[3].bytes, QByteArray::fromHex("02030061"));
    EXPECT_EQ((*passos)[4].ms, 25);
    EXPECT_EQ((*passos)[5].tipo, T::Resposta);

    // A code made only of blanks (as the command line passes it) is kept.
    const auto branco = LeRoteiro({QStringLiteral("cartao    "), QStringLiteral("  cartao 7 ")});
    ASSERT_TRUE(branco.has_value());
    ASSERT_EQ(branco->size(), 2u);
    EXPECT_EQ((*branco)[0].texto, QStringLiteral("   "));
    EXPECT_EQ((*branco)[1].texto, QStringLiteral("7 "));

    QString erro;
    EXPECT_FALSE(LeRoteiro({QStringLiteral("hex 0G")}, &erro).has_value());
    EXPECT_EQ(erro, QStringLiteral("linha 1: bytes hexadecimais inválidos"));
    EXPECT_FALSE(LeRoteiro({QStringLiteral("1"), QStringLiteral("pausa x")}, &erro).has_value());
    EXPECT_EQ(erro, QStringLiteral("linha 2: pausa sem milissegundos"));
}

TEST(SimuladorLinhaComando, PlaysRequestsAndRecordsAnswers) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString arqPorta = dir.filePath(QStringLiteral("porta")), saida = dir.filePath(QStringLiteral("saida")),
                  tempos = dir.filePath(QStringLiteral("tempos"));
    QProcess proc;
    proc.start(QStringLiteral(PAVIK_SIMULADOR),
               {QStringLiteral("--arquivo-porta"), arqPorta, QStringLiteral("--saida"), saida, QStringLiteral("--tempos"),
                tempos, QStringLiteral("--tempo-resposta"), QStringLiteral("2000"), QStringLiteral("--manter"),
                QStringLiteral("0"), QStringLiteral("000123"), QStringLiteral("77"), QStringLiteral("   ")});
    ASSERT_TRUE(proc.waitForStarted(5000));

    SimuladorCatraca relogio;  // its event-loop wait only
    ASSERT_TRUE(relogio.Aguarda([&] { return QFile::exists(arqPorta); }, 10000));
    DonoSimples dono;
    TClienteGPRS link(dono);
    link.SetHost(QStringLiteral("127.0.0.1"));
    link.SetPort(Le(arqPorta).trimmed().toInt());
    link.Ativar();
    ASSERT_TRUE(relogio.Aguarda([&] { return proc.state() == QProcess::NotRunning; }, 20000));

    // The blank card gets no answer, so the simulator reports it (status 4).
    EXPECT_EQ(proc.exitCode(), 4) << proc.readAllStandardError().toStdString();
    EXPECT_EQ(dono.codigos, QStringList({QStringLiteral("123"), QStringLiteral("77")}));
    EXPECT_EQ(Le(saida), catraca::TextoAcessoLiberado + QLatin1Char('\n') + catraca::TextoAcessoNegado + QLatin1Char('\n'));
    const QStringList linhas = Le(tempos).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_EQ(linhas.size(), 3);
    EXPECT_TRUE(linhas[0].startsWith(QStringLiteral("000123\t")));
    EXPECT_TRUE(linhas[0].endsWith(QStringLiteral("\t") + catraca::TextoAcessoLiberado));
    EXPECT_EQ(linhas[2], QStringLiteral("   \t-\t"));
}

TEST(SimuladorLinhaComando, GivesUpWhenNobodyConnects) {
    QProcess proc;
    proc.start(QStringLiteral(PAVIK_SIMULADOR), {QStringLiteral("--espera-conexao"), QStringLiteral("100"),
                                                 QStringLiteral("1")});
    ASSERT_TRUE(proc.waitForFinished(10000));
    EXPECT_EQ(proc.exitCode(), 2);
}

// The demo's link: the total limit bounds the wait and the script only; with
// "--manter sempre" the link outlives it and what the program sends is still
// recorded. A simulator started alike but with a bounded keep shows the limit
// passing: it cuts its link.
TEST(SimuladorLinhaComando, KeepsTheLinkPastTheTotalLimitWhenAskedToKeepItAlways) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    struct Lado {
        QString manter;
        QProcess proc;
        QTcpSocket programa;
        QString arqPorta, saida;
    };
    Lado sempre, limitado;
    sempre.manter = QStringLiteral("sempre");
    limitado.manter = QStringLiteral("60000");
    for (Lado* l : {&sempre, &limitado}) {
        l->arqPorta = dir.filePath(l->manter + QStringLiteral(".porta"));
        l->saida = dir.filePath(l->manter + QStringLiteral(".saida"));
        l->proc.start(QStringLiteral(PAVIK_SIMULADOR),
                      {QStringLiteral("--arquivo-porta"), l->arqPorta, QStringLiteral("--saida"), l->saida,
                       QStringLiteral("--tempo-total"), QStringLiteral("5000"), QStringLiteral("--manter"), l->manter});
        ASSERT_TRUE(l->proc.waitForStarted(5000));
    }
    struct Encerra {
        QProcess& p;
        ~Encerra() {
            p.kill();
            p.waitForFinished(5000);
        }
    } encerra{sempre.proc};

    for (Lado* l : {&sempre, &limitado}) {
        ASSERT_TRUE(Espera([&] { return !Le(l->arqPorta).trimmed().isEmpty(); }, 10000)) << l->manter.toStdString();
        l->programa.connectToHost(QHostAddress::LocalHost, static_cast<quint16>(Le(l->arqPorta).trimmed().toInt()));
        ASSERT_TRUE(Espera([&] { return l->programa.state() == QAbstractSocket::ConnectedState; }, 10000));
    }

    // The total limit passes: the bounded simulator ends and cuts its link.
    ASSERT_TRUE(Espera([&] { return limitado.programa.state() == QAbstractSocket::UnconnectedState; }, 20000));
    ASSERT_TRUE(Espera([&] { return limitado.proc.state() == QProcess::NotRunning; }, 10000));

    // The other one still holds its link and records what arrives on it.
    EXPECT_EQ(sempre.proc.state(), QProcess::Running) << sempre.proc.readAllStandardError().toStdString();
    ASSERT_EQ(sempre.programa.state(), QAbstractSocket::ConnectedState);
    sempre.programa.write(stringToBytes(catraca::TextoAcessoLiberado));
    EXPECT_TRUE(Espera([&] { return Le(sempre.saida) == catraca::TextoAcessoLiberado + QLatin1Char('\n'); }, 10000))
        << Le(sempre.saida).toStdString();
    EXPECT_EQ(sempre.programa.state(), QAbstractSocket::ConnectedState);
}
