/*
 * Tests the update client against a loopback HTTP server. It covers how the version query reads
 * good, malformed and hostile JSON answers and sends credentials, the family-version comparison
 * that decides whether an update is due, and the downloader's file-name rules, events, limits and
 * cancellation. Downloads run asynchronously: a test starts one with Baixar and then runs the
 * event loop with Espera until the end callback's count grows. Files land under the temporary
 * program folder, which the relative PastaDownload is resolved against, as the expected path
 * upd/pacote.zip shows.
 */
#include "atualizacao/atualizasistema.h"
#include "atualizacao/cdownload.h"
#include "atualizacao/servicoatualizacao.h"
#include "plataforma/padroes.h"
#include "apoio/servidorhttpteste.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>
#include <QFile>
#include <QTemporaryDir>
#include "apoio/espera.h"

namespace {

TConfigServicoAtualizacao configPara(const ServidorHttpTeste& s) {
    TConfigServicoAtualizacao c;
    c.host = "127.0.0.1";
    c.porta = s.porta();
    c.usuario = "verarud";
    c.senha = "verarud";
    // A short 2 s limit keeps the failing cases from stalling the test.
    c.tempoLimiteMs = 2000;
    return c;
}

struct PastaProgramaTemporaria {
    QTemporaryDir dir;
    PastaProgramaTemporaria() { DefinePastaPrograma(dir.path()); }
    ~PastaProgramaTemporaria() { DefinePastaPrograma(QString()); }
    // Joins a name onto the temporary folder; the destructor resets the program folder to an empty
    // string.
    QString arquivo(const QString& nome) const { return dir.filePath(nome); }
};

}  // namespace

TEST(ConsultaVersao, RespostasBoasQuebradasEHostis) {
    ServidorHttpTeste s;
    struct Caso {
        const char* nome;
        RespostaTeste resposta;
        bool temResposta;
        int versao;
        QString url;
    };
    const Caso casos[] = {
        {"certa", {200, R"({"projeto":"P","versao":11,"url":"http://x/a.zip","nomeexe":"a.exe","baixado":true})"}, true, 11, "http://x/a.zip"},
        {"sem_url", {200, R"({"projeto":"P","versao":4})"}, true, 4, ""},
        {"tipos_errados", {200, R"({"projeto":1,"versao":"11","url":["x"],"baixado":"sim"})"}, true, 0, ""},
        {"versao_enorme", {200, R"({"versao":1e300,"url":"u"})"}, true, 0, "u"},
        {"versao_fracionaria", {200, R"({"versao":2.5})"}, true, 0, ""},
        {"json_quebrado", {200, R"({"versao":11,"url":)"}, false, 0, ""},
        {"nao_objeto", {200, R"([1,2,3])"}, false, 0, ""},
        {"corpo_vazio", {200, ""}, false, 0, ""},
        {"grande_demais", {200, "{\"url\":\"" + QByteArray(200000, 'a') + "\"}"}, false, 0, ""},
        {"status_401", {401, R"({"versao":11})"}, false, 0, ""},
        {"status_404", {404, R"({"versao":11})"}, false, 0, ""},
        {"status_500", {500, R"({"versao":11})"}, false, 0, ""},
        {"cortada", {200, R"({"versao":11,"url":"http://x/muito/longa.zip"})", true}, false, 0, ""},
    };
    for (const auto& c : casos) {
        RespostaTeste r = c.resposta;
        r.usuarioSenha = "verarud:verarud";
        // Each case is served on its own query path named after the case, so the request path
        // identifies the case.
        s.define(QByteArray("/getversao?projeto=") + c.nome, r);
        auto p = ConsultaVersao(QString::fromLatin1(c.nome), configPara(s));
        ASSERT_EQ(p != nullptr, c.temResposta) << c.nome;
        if (p) {
            EXPECT_EQ(p->Versao, c.versao) << c.nome;
            EXPECT_EQ(p->Url, c.url) << c.nome;
        }
    }
    const PedidoRecebido primeiro = s.pedidos().front();
    EXPECT_EQ(primeiro.metodo, "GET");
    EXPECT_EQ(primeiro.caminho, "/getversao?projeto=certa");
    // The first request is the "certa" case: a GET carrying Basic authorization with the
    // configured user:password in base64.
    EXPECT_EQ(primeiro.cabecalhos.value("authorization"), "Basic " + QByteArray("verarud:verarud").toBase64());

    // wrong credentials, no name, no host: no answer
    auto errada = configPara(s);
    errada.senha = "outra";
    EXPECT_EQ(ConsultaVersao("certa", errada), nullptr);
    // The wrong password reaches the server, which answers only matching credentials, so the
    // result is null. The next two calls must not send any request, as the unchanged count checks.
    const auto n = s.pedidos().size();
    EXPECT_EQ(ConsultaVersao("", configPara(s)), nullptr);
    auto semHost = configPara(s);
    semHost.host.clear();
    EXPECT_EQ(ConsultaVersao("certa", semHost), nullptr);
    EXPECT_EQ(s.pedidos().size(), n);
}

TEST(ConsultaVersao, ProgramaDaFamiliaComparaVersaoPrincipal) {
    ServidorHttpTeste s;
    TAtualizacaoAPI api;
    api.Config = configPara(s);
    s.define("/getversao", {200, R"({"versao":3})", false, "verarud:verarud"});
    // The test updater's major version is 3, so service version 3 means no update and 4 means one
    // is due. The project name asked about comes from the file's version block.
    EXPECT_FALSE(api.VerificaAtualizacaoAPI(PAVIK_ATUALIZADOR_TESTE));
    s.define("/getversao", {200, R"({"versao":4})", false, "verarud:verarud"});
    EXPECT_TRUE(api.VerificaAtualizacaoAPI(PAVIK_ATUALIZADOR_TESTE));
    EXPECT_EQ(s.pedidos().back().caminho, "/getversao?projeto=PavikAtualizacao");
    // no version block: no name to ask about, no request
    const auto n = s.pedidos().size();
    // The test executable itself has no version block, so there is no name to ask about and
    // nothing is sent.
    EXPECT_FALSE(api.VerificaAtualizacaoAPI(QCoreApplication::applicationFilePath()));
    EXPECT_EQ(s.pedidos().size(), n);
    // service down
    api.Config.porta = 1;
    EXPECT_FALSE(api.VerificaAtualizacaoAPI(PAVIK_ATUALIZADOR_TESTE));
}

TEST(CDownload, NomesDeArquivoTiradosDoEndereco) {
    // Examples of the name taken from a URL: a query is kept, and a slash inside the query does
    // not end the name. NomeArquivoSeguro then keeps only the last part after / or \, and throws
    // EDownload for a query mark, dot names, a trailing slash, empty text, a colon or a newline.
    EXPECT_EQ(TCDownload::NomeArquivoURL("http://h/dir/file.zip"), "file.zip");
    EXPECT_EQ(TCDownload::NomeArquivoURL("http://h/file.zip?x=1"), "file.zip?x=1");
    EXPECT_EQ(TCDownload::NomeArquivoURL("http://h/get?f=a/b.zip"), "f=a/b.zip");
    EXPECT_EQ(TCDownload::NomeArquivoURL("arquivo.zip"), "arquivo.zip");
    EXPECT_EQ(TCDownload::NomeArquivoSeguro("f=a/b.zip"), "b.zip");
    EXPECT_EQ(TCDownload::NomeArquivoSeguro("..\\..\\x.zip"), "x.zip");
    for (const char* ruim : {"file.zip?x=1", "..", "a/..", "dir/", "", "a:b", "x\ny"})
        EXPECT_THROW(TCDownload::NomeArquivoSeguro(QString::fromLatin1(ruim)), EDownload) << ruim;
}

TEST(CDownload, EventosDeInicioProgressoEFim) {
    PastaProgramaTemporaria pasta;
    ServidorHttpTeste s;
    const QByteArray conteudo(300000, 'z');
    s.define("/arq/pacote.zip", {200, conteudo});
    s.define("/arq/cortado.zip", {200, conteudo, true});
    s.define("/arq/nao_tem.zip", {404, "x"});

    TCDownload d;
    // A relative folder, resolved inside the program folder.
    d.PastaDownload = "upd";
    struct Fim {
        bool cancelado = false, sucesso = false;
        QString arquivo;
        int vezes = 0;
    } fim;
    qint64 tamanhoInicio = -2, ultimoProgresso = 0;
    d.OnIniciaDownload = [&](const QString& nome, qint64 total) {
        EXPECT_EQ(nome, "pacote.zip");
        tamanhoInicio = total;
    };
    d.OnRecebeDados = [&](const QString&, int velocidade, qint64 progresso) {
        EXPECT_GE(velocidade, 0);
        EXPECT_GE(progresso, ultimoProgresso);
        ultimoProgresso = progresso;
    };
    d.OnTerminarDownload = [&](bool c, bool ok, const QString& arq) {
        // Each end event overwrites fim and adds one to vezes, so a wait for n events returns once
        // the nth has arrived.
        fim = {c, ok, arq, fim.vezes + 1};
    };
    auto espera = [&](int vezes) { return Espera([&] { return fim.vezes >= vezes; }, 10000); };

    d.Baixar(s.base() + "/arq/pacote.zip");
    // A second Baixar while a transfer is running throws at once; only one transfer at a time.
    EXPECT_THROW(d.Baixar(s.base() + "/arq/pacote.zip"), EDownload);  // one at a time
    ASSERT_TRUE(espera(1));
    EXPECT_TRUE(fim.sucesso);
    EXPECT_FALSE(fim.cancelado);
    EXPECT_EQ(fim.arquivo, pasta.arquivo("upd/pacote.zip"));
    EXPECT_EQ(tamanhoInicio, conteudo.size());
    QFile f(fim.arquivo);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), conteudo);
    // A HEAD request comes first and gives the size reported at start; the GET after it carries
    // no-cache.
    EXPECT_EQ(s.pedidos().at(0).metodo, "HEAD");
    EXPECT_EQ(s.pedidos().at(1).metodo, "GET");
    EXPECT_EQ(s.pedidos().at(1).cabecalhos.value("cache-control"), "no-cache");

    // Callbacks may be null; the later transfers run without the start and progress events.
    d.OnIniciaDownload = nullptr;
    d.OnRecebeDados = nullptr;
    d.Baixar(s.base() + "/arq/nao_tem.zip");
    ASSERT_TRUE(espera(2));
    EXPECT_FALSE(fim.sucesso);
    EXPECT_TRUE(fim.arquivo.isEmpty());

    d.Baixar(s.base() + "/arq/cortado.zip");  // connection dropped halfway
    ASSERT_TRUE(espera(3));
    EXPECT_FALSE(fim.sucesso);
    EXPECT_FALSE(fim.cancelado);

    // 1000 bytes is below the 300000-byte content, so this transfer ends without success. The
    // limit is then set back to 1 << 30, which is 1 GiB.
    d.TamanhoMaximo = 1000;  // longer transfers are cut
    d.Baixar(s.base() + "/arq/pacote.zip");
    ASSERT_TRUE(espera(4));
    EXPECT_FALSE(fim.sucesso);
    d.TamanhoMaximo = qint64(1) << 30;

    d.Baixar(s.base() + "/arq/pacote.zip");
    // Stop right after the start ends the transfer as cancelled, not as a plain failure.
    d.Stop();
    ASSERT_TRUE(espera(5));
    EXPECT_TRUE(fim.cancelado);
    EXPECT_FALSE(fim.sucesso);

    // refused before anything is requested or written
    const auto n = s.pedidos().size();
    EXPECT_THROW(d.Baixar("file:///etc/passwd"), EDownload);
    EXPECT_THROW(d.Baixar(s.base() + "/arq/x.zip?v=1"), EDownload);
    EXPECT_THROW(d.Baixar(s.base() + "/a/.."), EDownload);
    EXPECT_EQ(s.pedidos().size(), n);
    EXPECT_THROW(d.Baixar("http://127.0.0.1:1/a.zip"), EDownload);  // nobody answers
    EXPECT_FALSE(d.Baixando());
    EXPECT_EQ(fim.vezes, 5);
    EXPECT_TRUE(QDir(pasta.dir.path()).entryList(QDir::Files).isEmpty());
}

// The program's update download shows "Cancelar" beside its progress while a
// slow archive comes (the window's loop keeps running); cancelling stops the
// transfer, the archive that was already there stays as it was and no
// partial file is left beside it.
TEST(CDownload, CancelarNaJanelaDeProgressoParaETiraOArquivoParcial) {
    PastaProgramaTemporaria pasta;
    ServidorHttpTeste s;
    // 4 MiB served slowly, so the transfer is still running when Cancelar is clicked.
    RespostaTeste lenta{200, QByteArray(4 * 1024 * 1024, 'z')};  // some 20 s at 4 KB every 20 ms
    lenta.lento = true;
    s.define("/arq/programa.zip", lenta);
    {
        QFile bom(pasta.arquivo("prog.zip"));
        ASSERT_TRUE(bom.open(QIODevice::WriteOnly));
        bom.write("arquivo bom");
    }
    TFStatusAtualizacao status;
    auto& e = EstadoAtualizacao();
    // The shared update state is copied and restored after the download, so other tests see it
    // unchanged.
    const TEstadoAtualizacao antes = e;
    e.nomePrograma = "prog";
    e.pastaPrograma = pasta.dir.path() + "/";
    e.status = &status;
    TRegistroListaPrograma registro;
    registro.caminho = s.base() + "/arq/programa.zip";

    int progressoVisto = 0;
    QTimer vigia;
    vigia.setInterval(50);
    // Every 50 ms the watch checks the window. Once Cancelar is visible and the progress bar is
    // above 0, it records the progress once and clicks. This works because BaixaAtualizacao keeps
    // the event loop running while it waits.
    QObject::connect(&vigia, &QTimer::timeout, [&] {
        if (progressoVisto > 0 || !status.BtCancelar->isVisible() || status.ProgressBar1->value() <= 0) return;
        progressoVisto = status.ProgressBar1->value();
        QTest::mouseClick(status.BtCancelar, Qt::LeftButton);
    });
    EXPECT_FALSE(status.BtCancelar->isVisible());
    QElapsedTimer relogio;
    relogio.start();
    vigia.start();
    const bool baixou = BaixaAtualizacao(registro);
    const qint64 duracao = relogio.elapsed();
    vigia.stop();
    e = antes;

    EXPECT_FALSE(baixou);
    EXPECT_GT(progressoVisto, 0);
    // Well under the roughly 20 s a full slow transfer would take, which shows the click stopped
    // it.
    EXPECT_LT(duracao, 12000);
    EXPECT_FALSE(status.BtCancelar->isVisible());
    EXPECT_TRUE(Espera([&] { return s.abandonados() == 1; }, 10000));
    QFile bom(pasta.arquivo("prog.zip"));
    ASSERT_TRUE(bom.open(QIODevice::ReadOnly));
    EXPECT_EQ(bom.readAll(), "arquivo bom");
    // Hidden files are listed too, so a leftover partial or temporary file next to prog.zip would
    // be seen.
    EXPECT_EQ(QDir(pasta.dir.path()).entryList({"prog*"}, QDir::Files | QDir::Hidden), QStringList{"prog.zip"});
}

// A download whose component goes away halfway (its owner was closed) stops:
// the server sees the client leave, no end event comes, and neither the
// target nor its temporary file is left.
TEST(CDownload, DestruidoNoMeioParaENaoDeixaArquivo) {
    PastaProgramaTemporaria pasta;
    ServidorHttpTeste s;
    RespostaTeste lenta{200, QByteArray(4 * 1024 * 1024, 'z')};  // some 20 s at 4 KB every 20 ms
    lenta.lento = true;
    s.define("/arq/grande.zip", lenta);
    bool terminou = false;
    {
        // d is destroyed at the end of this block while the slow transfer is still running, as
        // soon as some data has arrived.
        TCDownload d;
        qint64 recebidos = 0;
        d.OnRecebeDados = [&](const QString&, int, qint64 progresso) { recebidos = progresso; };
        d.OnTerminarDownload = [&](bool, bool, const QString&) { terminou = true; };
        d.Baixar(s.base() + "/arq/grande.zip");
        ASSERT_TRUE(Espera([&] { return recebidos > 0; }, 10000));
    }
    EXPECT_TRUE(Espera([&] { return s.abandonados() == 1; }, 10000));
    const auto sobra = [&] { return QDir(pasta.dir.path()).entryList(QDir::Files | QDir::Hidden); };
    // Waits until no file, hidden or not, remains; then checks that the destroyed component never
    // raised its end event.
    EXPECT_TRUE(Espera([&] { return sobra().isEmpty(); }, 10000)) << sobra().join(",").toStdString();
    EXPECT_FALSE(terminou);
}
