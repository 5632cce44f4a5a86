/*
 * Checks the error log: where its file lives, the exact bytes each entry appends, how its date
 * stamps follow the global format settings, when the message is also shown as an alert, and how a
 * log that cannot be written fails. The fixture points the program folder at a fresh temporary
 * folder and pins the log clock to one fixed moment, so paths and stamps are predictable. TearDown
 * undoes both and restores the format settings that a test may change. Dialogs are captured by a
 * GravadorDialogos instead of being shown.
 */
#include "utilitarios/funcoesuteis.h"

#include "apoio/gravadordialogos.h"
#include "plataforma/excecao.h"
#include "plataforma/formatos.h"
#include "plataforma/padroes.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {
// The fixed moment every entry is stamped with: it reads "10/12/2025 14:30:05" in the log and
// "10-12-2025_14-30-05" in the picture name.
const QDateTime Quando(QDate(2025, 12, 10), QTime(14, 30, 5));

class LogErro : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Copied when the fixture is built, before any test edits FormatSettings(), so TearDown can
    // put the global settings back for the next test.
    TFormatSettings formatosSalvos = FormatSettings();
    void SetUp() override {
        DefinePastaPrograma(dir.path());
        DefineRelogioLogErro([] { return Quando; });
    }
    void TearDown() override {
        DefinePastaPrograma(QString());
        DefineRelogioLogErro({});
        FormatSettings() = formatosSalvos;
    }
    QString pasta() const { return dir.path() + "/"; }
    QByteArray log() const {
        QFile f(CaminhoLogErro());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};
}  // namespace

TEST_F(LogErro, CaminhoAoLadoDoExecutavel) {
    const QString nome = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    // The log sits in the program folder and takes the executable's base name plus ".log".
    EXPECT_EQ(CaminhoLogErro(), pasta() + nome + ".log");
}

TEST_F(LogErro, EntradaByteAByte) {
    GravaLogErro("Cidade", "cidade", "BtnSalvarClick", "duplicate key value", false);
    const QByteArray tracos(70, '-');
    // Each entry is framed by two lines of 70 dashes, uses CRLF endings and pads its labels to a
    // common width. The picture path is built from the module name and the file stamp under the
    // LOG folder.
    const QByteArray esperado = tracos + "\r\n"
        "Data / Hora : 10/12/2025 14:30:05\r\n"
        "Modulo      : Cidade\r\n"
        "Tabela      : cidade\r\n"
        "Função      : BtnSalvarClick\r\n"
        "Foto        : " + pasta().toUtf8() + "LOG/Cidade_10-12-2025_14-30-05.bmp\r\n"
        "Erro        : duplicate key value\r\n" + tracos + "\r\n";
    EXPECT_EQ(log(), esperado);
    EXPECT_TRUE(QFileInfo(pasta() + "LOG").isDir());
    EXPECT_TRUE(QDir(pasta() + "LOG").isEmpty());  // no picture is written

    // Appended, never rewritten.
    GravaLogErro("Funcoes", "", "LiberaMemoria", "x", false);
    const QByteArray tudo = log();
    EXPECT_TRUE(tudo.startsWith(esperado));
    // Each entry is 8 lines (two dash lines and six fields), so two entries hold 16 CRLFs.
    EXPECT_EQ(tudo.count("\r\n"), 16);
    EXPECT_TRUE(tudo.contains("\r\nTabela      : \r\n"));
}

TEST_F(LogErro, CarimboSegueOsFormatosDoSistema) {
    EXPECT_EQ(TextoDataHoraSistema(Quando), "10/12/2025 14:30:05");
    EXPECT_EQ(CarimboArquivo(Quando), "10-12-2025_14-30-05");
    FormatSettings().DateSeparator = QLatin1Char('.');
    // The "/" in the format stands for DateSeparator, giving "4.3.25". The file stamp keeps that
    // date and only turns the time's colons into dashes.
    FormatSettings().ShortDateFormat = "d/m/yy";
    FormatSettings().LongTimeFormat = "h:nn:ss";
    const QDateTime cedo(QDate(2025, 3, 4), QTime(9, 5, 7));
    EXPECT_EQ(TextoDataHoraSistema(cedo), "4.3.25 9:05:07");
    EXPECT_EQ(CarimboArquivo(cedo), "4.3.25_9-05-07");
    FormatSettings().ShortDateFormat = "yyyy/mm/dd";
    FormatSettings().LongTimeFormat = "hh:mm:ss";  // "mm" after the hour is minutes
    EXPECT_EQ(TextoDataHoraSistema(cedo), "2025.03.04 09:05:07");
}

TEST_F(LogErro, MostraAMensagemQuandoPedido) {
    GravadorDialogos gravador;
    GravaLogErro("Cidade", "", "Excluir", "não pode", false);
    EXPECT_TRUE(gravador.pedidos().isEmpty());
    GravaLogErro("Cidade", "", "Excluir", "não pode", true);
    ASSERT_EQ(gravador.pedidos().size(), 1);
    EXPECT_EQ(gravador.pedidos()[0].origem, "ExibeAlerta");
    EXPECT_EQ(gravador.pedidos()[0].tipo, TAPressioneESC);
    EXPECT_EQ(gravador.pedidos()[0].texto, "não pode");
}

TEST_F(LogErro, LogQueNaoPodeSerGravadoMostraAMensagemEDepoisAFalha) {
    GravadorDialogos gravador;
    // A folder at the log file's path makes opening the file fail.
    ASSERT_TRUE(QDir().mkpath(CaminhoLogErro()));  // a folder where the file should be
    try {
        GravaLogErro("Cidade", "", "Salvar", "erro original", true);
        FAIL() << "sem exceção";
    } catch (const EInOutError& e) {
        EXPECT_TRUE(e.Message().contains(CaminhoLogErro())) << e.Message().toStdString();
    }
    // The alert is shown before the failure is raised.
    ASSERT_EQ(gravador.pedidos().size(), 1);
    EXPECT_EQ(gravador.pedidos()[0].texto, "erro original");

    gravador.limpa();
    EXPECT_THROW(GravaLogErro("Cidade", "", "Salvar", "sem mostrar", false), EInOutError);
    EXPECT_TRUE(gravador.pedidos().isEmpty());
}

// A "LOG" folder that cannot be created (a file holds its name) raises the
// input/output error; no entry is written.
TEST_F(LogErro, PastaLogQueNaoPodeSerCriadaLevantaOErro) {
    GravadorDialogos gravador;
    QFile arquivo(pasta() + "LOG");
    ASSERT_TRUE(arquivo.open(QIODevice::WriteOnly));
    arquivo.close();
    for (const bool mostra : {false, true}) {
        gravador.limpa();
        try {
            GravaLogErro("Cidade", "", "Salvar", "erro original", mostra);
            ADD_FAILURE() << "sem exceção";
        } catch (const EInOutError& e) {
            EXPECT_TRUE(e.Message().contains(pasta() + "LOG")) << e.Message().toStdString();
        }
        EXPECT_EQ(gravador.textos(), mostra ? QStringList{"erro original"} : QStringList{});
    }
    EXPECT_FALSE(QFile::exists(CaminhoLogErro()));
    EXPECT_FALSE(QFileInfo(pasta() + "LOG").isDir());
}

TEST(LiberaMemoria, ProcessaEventosPendentes) {
    bool rodou = false;
    // Queued, so it runs only when something processes the event loop.
    QMetaObject::invokeMethod(QCoreApplication::instance(), [&] { rodou = true; }, Qt::QueuedConnection);
    LiberaMemoria();
    EXPECT_TRUE(rodou);
}
