#include "servicos/zip.h"

#include "plataforma/padroes.h"

#include "apoio/criazip.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

namespace {
QByteArray le(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file below the folder, relative to it.
QStringList arvore(const QString& pasta) {
    QStringList r;
    QDirIterator it(pasta, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) r << QDir(pasta).relativeFilePath(it.next());
    r.sort();
    return r;
}
}  // namespace

TEST(Zip, NomesDeEntrada) {
    struct {
        const char* nome;
        bool segura;
    } casos[] = {
        {"a.txt", true},       {"sub/b.txt", true},     {"sub/", true},          {"a..b", true},
        {"../x", false},       {"sub/../../x", false},  {"/etc/x", false},       {"\\x", false},
        {"..\\x", false},      {"C:\\x", false},        {"c:x", false},          {"", false},
        {"..", false},         {"sub/..", false},
    };
    for (const auto& c : casos) EXPECT_EQ(EntradaZipSegura(QString::fromUtf8(c.nome)), c.segura) << c.nome;
}

TEST(Zip, ExtraiDentroDaPasta) {
    QTemporaryDir dir;
    const QString zip = dir.filePath("a.zip");
    ASSERT_TRUE(CriaZipTeste(zip, {{"leia.txt", "olá"},
                                   {"sub/", "", 040755},
                                   {"sub/dados.bin", QByteArray("\x00\x01\x02", 3)},
                                   {"programa", "#!/bin/sh\n", 0100755}}));
    const QString destino = dir.filePath("destino/novo");
    const QStringList arquivos = ExtraiZip(zip, destino);
    EXPECT_EQ(arquivos.size(), 3);
    EXPECT_EQ(arvore(destino), (QStringList{"leia.txt", "programa", "sub/dados.bin"}));
    EXPECT_EQ(le(destino + "/leia.txt"), "olá");
    EXPECT_EQ(le(destino + "/sub/dados.bin"), QByteArray("\x00\x01\x02", 3));
    EXPECT_TRUE(QFile::permissions(destino + "/programa") & QFileDevice::ExeOwner);
    EXPECT_FALSE(QFile::permissions(destino + "/leia.txt") & QFileDevice::ExeOwner);

    // Unpacking again overwrites.
    ASSERT_TRUE(CriaZipTeste(zip, {{"leia.txt", "novo"}}));
    ExtraiZip(zip, destino);
    EXPECT_EQ(le(destino + "/leia.txt"), "novo");
}

TEST(Zip, RecusaEntradasQueSaemDaPastaSemGravarNada) {
    QTemporaryDir dir;
    const QString destino = dir.filePath("destino");
    const QList<QByteArray> hostis{"../x", "/etc/x", "sub/../../x", "..\\x"};
    for (const QByteArray& hostil : hostis) {
        const QString zip = dir.filePath("hostil.zip");
        ASSERT_TRUE(CriaZipTeste(zip, {{"bom.txt", "1"}, {hostil, "mau"}}));
        EXPECT_THROW(ExtraiZip(zip, destino), EZipError) << hostil.constData();
        EXPECT_TRUE(arvore(destino).isEmpty()) << hostil.constData();
        EXPECT_FALSE(QFile::exists(dir.filePath("x")));
    }
}

// A link inside the target folder that leads outside it is not followed:
// to a folder elsewhere, and to a sibling folder whose name starts with the
// target's (target "destino", link to "destino2"). The entry is refused and
// nothing lands where the link leads.
TEST(Zip, NaoSegueLinkDentroDaPasta) {
    for (const char* alvo : {"fora", "destino2"}) {
        SCOPED_TRACE(alvo);
        QTemporaryDir dir;
        const QString destino = dir.filePath("destino");
        const QString fora = dir.filePath(QString::fromLatin1(alvo));
        QDir().mkpath(destino);
        QDir().mkpath(fora);
        ASSERT_TRUE(QFile::link(fora, destino + "/atalho"));
        const QString zip = dir.filePath("a.zip");
        ASSERT_TRUE(CriaZipTeste(zip, {{"atalho/x.txt", "mau"}}));
        EXPECT_THROW(ExtraiZip(zip, destino), EZipError);
        EXPECT_TRUE(arvore(fora).isEmpty());
    }
}

TEST(Zip, ArquivoInvalido) {
    QTemporaryDir dir;
    EXPECT_THROW(ExtraiZip(dir.filePath("naoexiste.zip"), dir.path()), EZipError);
    QFile f(dir.filePath("lixo.zip"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("isto não é um zip");
    f.close();
    EXPECT_THROW(ExtraiZip(f.fileName(), dir.path()), EZipError);
}

// Headers that lie: the entries declare sizes far below the data they hold,
// so the check on the declared sizes lets the archive through; the count of
// the bytes actually written stops the unpacking at the limit, and the file
// being written then is not left behind (an entry written whole before it is
// kept).
TEST(Zip, CabecalhoQueMenteParaNoLimiteDoQueFoiEscrito) {
    QTemporaryDir dir;
    constexpr qint64 limite = 100000;
    // Twice the limit, in several reads of the unpacker, declared as 100 bytes.
    const EntradaTeste mentirosa{"grande.bin", QByteArray(2 * limite, 'x'), 0100644, 100};
    const struct {
        const char* nome;
        QList<EntradaTeste> entradas;
        QStringList ficam;
    } casos[] = {
        {"so a mentirosa", {mentirosa}, {}},
        {"depois de uma honesta", {{"antes.txt", "antes"}, mentirosa}, {"antes.txt"}},
        {"entre pastas", {{"a/antes.txt", "antes"}, {"b/grande.bin", mentirosa.conteudo, 0100644, 10}}, {"a/antes.txt"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        const QString zip = dir.filePath(QStringLiteral("%1.zip").arg(c.nome));
        ASSERT_TRUE(CriaZipTeste(zip, c.entradas));
        const QString destino = dir.filePath(QStringLiteral("destino %1").arg(c.nome));
        try {
            ExtraiZip(zip, destino, limite);
            ADD_FAILURE() << "unpacked";
        } catch (const EZipError& e) {
            EXPECT_TRUE(e.Message().contains("passa do limite de 100000 bytes descompactados")) << e.Message().toStdString();
        }
        EXPECT_EQ(arvore(destino).join("|").toStdString(), c.ficam.join("|").toStdString());
    }
}

// Unpacking stops at a total size: entries whose sizes add up to more than
// the limit are refused before anything is written; the limit comes from
// [arquivos] limitedescompactacaomb (1 GB by default).
TEST(Zip, LimiteDoTotalDescompactado) {
    QTemporaryDir dir;
    const QString zip = dir.filePath("a.zip");
    // Compresses to almost nothing: the size that counts is the unpacked one.
    ASSERT_TRUE(CriaZipTeste(zip, {{"a.bin", QByteArray(600, 'a')}, {"b.bin", QByteArray(600, 'b')}}));
    struct Caso {
        qint64 limite;
        bool aceita;
    } casos[] = {{1199, false}, {600, false}, {1200, true}};
    for (const Caso& c : casos) {
        const QString destino = dir.filePath(QStringLiteral("destino%1").arg(c.limite));
        if (c.aceita) {
            EXPECT_EQ(ExtraiZip(zip, destino, c.limite).size(), 2);
        } else {
            EXPECT_THROW(ExtraiZip(zip, destino, c.limite), EZipError) << c.limite;
            EXPECT_TRUE(arvore(destino).isEmpty()) << c.limite;
        }
    }

    QTemporaryDir programa;
    DefinePastaPrograma(programa.path());
    EXPECT_EQ(LimiteDescompactacao(), 1024LL * 1024 * 1024);
    for (const auto& [valor, mb] : {std::pair{"3", 3LL}, {"abc", 1024LL}, {"0", 1024LL}, {"-1", 1024LL}}) {
        QFile f(programa.filePath("arquivo.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray("[arquivos]\nlimitedescompactacaomb=") + valor + "\n");
        f.close();
        EXPECT_EQ(LimiteDescompactacao(), mb * 1024 * 1024) << valor;
    }
    DefinePastaPrograma(QString());
}
