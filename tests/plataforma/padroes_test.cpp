#include "plataforma/padroes.h"

#include "plataforma/arquivoini.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

namespace {
struct PastaTemporaria {
    QTemporaryDir dir;
    PastaTemporaria() { DefinePastaPrograma(dir.path()); }
    ~PastaTemporaria() { DefinePastaPrograma(QString()); }
};
}  // namespace

TEST(Padroes, PastaDoProgramaEArquivos) {
    const QString exe = QCoreApplication::applicationFilePath();
    EXPECT_EQ(CaminhoExecutavel(), exe);
    EXPECT_EQ(PastaPrograma(), QCoreApplication::applicationDirPath() + "/");
    EXPECT_EQ(CaminhoArquivoIni(), QCoreApplication::applicationDirPath() + "/arquivo.ini");

    PastaTemporaria p;
    EXPECT_EQ(PastaPrograma(), p.dir.path() + "/");
    EXPECT_EQ(CaminhoArquivoPadroes(), p.dir.path() + "/padroes.ini");
}

TEST(Padroes, ArquivoIniSobrepoePadroes) {
    PastaTemporaria p;
    EXPECT_EQ(ValorPadrao("dadosbanco", "senha"), "");
    EXPECT_EQ(ValorConfiguracao("dadosbanco", "senha", "x"), "x");

    TIniFile(CaminhoArquivoPadroes()).WriteString("dadosbanco", "senha", "padrao");
    EXPECT_EQ(ValorPadrao("DadosBanco", "Senha"), "padrao");
    EXPECT_EQ(ValorConfiguracao("dadosbanco", "senha", "x"), "padrao");

    TIniFile(CaminhoArquivoIni()).WriteString("dadosbanco", "senha", "");
    EXPECT_EQ(ValorConfiguracao("dadosbanco", "senha", "x"), "");  // present, even empty, wins
    TIniFile(CaminhoArquivoIni()).WriteString("dadosbanco", "senha", "local");
    EXPECT_EQ(ValorConfiguracao("dadosbanco", "senha", "x"), "local");
}

TEST(Padroes, ArquivoDistribuidoTemOsValoresConhecidos) {
    const TIniFile dist(QStringLiteral(PAVIK_DIR_FONTE "/dist/padroes.ini"));
    EXPECT_EQ(dist.ReadString("dadosbanco", "senha", ""), "R83VENTQXB27");
    EXPECT_TRUE(dist.ReadString("suporte", "url", "").endsWith("/arquivos/pavik/PavikSuporte.zip"));
    EXPECT_TRUE(dist.ReadString("suporte", "url", "").startsWith("https://"));
    EXPECT_TRUE(QFile::exists(QStringLiteral(PAVIK_DIR_BINARIOS "/bin/padroes.ini")));
}
