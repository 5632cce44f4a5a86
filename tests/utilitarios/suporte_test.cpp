#include "utilitarios/funcoesuteis.h"

#include "apoio/criazip.h"
#include "plataforma/arquivoini.h"
#include "servicos/baixahttp.h"
#include "plataforma/padroes.h"
#include "servicos/processos.h"
#include "apoio/espera.h"
#include "apoio/servidorhttpteste.h"
#include "utilitarios/baixacomprogresso.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

namespace {

bool esperaArquivo(const QString& caminho, int ms = 5000) {
    QDeadlineTimer prazo(ms);
    while (!QFile::exists(caminho) && !prazo.hasExpired()) QThread::msleep(20);
    return QFile::exists(caminho);
}

QByteArray le(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Waits until the started process runs the program's own image (its exec is
// done): only then does /proc list it under the program's name.
bool esperaExec(const QProcess& p, const QString& programa, int ms = 10000) {
    const QString proc = QStringLiteral("/proc/%1/exe").arg(p.processId());
    const QString alvo = QFileInfo(programa).canonicalFilePath();
    QDeadlineTimer prazo(ms);
    while (QFileInfo(proc).canonicalFilePath() != alvo) {
        if (prazo.hasExpired()) return false;
        QThread::msleep(5);
    }
    return true;
}

// A copy of sleep under another name, so it shows in /proc under that name.
QString copiaSleep(const QString& pasta, const QString& nome = "PavikSuporte") {
    const QString destino = pasta + "/" + nome;
    QFile::copy("/bin/sleep", destino);
    QFile::setPermissions(destino, QFile::permissions(destino) | QFileDevice::ExeOwner);
    return destino;
}

}  // namespace

TEST(Processos, ListaTemEsteProcesso) {
    bool achou = false;
    for (const TProcesso& p : ListaProcessos())
        if (p.pid == QCoreApplication::applicationPid()) {
            achou = true;
            EXPECT_EQ(p.caminho, QCoreApplication::applicationFilePath());
            EXPECT_EQ(p.nome, QFileInfo(QCoreApplication::applicationFilePath()).fileName());
        }
    EXPECT_TRUE(achou);
}

TEST(Processos, FinalizaProcessoPorNomeOuCaminho) {
    QTemporaryDir dir;
    // A name of this test alone, so tests running side by side do not meet.
    const QString proprio = QStringLiteral("PavikTeste%1").arg(QCoreApplication::applicationPid());
    const QString programa = copiaSleep(dir.path(), proprio);
    EXPECT_FALSE(FinalizaProcesso("NenhumProcessoTemEsteNome"));

    for (const QString& nome : {proprio.toLower(), programa.toUpper()}) {
        QProcess p;
        p.start(programa, {"30"});
        ASSERT_TRUE(p.waitForStarted());
        ASSERT_TRUE(esperaExec(p, programa));
        EXPECT_TRUE(FinalizaProcesso(nome)) << nome.toStdString();
        ASSERT_TRUE(p.waitForFinished(5000)) << nome.toStdString();
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
        EXPECT_EQ(p.exitCode(), SIGTERM);
    }
    EXPECT_FALSE(FinalizaProcesso(proprio));  // nothing left
}

TEST(BaixaHttp, CabecalhosRedirecionamentoEErros) {
    ServidorHttpTeste servidor({{"/a", ServidorHttpTeste::Redireciona("/b")},
                                {"/b", ServidorHttpTeste::Ok("conteúdo")}});
    const TResultadoBaixa r = BaixaHttp(QString::fromUtf8(servidor.url("/a")));
    EXPECT_EQ(r.dados, "conteúdo");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.urlFinal, QString::fromUtf8(servidor.url("/b")));
    EXPECT_FALSE(r.tlsVerificado);
    const auto pedidos = servidor.pedidos();
    ASSERT_EQ(pedidos.size(), 2);
    EXPECT_TRUE(pedidos[0].bruto.startsWith("GET /a HTTP/1.1\r\n"));
    EXPECT_TRUE(pedidos[0].bruto.contains("\r\nUser-Agent: Mozilla/5.0 (compatible; Test)\r\n"));
    EXPECT_TRUE(pedidos[0].bruto.contains("\r\nAccept: text/html, */*\r\n"));

    EXPECT_THROW(BaixaHttp(QString::fromUtf8(servidor.url("/naoexiste"))), EBaixaHttp);
    EXPECT_THROW(BaixaHttp("file:///etc/passwd"), EBaixaHttp);
    // TLS is verified: a plain HTTP server cannot pass as HTTPS.
    EXPECT_THROW(BaixaHttp(QStringLiteral("https://127.0.0.1:%1/b").arg(servidor.porta()), 5), EBaixaHttp);
}

// The body kept in memory stops at the limit, whether the server announces
// its length or not.
TEST(BaixaHttp, CorpoAlemDoLimiteERecusado) {
    const QByteArray corpo(5000, 'x');
    ServidorHttpTeste servidor({{"/com", ServidorHttpTeste::Ok(corpo)},
                                {"/sem", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + corpo}});
    for (const QByteArray& caminho : {QByteArray("/com"), QByteArray("/sem")}) {
        const QString url = QString::fromUtf8(servidor.url(caminho));
        EXPECT_EQ(BaixaHttp(url, 5, 5000).dados, corpo) << caminho.constData();
        EXPECT_EQ(BaixaHttp(url, 5).dados, corpo) << caminho.constData();
        try {
            BaixaHttp(url, 5, 4999);
            ADD_FAILURE() << "aceitou além do limite " << caminho.constData();
        } catch (const EBaixaHttp& e) {
            EXPECT_TRUE(e.Message().contains("4999")) << e.Message().toStdString();
        }
    }
}

namespace {
class Suporte : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString pasta() const { return dir.path() + "/"; }
    QString marcador() const { return pasta() + "marcador"; }
    void SetUp() override { DefinePastaPrograma(dir.path()); }
    void TearDown() override {
        DefinePastaPrograma(QString());
        FinalizaProcesso("PavikSuporte");
    }
    // The tool: a script that leaves a marker in the program folder.
    QByteArray ferramenta() const {
        return "#!/bin/sh\necho iniciado > '" + marcador().toUtf8() + "'\n";
    }
    void configura(const QByteArray& url, const QByteArray& sha256) {
        TIniFile ini(CaminhoArquivoPadroes());
        ini.WriteString("suporte", "url", QString::fromUtf8(url));
        ini.WriteString("suporte", "sha256", QString::fromUtf8(sha256));
    }
    QByteArray zipFerramenta(const QList<EntradaTeste>& extras = {}) {
        const QString origem = dir.filePath("origem.zip");
        QList<EntradaTeste> e{{"PavikSuporte", ferramenta(), 0100755}, {"leia.txt", "leia"}};
        e += extras;
        EXPECT_TRUE(CriaZipTeste(origem, e));
        return le(origem);
    }
    static QByteArray sha(const QByteArray& dados) {
        return QCryptographicHash::hash(dados, QCryptographicHash::Sha256).toHex();
    }
};
}  // namespace

TEST_F(Suporte, BaixaComSomaConferidaExtraiNaPastaEIniciaPeloCaminhoAbsoluto) {
    const QByteArray zip = zipFerramenta();
    ServidorHttpTeste servidor({{"/arquivos/pavik/PavikSuporte.zip", ServidorHttpTeste::Ok(zip)}});
    configura(servidor.url("/arquivos/pavik/PavikSuporte.zip"), sha(zip).toUpper());

    ExecutaSuporte();
    EXPECT_EQ(le(pasta() + "PavikSuporte.zip"), zip);
    EXPECT_EQ(le(pasta() + "leia.txt"), "leia");
    ASSERT_TRUE(esperaArquivo(marcador()));

    // The archive is kept: the next call neither downloads nor unpacks.
    QFile::remove(marcador());
    QFile::remove(pasta() + "leia.txt");
    ExecutaSuporte();
    ASSERT_TRUE(esperaArquivo(marcador()));
    EXPECT_FALSE(QFile::exists(pasta() + "leia.txt"));
    EXPECT_EQ(servidor.pedidos().size(), 1);
}

TEST_F(Suporte, ArquivoNaoConferidoNaoEUsado) {
    const QByteArray zip = zipFerramenta();
    ServidorHttpTeste servidor({{"/z", ServidorHttpTeste::Ok(zip)}});
    // Plain HTTP without a checksum, then a wrong checksum.
    for (const QByteArray& soma : {QByteArray(), QByteArray(64, '0')}) {
        configura(servidor.url("/z"), soma);
        ExecutaSuporte();
        EXPECT_FALSE(QFile::exists(pasta() + "PavikSuporte.zip"));
        EXPECT_FALSE(QFile::exists(pasta() + "PavikSuporte"));
    }
    EXPECT_EQ(servidor.pedidos().size(), 2);
    QThread::msleep(100);
    EXPECT_FALSE(QFile::exists(marcador()));
}

// [suporte] limitedownloadmb caps the archive kept in memory (256 MB by
// default); an archive above it is not kept, unpacked or started.
TEST_F(Suporte, ArquivoMaiorQueOLimiteNaoEUsado) {
    EXPECT_EQ(LimiteDownloadSuporte(), 256LL * 1024 * 1024);
    // Random bytes do not compress, so the archive itself passes 1 MB.
    QByteArray ruido(1200 * 1024, '\0');
    QRandomGenerator gerador(7);
    for (char& b : ruido) b = static_cast<char>(gerador.bounded(256));
    const QByteArray zip = zipFerramenta({{"grande.bin", ruido}});
    ASSERT_GT(zip.size(), 1024 * 1024);
    ServidorHttpTeste servidor({{"/z", ServidorHttpTeste::Ok(zip)}});
    configura(servidor.url("/z"), sha(zip));
    TIniFile(CaminhoArquivoIni()).WriteString("suporte", "limitedownloadmb", "1");
    EXPECT_EQ(LimiteDownloadSuporte(), 1024 * 1024);
    ExecutaSuporte();
    EXPECT_FALSE(QFile::exists(pasta() + "PavikSuporte.zip"));
    EXPECT_FALSE(QFile::exists(pasta() + "PavikSuporte"));

    TIniFile(CaminhoArquivoIni()).WriteString("suporte", "limitedownloadmb", "2");
    ExecutaSuporte();
    EXPECT_EQ(le(pasta() + "PavikSuporte.zip"), zip);
    ASSERT_TRUE(esperaArquivo(marcador()));
}

// The unpacking cap ([arquivos] limitedescompactacaomb) holds for the tool's
// archive too: a checked archive that unpacks past it is not kept.
TEST_F(Suporte, ArquivoQueDescompactaAlemDoLimiteNaoEUsado) {
    const QByteArray zip = zipFerramenta({{"zeros.bin", QByteArray(2 * 1024 * 1024, '\0')}});
    ASSERT_LT(zip.size(), 1024 * 1024);
    ServidorHttpTeste servidor({{"/z", ServidorHttpTeste::Ok(zip)}});
    configura(servidor.url("/z"), sha(zip));
    TIniFile(CaminhoArquivoIni()).WriteString("arquivos", "limitedescompactacaomb", "1");
    ExecutaSuporte();
    EXPECT_FALSE(QFile::exists(pasta() + "PavikSuporte.zip"));
    EXPECT_FALSE(QFile::exists(pasta() + "zeros.bin"));
    EXPECT_FALSE(QFile::exists(pasta() + "PavikSuporte"));
}

TEST_F(Suporte, ArquivoComEntradaForaDaPastaERecusado) {
    const QByteArray zip = zipFerramenta({{"../fora.txt", "mau"}});
    ServidorHttpTeste servidor({{"/z", ServidorHttpTeste::Ok(zip)}});
    configura(servidor.url("/z"), sha(zip));
    ExecutaSuporte();
    EXPECT_FALSE(QFile::exists(dir.filePath("../fora.txt")));
    EXPECT_FALSE(QFile::exists(pasta() + "PavikSuporte"));
    EXPECT_FALSE(QFile::exists(pasta() + "PavikSuporte.zip"));  // fetched again next time
}

TEST_F(Suporte, SegundoCliqueEncerraAFerramentaEmExecucao) {
    const QString programa = copiaSleep(dir.path());
    QFile arquivo(pasta() + "PavikSuporte.zip");
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.write("já baixado");
    arquivo.close();
    configura("http://127.0.0.1:9/nunca", "");

    QProcess emExecucao;
    emExecucao.start(programa, {"30"});
    ASSERT_TRUE(emExecucao.waitForStarted());
    ASSERT_TRUE(esperaExec(emExecucao, programa));
    ExecutaSuporte();
    EXPECT_TRUE(emExecucao.waitForFinished(5000));
    EXPECT_EQ(le(pasta() + "PavikSuporte.zip"), "já baixado");
}

// A real TLS server on loopback whose certificate (valid for 127.0.0.1) is
// signed by nobody the system trusts: the download must stop at the
// certificate check, whether or not a checksum is configured, and nothing is
// unpacked or started.
TEST_F(Suporte, HttpsComCertificadoNaoConfiavelERecusado) {
    const QString cert = dir.filePath("cert.pem"), chave = dir.filePath("chave.pem");
    QProcess gera;
    gera.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                           "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", chave, "-out", cert});
    if (!gera.waitForStarted(5000)) GTEST_SKIP() << "openssl ausente";
    ASSERT_TRUE(gera.waitForFinished(30000));
    ASSERT_EQ(gera.exitCode(), 0) << gera.readAllStandardError().toStdString();

    // The served tree holds the real archive, so only the certificate stands
    // between the download and a usable tool.
    const QByteArray zip = zipFerramenta();
    QTemporaryDir raiz;
    ASSERT_TRUE(QDir(raiz.path()).mkpath("arquivos/pavik"));
    QFile servido(raiz.filePath("arquivos/pavik/PavikSuporte.zip"));
    ASSERT_TRUE(servido.open(QIODevice::WriteOnly));
    servido.write(zip);
    servido.close();

    quint16 porta = 0;
    {
        ServidorHttpTeste reserva{QMap<QByteArray, QByteArray>()};
        porta = reserva.porta();
    }
    QProcess servidor;
    servidor.setWorkingDirectory(raiz.path());
    servidor.start("openssl", {"s_server", "-quiet", "-accept", QString::number(porta), "-cert", cert, "-key", chave,
                               "-WWW"});
    ASSERT_TRUE(servidor.waitForStarted(5000));
    const QString url = QStringLiteral("https://127.0.0.1:%1/arquivos/pavik/PavikSuporte.zip").arg(porta);
    // Wait until it accepts connections: the refusal must come from the check.
    QString motivo;
    QDeadlineTimer prazo(10000);
    while (!prazo.hasExpired()) {
        try {
            BaixaHttp(url, 5);
            FAIL() << "certificado não confiável aceito";
        } catch (const EBaixaHttp& e) {
            motivo = e.Message();
        }
        if (motivo.contains("certificate", Qt::CaseInsensitive)) break;
        QThread::msleep(50);
    }
    ASSERT_TRUE(motivo.contains("certificate", Qt::CaseInsensitive)) << motivo.toStdString();

    for (const QByteArray& soma : {QByteArray(), sha(zip)}) {
        configura(url.toUtf8(), soma);
        ExecutaSuporte();
        EXPECT_FALSE(QFile::exists(pasta() + "PavikSuporte.zip")) << soma.constData();
        EXPECT_FALSE(QFile::exists(pasta() + "PavikSuporte")) << soma.constData();
    }
    QThread::msleep(100);
    EXPECT_FALSE(QFile::exists(marcador()));
    servidor.kill();
    servidor.waitForFinished(5000);
}

// A slow archive: while it comes the windows' event loop keeps running (the
// test's own timer drives the progress window), a progress window shows how
// much has come, and a second click starts nothing. "Cancelar" stops the
// transfer at once (the server sees the client leave) and nothing is kept,
// unpacked or started.
TEST_F(Suporte, DownloadLentoTemProgressoECancelarInterrompe) {
    QByteArray ruido(3 * 1024 * 1024, '\0');
    QRandomGenerator gerador(11);
    for (char& b : ruido) b = static_cast<char>(gerador.bounded(256));
    const QByteArray zip = zipFerramenta({{"grande.bin", ruido}});
    // 4 KB every 20 ms: the whole archive would take some 15 s.
    ServidorHttpTeste servidor({{"/z", ServidorHttpTeste::Ok(zip)}}, {"/z"});
    configura(servidor.url("/z"), sha(zip));

    int valorVisto = 0;
    bool modal = false, cancelou = false;
    QString texto;
    QTimer vigia;
    vigia.setInterval(50);
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (cancelou) return;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* janela = qobject_cast<QProgressDialog*>(w);
            if (!janela || janela->objectName() != "FProgressoDownload" || !janela->isVisible() || janela->value() <= 0)
                continue;
            cancelou = true;
            valorVisto = janela->value();
            modal = janela->windowModality() == Qt::ApplicationModal;
            texto = janela->labelText();
            ExecutaSuporte();  // a second click: returns at once
            auto* botao = janela->findChild<QPushButton*>();
            ASSERT_NE(botao, nullptr);
            EXPECT_EQ(botao->text(), "Cancelar");
            QTest::mouseClick(botao, Qt::LeftButton);
        }
    });
    QElapsedTimer relogio;
    relogio.start();
    vigia.start();
    ExecutaSuporte();
    const qint64 duracao = relogio.elapsed();
    vigia.stop();

    EXPECT_TRUE(cancelou);
    EXPECT_GT(valorVisto, 0);
    EXPECT_TRUE(modal);
    EXPECT_TRUE(texto.contains("PavikSuporte.zip")) << texto.toStdString();
    EXPECT_LT(duracao, 10000);
    EXPECT_EQ(servidor.pedidos().size(), 1);
    EXPECT_TRUE(Espera([&] { return servidor.abandonados() == 1; }, 10000));
    EXPECT_FALSE(QFile::exists(pasta() + "PavikSuporte.zip"));
    EXPECT_FALSE(QFile::exists(pasta() + "PavikSuporte"));
    EXPECT_FALSE(QFile::exists(pasta() + "grande.bin"));
    QThread::msleep(100);
    EXPECT_FALSE(QFile::exists(marcador()));
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && w->objectName() == "FProgressoDownload");
}

// The progress function of a download sees the bytes come and stops the
// transfer when it answers false.
TEST(BaixaHttp, ProgressoVeOsBytesEPodeInterromper) {
    const QByteArray corpo(200 * 1024, 'y');
    ServidorHttpTeste servidor({{"/lento", ServidorHttpTeste::Ok(corpo)}, {"/rapido", ServidorHttpTeste::Ok(corpo)}},
                               {"/lento"});
    qint64 ultimo = 0, total = 0;
    const auto anota = [&](qint64 recebidos, qint64 t) {
        EXPECT_GE(recebidos, ultimo);
        ultimo = recebidos;
        total = std::max(total, t);
        return true;
    };
    const TResultadoBaixa r = BaixaHttp(QString::fromUtf8(servidor.url("/rapido")), 10, 0, anota);
    EXPECT_EQ(r.dados, corpo);
    EXPECT_EQ(ultimo, corpo.size());
    EXPECT_EQ(total, corpo.size());

    QElapsedTimer relogio;
    relogio.start();
    EXPECT_THROW(BaixaHttp(QString::fromUtf8(servidor.url("/lento")), 30, 0,
                           [](qint64 recebidos, qint64) { return recebidos < 8192; }),
                 EBaixaCancelada);
    EXPECT_LT(relogio.elapsed(), 5000);  // the whole body takes over a second
    EXPECT_TRUE(Espera([&] { return servidor.abandonados() == 1; }, 10000));
}
