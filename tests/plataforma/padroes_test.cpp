/*
 * Tests how the program finds its folder and its two settings files, how a setting is looked up in
 * them, and how whole numbers are read from settings text. PastaTemporaria points the program
 * folder at a new temporary folder for as long as it lives. While it lives, both arquivo.ini and
 * padroes.ini resolve inside that folder and start out absent, so each test writes only the keys
 * it needs. The lookup tried here reads arquivo.ini first, then padroes.ini, then the caller's
 * default.
 */
#include "plataforma/padroes.h"

#include "plataforma/arquivoini.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <limits>
#include <optional>

namespace {
struct PastaTemporaria {
    // The destructor body runs before this member is destroyed, so the override is reset while the
    // folder still exists.
    QTemporaryDir dir;
    PastaTemporaria() { DefinePastaPrograma(dir.path()); }
    ~PastaTemporaria() { DefinePastaPrograma(QString()); }
};
}  // namespace

TEST(Padroes, PastaDoProgramaEArquivos) {
    const QString exe = QCoreApplication::applicationFilePath();
    EXPECT_EQ(CaminhoExecutavel(), exe);
    // Before any override, the folder follows the executable and keeps its trailing slash.
    EXPECT_EQ(PastaPrograma(), QCoreApplication::applicationDirPath() + "/");
    EXPECT_EQ(CaminhoArquivoIni(), QCoreApplication::applicationDirPath() + "/arquivo.ini");

    PastaTemporaria p;
    // Once overridden, both file paths are built from the new folder.
    EXPECT_EQ(PastaPrograma(), p.dir.path() + "/");
    EXPECT_EQ(CaminhoArquivoPadroes(), p.dir.path() + "/padroes.ini");
}

TEST(Padroes, ArquivoIniSobrepoePadroes) {
    PastaTemporaria p;
    // With neither file present, the default lookup gives an empty string and the full lookup
    // gives the caller's default.
    EXPECT_EQ(ValorPadrao("dadosbanco", "senha"), "");
    EXPECT_EQ(ValorConfiguracao("dadosbanco", "senha", "x"), "x");

    TIniFile(CaminhoArquivoPadroes()).WriteString("dadosbanco", "senha", "padrao");
    // Written in lower case and read in mixed case, so section and key names are matched without
    // regard to case.
    EXPECT_EQ(ValorPadrao("DadosBanco", "Senha"), "padrao");
    EXPECT_EQ(ValorConfiguracao("dadosbanco", "senha", "x"), "padrao");

    // Written in arquivo.ini, the local file that sits over padroes.ini.
    TIniFile(CaminhoArquivoIni()).WriteString("dadosbanco", "senha", "");
    EXPECT_EQ(ValorConfiguracao("dadosbanco", "senha", "x"), "");  // present, even empty, wins
    TIniFile(CaminhoArquivoIni()).WriteString("dadosbanco", "senha", "local");
    EXPECT_EQ(ValorConfiguracao("dadosbanco", "senha", "x"), "local");
}

TEST(Padroes, ArquivoDistribuidoTemOsValoresConhecidos) {
    // The distributed file is read at the path built from PAVIK_DIR_FONTE, not from the temporary
    // folder.
    const TIniFile dist(QStringLiteral(PAVIK_DIR_FONTE "/dist/padroes.ini"));
    // Pins the value the distributed file gives for this key, so any edit to that file shows here.
    EXPECT_EQ(dist.ReadString("dadosbanco", "senha", ""), "R83VENTQXB27");
    EXPECT_TRUE(dist.ReadString("suporte", "url", "").endsWith("/arquivos/pavik/PavikSuporte.zip"));
    EXPECT_TRUE(dist.ReadString("suporte", "url", "").startsWith("https://"));
    // The build must also have placed a copy next to the binaries.
    EXPECT_TRUE(QFile::exists(QStringLiteral(PAVIK_DIR_BINARIOS "/bin/padroes.ini")));
}

// The one reader of whole numbers in the settings: what counts as a number,
// the bounds (both included), and what gives none, so that each caller's
// default applies.
TEST(Padroes, InteiroDeTexto) {
    // Held as qint64 so the int bounds fit the function's 64-bit parameters.
    constexpr qint64 maxInt = std::numeric_limits<int>::max();
    constexpr qint64 max64 = std::numeric_limits<qint64>::max();
    struct Caso {
        const char* texto;
        qint64 minimo;
        qint64 maximo;
        // nullopt means no number, so the caller's own default applies.
        std::optional<qint64> esperado;
    };
    // Worked limits: "3000000000" is above 2147483647 and gives none, and "9223372036854775808" is
    // one past the qint64 maximum and gives none.
    const Caso casos[] = {
        {"42", 1, 100, 42},
        {" \t42  ", 1, 100, 42},  // blanks at the ends
        {"1", 1, 100, 1},         // both bounds are inside
        {"100", 1, 100, 100},
        {"+7", 1, 100, 7},
        {"007", 1, 100, 7},
        {"-5", std::numeric_limits<int>::min(), maxInt, -5},
        {"0", 1, 100, std::nullopt},
        {"101", 1, 100, std::nullopt},
        {"-5", 1, 100, std::nullopt},
        {"", 1, 100, std::nullopt},
        {"   ", 1, 100, std::nullopt},
        {"abc", 1, 100, std::nullopt},
        {"12abc", 1, 100, std::nullopt},
        {"4 2", 1, 100, std::nullopt},
        {"1.5", 1, 100, std::nullopt},
        {"1e2", 1, 100, std::nullopt},
        {"0x10", 1, 100, std::nullopt},
        {"1,000", 1, 10000, std::nullopt},
        {"3000000000", 1, maxInt, std::nullopt},  // past an int
        {"2147483647", 1, maxInt, maxInt},
        {"9223372036854775807", 1, max64, max64},
        {"9223372036854775808", 1, max64, std::nullopt},  // past 64 bits
    };
    // On a mismatch, the message names the text and its range.
    for (const Caso& c : casos)
        EXPECT_EQ(InteiroDeTexto(QString::fromLatin1(c.texto), c.minimo, c.maximo), c.esperado)
            << '"' << c.texto << "\" in " << c.minimo << ".." << c.maximo;
}

// A setting read as a whole number: from arquivo.ini over padroes.ini, like
// every setting; a key that is missing, empty or refused gives none.
TEST(Padroes, InteiroConfiguracao) {
    PastaTemporaria p;
    // Bounds of 1 to 100, both included.
    const auto le = [] { return InteiroConfiguracao("catraca", "linhasstatus", 1, 100); };
    EXPECT_EQ(le(), std::nullopt) << "no files";
    // The surrounding blanks are trimmed, so this reads as 30.
    TIniFile(CaminhoArquivoPadroes()).WriteString("catraca", "linhasstatus", " 30 ");
    EXPECT_EQ(le(), 30);
    TIniFile(CaminhoArquivoIni()).WriteString("catraca", "linhasstatus", "40");
    EXPECT_EQ(le(), 40);
    // Out of range in arquivo.ini gives none; the lookup does not fall back to the 30 in
    // padroes.ini.
    TIniFile(CaminhoArquivoIni()).WriteString("catraca", "linhasstatus", "400");
    EXPECT_EQ(le(), std::nullopt) << "out of bounds: padroes.ini's value does not come back";
    TIniFile(CaminhoArquivoIni()).WriteString("catraca", "linhasstatus", "");
    EXPECT_EQ(le(), std::nullopt) << "empty in arquivo.ini";
    EXPECT_EQ(InteiroConfiguracao("catraca", "outra", 1, 100), std::nullopt);
}
