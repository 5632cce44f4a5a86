// The hand-over to the updater, in a temporary program folder, against the
// loopback update service.
#include "atualizacao/servicoatualizacao.h"
#include "atualizacao/versaoinfo.h"
#include "plataforma/padroes.h"
#include "apoio/gravadordialogos.h"
#include "apoio/criazip.h"
#include "apoio/servidorhttpteste.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include "apoio/espera.h"
#include <QTemporaryDir>

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a missing file never
// equals non-empty expected bytes.
QByteArray leArquivo(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// An executable of the family with the given product and version (a shell
// script that exits before reaching its version block).
void criaExecutavel(const QString& caminho, const QString& produto, const QString& versao) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nexit 0\n");
    // The version block comes after the script, so the file can run and still carries the product
    // name and FileVersion that the hand-over reads to tell family and version.
    f.write(MontaBlocoVersao({{"ProductName", produto}, {"FileVersion", versao}}));
    f.close();
    // Adds only the owner execute bit to the existing permissions; the outdated-updater test
    // checks that the copy set aside no longer counts as executable.
    QFile::setPermissions(caminho, QFile::permissions(caminho) | QFileDevice::ExeOwner);
}

// Each test gets a new temporary program folder under raiz, a loopback HTTP server, and an update
// API pointed at it. IniciaPrograma is replaced so that started programs are only recorded by file
// name.
class EntregaAtualizador : public ::testing::Test {
protected:
    QTemporaryDir raiz;
    QString pasta;
    ServidorHttpTeste servidor;
    TAtualizacaoAPI api;
    QStringList iniciados;
    // Read when the fixture is built, before SetUp, from the test updater binary; the tests
    // compare the unpacked file with these bytes.
    QByteArray atualizadorNovo = leArquivo(PAVIK_ATUALIZADOR_TESTE);  // version 3

    void SetUp() override {
        pasta = raiz.filePath("programa");
        QDir().mkpath(pasta);
        // TearDown sets the program folder back to an empty string, so later tests do not inherit
        // this one.
        DefinePastaPrograma(pasta);
        api.Config.host = "127.0.0.1";
        api.Config.porta = servidor.porta();
        api.Config.usuario = "verarud";
        api.Config.senha = "verarud";
        api.Config.tempoLimiteMs = 2000;
        api.IniciaPrograma = [this](const QString& p) {
            iniciados << QFileInfo(p).fileName();
            return true;
        };
        // By default the service reports version 3 and an archive holding one entry with the new
        // updater, whose SHA-256 is trusted.
        servicoResponde(3);
        publicaArquivo(MontaZipTeste({{"PavikAtualizacao", atualizadorNovo, 0}}));
    }
    void TearDown() override { DefinePastaPrograma(QString()); }

    void servicoResponde(int versao) {
        // The answer is given only with the expected basic credentials, and its url points back at
        // this same server, so the download also goes to the loopback.
        servidor.define("/getversao?projeto=PavikAtualizacao",
                        {200,
                         QStringLiteral(R"({"projeto":"PavikAtualizacao","versao":%1,"url":"%2/arq/Atualizador.zip"})")
                             .arg(versao)
                             .arg(servidor.base())
                             .toUtf8(),
                         false, "verarud:verarud"});
    }
    // Serves the archive and trusts exactly its SHA-256.
    void publicaArquivo(const QByteArray& zip, bool confia = true) {
        servidor.define("/arq/Atualizador.zip", {200, zip});
        // With confia false, the configured value is a fixed string unrelated to the archive, so
        // the archive's hash does not match it.
        api.Config.sha256Atualizador =
            confia ? QString::fromLatin1(QCryptographicHash::hash(zip, QCryptographicHash::Sha256).toHex())
                   : QString(64, u'0');
    }
    // Runs the hand-over until its cycle ends; the updater started (or empty).
    QString executa() {
        QStringList fim;
        // The connection is made before the cycle starts and collects every emitted value, so a
        // second end of the same cycle would be seen.
        auto c = QObject::connect(&api, &TAtualizacaoAPI::CicloEncerrado, [&](const QString& i) { fim << i; });
        api.ExecutaAtualizador();
        Espera([&] { return !fim.isEmpty(); }, 15000);
        // Keeps the event loop running 50 ms longer, so a late duplicate end is counted before the
        // size check.
        Espera([] { return false; }, 50);  // nothing more may follow
        QObject::disconnect(c);
        EXPECT_EQ(fim.size(), 1);
        return fim.isEmpty() ? QString("<sem fim>") : fim.front();
    }
    QStringList arquivos() const { return QDir(pasta).entryList(QDir::Files, QDir::Name); }
    int downloads() const {
        int n = 0;
        // Counts only GET requests for the archive path, so version queries and HEAD probes do not
        // add to the download count.
        for (const auto& p : servidor.pedidos()) n += p.metodo == "GET" && p.caminho == "/arq/Atualizador.zip";
        return n;
    }
};

}  // namespace

// With no updater in the folder there is exactly one download. The archive is unpacked and then
// removed, leaving only the updater, which equals atualizadorNovo and is the program started.
TEST_F(EntregaAtualizador, NenhumAtualizadorBaixaDescompactaEInicia) {
    EXPECT_EQ(executa(), pasta + "/PavikAtualizacao");
    EXPECT_EQ(iniciados, QStringList{"PavikAtualizacao"});
    EXPECT_EQ(downloads(), 1);
    EXPECT_EQ(arquivos(), QStringList{"PavikAtualizacao"});  // archive deleted
    EXPECT_EQ(leArquivo(pasta + "/PavikAtualizacao"), atualizadorNovo);
}

TEST_F(EntregaAtualizador, UmAtualizadorAtualEIniciadoDeVerdadeSemDownload) {
    QFile::copy(PAVIK_ATUALIZADOR_TESTE, pasta + "/PavikAtualizacao");
    // The copied binary already reports version 3, the same as the service, so nothing is
    // downloaded; here it is really started, detached, in its own folder.
    api.IniciaPrograma = [](const QString& p) { return QProcess::startDetached(p, {}, QFileInfo(p).absolutePath()); };
    EXPECT_EQ(executa(), pasta + "/PavikAtualizacao");
    EXPECT_EQ(downloads(), 0);
    EXPECT_TRUE(Espera([&] { return QFile::exists(pasta + "/iniciado.txt"); }, 10000));
}

TEST_F(EntregaAtualizador, UmAtualizadorDesatualizadoESubstituido) {
    criaExecutavel(pasta + "/atualizador.exe", "PavikAtualizacao", "2.0.0.0");
    EXPECT_EQ(executa(), pasta + "/PavikAtualizacao");
    EXPECT_EQ(downloads(), 1);
    EXPECT_EQ(arquivos(), (QStringList{"PavikAtualizacao", "atualizador.exe_PavikAtualizacao_2"}));
    EXPECT_FALSE(EhArquivoExecutavel(pasta + "/atualizador.exe_PavikAtualizacao_2"));
}

TEST_F(EntregaAtualizador, DoisAtualizadoresSaoAfastadosEOArquivoBaixadoDeNovo) {
    // Two executables of the family, both at the current major version 3, are each set aside with
    // the suffix _3, and the archive is downloaded again. The executable of another product is
    // left untouched.
    criaExecutavel(pasta + "/a1", "PavikAtualizacao", "3.0");
    criaExecutavel(pasta + "/a2", "PavikAtualizacao", "3.1");
    criaExecutavel(pasta + "/outro", "PavikRetaguarda", "9.0");
    EXPECT_EQ(executa(), pasta + "/PavikAtualizacao");
    EXPECT_EQ(downloads(), 1);
    EXPECT_EQ(arquivos(), (QStringList{"PavikAtualizacao", "a1_PavikAtualizacao_3", "a2_PavikAtualizacao_3", "outro"}));
}

TEST_F(EntregaAtualizador, ArquivoQuebradoOuRecusadoTerminaOCicloSemIniciarNada) {
    struct Caso {
        const char* nome;
        QByteArray zip;
        bool confia;
        int status;
    };
    // A corrupt archive, a hash mismatch, an HTTP 500, and an archive with relative and absolute
    // escaping entries must each end the cycle empty, start nothing and leave the folder empty.
    const Caso casos[] = {
        {"quebrado", QByteArray("PK\x03\x04 isto nao e um zip"), true, 200},
        {"soma_diferente", MontaZipTeste({{"PavikAtualizacao", atualizadorNovo, 0}}), false, 200},
        {"status_500", QByteArray("x"), true, 500},
        {"hostil",
         MontaZipTeste({{"PavikAtualizacao", atualizadorNovo, 0}, {"../fora.txt", "x", 0}, {"/tmp/absoluto_pavik.txt", "y", 0}}),
         true, 200},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const int antes = downloads();
        servidor.define("/arq/Atualizador.zip", {c.status, c.zip});
        publicaArquivo(c.zip, c.confia);
        // publicaArquivo serves the archive with status 200, so the case's own status is defined
        // again after it.
        servidor.define("/arq/Atualizador.zip", {c.status, c.zip});
        EXPECT_EQ(executa(), QString());
        EXPECT_TRUE(iniciados.isEmpty());
        // Each failing case is retried exactly MaxTentativas times and no more.
        EXPECT_EQ(downloads() - antes, api.MaxTentativas);  // bounded
        EXPECT_TRUE(arquivos().isEmpty()) << arquivos().join(",").toStdString();
        // The ../ entry would land in raiz, the parent of the program folder; this file must never
        // be written there.
        EXPECT_FALSE(QFile::exists(raiz.filePath("fora.txt")));
    }
    EXPECT_FALSE(QFile::exists("/tmp/absoluto_pavik.txt"));
}

TEST_F(EntregaAtualizador, ServicoSemRespostaNaoBaixaNada) {
    // A malformed version answer ends the cycle with an empty result and no download.
    servidor.define("/getversao?projeto=PavikAtualizacao", {200, "{quebrado", false, "verarud:verarud"});
    EXPECT_EQ(executa(), QString());
    EXPECT_EQ(downloads(), 0);
    // an address the download refuses: shown, the cycle ends, nothing raised
    servidor.define("/getversao?projeto=PavikAtualizacao",
                    {200, R"({"versao":3,"url":"file:///etc/passwd"})", false, "verarud:verarud"});
    // The recorder collects the dialogs shown while it lives. A file URL is refused by the
    // download, and exactly one dialog reports it.
    GravadorDialogos gravador;
    EXPECT_EQ(executa(), QString());
    EXPECT_EQ(gravador.pedidos().size(), 1);
    EXPECT_TRUE(arquivos().isEmpty());
    // a server that refuses the download: the reason is shown without the
    // address (the maker's hosts are not shown)
    servidor.define("/getversao?projeto=PavikAtualizacao",
                    {200, R"({"versao":3,"url":"http://127.0.0.1:1/Atualizador.zip"})", false, "verarud:verarud"});
    // Cleared so that only the dialog of the next cycle is counted.
    gravador.limpa();
    EXPECT_EQ(executa(), QString());
    ASSERT_EQ(gravador.pedidos().size(), 1);
    EXPECT_FALSE(gravador.pedidos()[0].texto.contains("127.0.0.1"));
    EXPECT_FALSE(gravador.pedidos()[0].texto.isEmpty());
    EXPECT_TRUE(arquivos().isEmpty());
}
