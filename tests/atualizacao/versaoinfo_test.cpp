/*
 * Checks how version information is read from files. The tests cover a built executable that
 * carries the block, the main program when the build provides its path, and scratch files whose
 * block comes from MontaBlocoVersao, including cases with no block or a cut one. They also check
 * product-name mapping, parsing of the major version, the comparison against a service answer in
 * FPrograma, and how TListaArquivos filters out non-executables and duplicates.
 */
#include "atualizacao/servicoatualizacao.h"
#include "atualizacao/versaoinfo.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

TEST(VersaoInfo, ExecutavelDaFamiliaCarregaOBlocoGravadoPeloBuild) {
    // The path comes from a build-time macro naming an executable built with a version block.
    TArquivoInfo info(QStringLiteral(PAVIK_ATUALIZADOR_TESTE));
    EXPECT_EQ(info.GetOriginalProductName(), "PavikAtualizacao");
    EXPECT_EQ(info.GetProductName(), "PavikAtualizacao");
    EXPECT_EQ(info.GetFileVersion(), "3.0.0.0");
    EXPECT_EQ(info.GetVersao(), 3);
    EXPECT_EQ(info.GetInternalName(), "PavikAtualizacao");
    EXPECT_EQ(info.GetCompanyName(), "Pavik");
    EXPECT_EQ(info.GetDescription(), "Atualizador de teste");
    EXPECT_EQ(info.GetProductVersion(), "3.0.0.0");
    EXPECT_TRUE(EhArquivoExecutavel(info.GetFilename()));
    // No FPrograma is set here, so there is nothing to compare against.
    EXPECT_FALSE(info.PossuiAtualizacao());  // no service answer

    // The reader's own executable carries no block (the markers are not in
    // the clear in the code).
    EXPECT_TRUE(LeBlocoVersaoArquivo(QCoreApplication::applicationFilePath()).isEmpty());
}

#ifdef PAVIK_PROGRAMA_PRINCIPAL
// The login's update check asks the service about the program's InternalName
// and compares the major FileVersion: both must be in the built program.
TEST(VersaoInfo, ProgramaPrincipalTemNomeEVersao) {
    TArquivoInfo info(QStringLiteral(PAVIK_PROGRAMA_PRINCIPAL));
    EXPECT_EQ(info.GetInternalName(), "PavikCatraca");
    EXPECT_EQ(info.GetProductName(), "PavikCatraca");
    // The family's version 10: an update service answering 10 finds it current.
    EXPECT_EQ(info.GetFileVersion(), "10.0.0.0");
    EXPECT_EQ(info.GetVersao(), 10);
}
#endif

TEST(VersaoInfo, NomesVersoesEArquivosSemBloco) {
    // A space is removed, and "NFCe" and "NFCE" map to the other family name. A lowercase first
    // letter leaves the name unchanged.
    EXPECT_EQ(MapeiaNomeProduto("Pavik Retaguarda"), "PavikRetaguarda");
    EXPECT_EQ(MapeiaNomeProduto("PavikNFCe"), "PavikPDV");
    EXPECT_EQ(MapeiaNomeProduto("PavikNFCE"), "PavikPDV");
    EXPECT_EQ(MapeiaNomeProduto("pavikNFCE"), "pavikNFCE");
    // Only the part before the first dot counts. An empty part, a non-digit, or a value beyond int
    // range all give 0.
    EXPECT_EQ(VersaoPrincipal("10.0.0.0"), 10);
    EXPECT_EQ(VersaoPrincipal("7"), 7);
    EXPECT_EQ(VersaoPrincipal(".1.2"), 0);
    EXPECT_EQ(VersaoPrincipal("x.1"), 0);
    EXPECT_EQ(VersaoPrincipal("99999999999.0"), 0);
    EXPECT_EQ(VersaoPrincipal(""), 0);

    QTemporaryDir dir;
    const QString bloco = dir.filePath("com_bloco");
    const QString truncado = dir.filePath("truncado");
    const QString vazio = dir.filePath("vazio");
    {
        QFile f(bloco);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The block sits after 1000 zero bytes and before 10 bytes of junk, so it is found at an
        // offset and trailing bytes are ignored.
        f.write(QByteArray(1000, '\0') + MontaBlocoVersao({{"ProductName", "PavikNFCE"}, {"FileVersion", "10.2"}}) +
                QByteArray(10, 'x'));
        QFile t(truncado);
        ASSERT_TRUE(t.open(QIODevice::WriteOnly));
        // chopped(3) cuts the end of the block, so the file reads as having none.
        t.write(MontaBlocoVersao({{"ProductName", "PavikAtualizacao"}}).chopped(3));
        QFile v(vazio);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
    }
    TArquivoInfo a(bloco);
    // The mapped name is reported, and the original stays available.
    EXPECT_EQ(a.GetProductName(), "PavikPDV");
    EXPECT_EQ(a.GetOriginalProductName(), "PavikNFCE");
    EXPECT_EQ(a.GetVersao(), 10);
    // FPrograma stands for the service's answer. An update exists only when its Versao exceeds the
    // file's major version: 10 against 10 is false, 11 is true.
    a.FPrograma = std::make_shared<TPrograma>();
    a.FPrograma->Versao = 10;
    EXPECT_FALSE(a.PossuiAtualizacao());
    a.FPrograma->Versao = 11;
    EXPECT_TRUE(a.PossuiAtualizacao());
    EXPECT_TRUE(TArquivoInfo(truncado).GetProductName().isEmpty());
    EXPECT_TRUE(TArquivoInfo(vazio).GetProductName().isEmpty());
    EXPECT_TRUE(TArquivoInfo(dir.filePath("nao_existe")).GetProductName().isEmpty());
    // A directory reads as having no block as well.
    EXPECT_TRUE(TArquivoInfo(dir.path()).GetProductName().isEmpty());

    // Only executables are listed; duplicates by mapped product name when asked.
    QFile::setPermissions(bloco, QFile::permissions(bloco) | QFileDevice::ExeOwner);
    QFile::copy(bloco, dir.filePath("copia.EXE"));
    TListaArquivos lista;
    // With true, a file whose mapped product name is already listed is skipped. Of these four
    // calls only the first is kept: the copy is a duplicate, vazio is not executable, and the
    // blank path is ignored.
    lista.AddArquivo(bloco, true);
    lista.AddArquivo(dir.filePath("copia.EXE"), true);
    lista.AddArquivo(vazio, true);  // not executable
    lista.AddArquivo("  ", true);
    EXPECT_EQ(lista.GetArquivos().size(), 1);
    // With false, the same duplicate is accepted, which makes 2.
    lista.AddArquivo(dir.filePath("copia.EXE"), false);
    EXPECT_EQ(lista.GetArquivos().size(), 2);
}
