#include "plataforma/arquivoini.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

namespace {

QByteArray conteudo(const QString& caminho) {
    QFile f(caminho);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void escreve(const QString& caminho, const QByteArray& bytes) {
    QFile f(caminho);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Every byte of a literal, NUL bytes included.
template <size_t N>
QByteArray comNul(const char (&s)[N]) {
    return QByteArray(s, N - 1);
}

class Ini : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString caminho() const { return dir.filePath(QStringLiteral("arquivo.ini")); }
};

}  // namespace

TEST_F(Ini, ArquivoAusenteOuIlegivelDaPadroes) {
    TIniFile ausente(caminho());
    EXPECT_EQ(ausente.ReadString("bd", "host", "127.0.0.1"), "127.0.0.1");
    EXPECT_EQ(ausente.ReadInteger("dadosbanco", "porta", 5432), 5432);
    EXPECT_TRUE(ausente.ReadBool("condicao", "x", true));
    EXPECT_FALSE(ausente.SectionExists("bd"));
    EXPECT_FALSE(ausente.ValueExists("bd", "host"));
    EXPECT_FALSE(QFile::exists(caminho()));  // reading never creates the file

    // A folder in place of the file cannot be read either.
    QDir(dir.path()).mkdir("pasta.ini");
    TIniFile pasta(dir.filePath("pasta.ini"));
    EXPECT_EQ(pasta.ReadString("bd", "nome", "pavik"), "pavik");
}

TEST_F(Ini, LeituraComoAApiDoWindows) {
    escreve(caminho(),
            "\xEF\xBB\xBF; configuração\r\n"
            "solta=fora de seção\r\n"
            "[BD]\r\n"
            "  Host =  10.0.0.5  \r\n"
            "nome=Café\r\n"
            "aspas=\"  com blancos \"\r\n"
            "vazio=\r\n"
            "igual=a=b\r\n"
            "# comentario=1\r\n"
            "[dadosbanco]\r\n"
            "porta=5433\r\n"
            "portaruim=54x\r\n"
            "hexa=$1F\r\n"
            "negativo=-7\r\n"
            "grande=99999999999\r\n"
            "[condicao]\r\n"
            "naotentaratualizar=1\r\n"
            "falso=0\r\n"
            "texto=sim\r\n"
            "[bd]\r\n"
            "host=segunda seção repetida\r\n");
    TIniFile ini(caminho());
    struct Caso {
        const char* secao;
        const char* chave;
        QString esperado;
    } casos[] = {
        {"bd", "host", "10.0.0.5"},
        {"Bd", "HOST", "10.0.0.5"},
        {"bd", "nome", "Café"},
        {"bd", "aspas", "  com blancos "},
        {"bd", "vazio", ""},
        {"bd", "igual", "a=b"},
        {"bd", "# comentario", "<padrão>"},
        {"bd", "solta", "<padrão>"},
        {"dadosbanco", "host", "<padrão>"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(ini.ReadString(c.secao, c.chave, "<padrão>"), c.esperado) << c.secao << "/" << c.chave;

    EXPECT_EQ(ini.ReadInteger("dadosbanco", "porta", 5432), 5433);
    EXPECT_EQ(ini.ReadInteger("dadosbanco", "portaruim", 5432), 5432);
    EXPECT_EQ(ini.ReadInteger("dadosbanco", "hexa", 0), 31);
    EXPECT_EQ(ini.ReadInteger("dadosbanco", "negativo", 0), -7);
    EXPECT_EQ(ini.ReadInteger("dadosbanco", "grande", 1), 1);
    EXPECT_EQ(ini.ReadInteger("bd", "vazio", -1), -1);
    EXPECT_TRUE(ini.ReadBool("condicao", "naotentaratualizar", false));
    EXPECT_FALSE(ini.ReadBool("condicao", "falso", true));
    EXPECT_TRUE(ini.ReadBool("condicao", "texto", true));
    EXPECT_FALSE(ini.ReadBool("condicao", "texto", false));

    EXPECT_TRUE(ini.SectionExists("DADOSBANCO"));
    EXPECT_TRUE(ini.ValueExists("bd", "vazio"));
    EXPECT_FALSE(ini.ValueExists("bd", "porta"));
    EXPECT_EQ(ini.ReadSections(), (QStringList{"BD", "dadosbanco", "condicao"}));
    EXPECT_EQ(ini.ReadSection("bd"), (QStringList{"Host", "nome", "aspas", "vazio", "igual"}));
}

TEST_F(Ini, EscritaPreservaOResto) {
    escreve(caminho(),
            "; cabeçalho\r\n"
            "[bd]\r\n"
            "Host=1.1.1.1\r\n"
            "; nota da seção\r\n"
            "\r\n"
            "[outra]\r\n"
            "x=1\r\n");
    TIniFile ini(caminho());
    ini.WriteString("BD", "host", "2.2.2.2");         // existing key keeps its spelling
    ini.WriteString("bd", "nome", "pavik");           // new key at the end of its section
    ini.WriteInteger("PDVOFFLINE", "VERSAOBANCO", 7);  // new section at the end
    ini.WriteBool("outra", "y", true);
    EXPECT_EQ(conteudo(caminho()),
              "; cabeçalho\r\n"
              "[bd]\r\n"
              "Host=2.2.2.2\r\n"
              "; nota da seção\r\n"
              "nome=pavik\r\n"
              "\r\n"
              "[outra]\r\n"
              "x=1\r\n"
              "y=1\r\n"
              "\r\n"
              "[PDVOFFLINE]\r\n"
              "VERSAOBANCO=7\r\n");
    EXPECT_EQ(TIniFile(caminho()).ReadInteger("pdvoffline", "versaobanco", -1), 7);

    ini.DeleteKey("BD", "HOST");
    ini.DeleteKey("bd", "naoexiste");
    ini.EraseSection("outra");
    EXPECT_EQ(conteudo(caminho()),
              "; cabeçalho\r\n"
              "[bd]\r\n"
              "; nota da seção\r\n"
              "nome=pavik\r\n"
              "\r\n"
              "[PDVOFFLINE]\r\n"
              "VERSAOBANCO=7\r\n");
}

TEST_F(Ini, EscritaCriaArquivoEFalhaComExcecao) {
    TIniFile novo(caminho());
    novo.WriteString("condicao", "naotentaratualizar", "0");
    EXPECT_EQ(conteudo(caminho()), "[condicao]\nnaotentaratualizar=0\n");

    TIniFile semPasta(dir.filePath("naoexiste/arquivo.ini"));
    EXPECT_THROW(semPasta.WriteString("a", "b", "c"), EIniFileException);
}

// A file a Windows program wrote in its code page (Windows-1252) reads as
// the same text as its UTF-8 twin; bytes that are valid UTF-8 are UTF-8. A
// Windows-1252 file stays in it when written, until a value it cannot hold
// turns the whole file into UTF-8.
TEST_F(Ini, ArquivoDoWindowsEmWindows1252) {
    const struct {
        const char* nome;
        QByteArray bytes;
        QString usuario;
    } casos[] = {
        {"utf-8", "[bd]\r\nusuario=jo\xC3\xA3o\r\n", QStringLiteral("joão")},
        {"windows-1252", "[bd]\r\nusuario=jo\xE3o\r\n", QStringLiteral("joão")},
        {"windows-1252 0x80-0x9f", "[bd]\r\nusuario=\x80 \x93x\x94 \x9C\r\n", QStringLiteral("€ “x” œ")},
        // Latin-1 letters that happen to make valid UTF-8 are read as UTF-8.
        {"utf-8 valid", "[bd]\r\nusuario=\xC3\x89\r\n", QStringLiteral("É")},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        escreve(caminho(), c.bytes);
        EXPECT_EQ(TIniFile(caminho()).ReadString("bd", "usuario", QString()), c.usuario);
    }

    escreve(caminho(), "; configura\xE7\xE3o\r\n[bd]\r\nusuario=jo\xE3o\r\n");
    TIniFile ini(caminho());
    ini.WriteString("bd", "senha", QStringLiteral("maçã"));
    EXPECT_EQ(conteudo(caminho()), "; configura\xE7\xE3o\r\n[bd]\r\nusuario=jo\xE3o\r\nsenha=ma\xE7\xE3\r\n");
    ini.WriteString("bd", "senha", QStringLiteral("s\u0101"));
    EXPECT_EQ(conteudo(caminho()),
              "; configura\xC3\xA7\xC3\xA3o\r\n[bd]\r\nusuario=jo\xC3\xA3o\r\nsenha=s\xC4\x81\r\n");
    EXPECT_EQ(ini.ReadString("bd", "usuario", QString()), QStringLiteral("joão"));
}

namespace {

// The text in UTF-16 with its byte-order mark, as a Windows editor saves
// "Unicode" (little-endian) and "Unicode big endian".
QByteArray emUtf16(QStringConverter::Encoding codificacao, const QString& texto) {
    QByteArray bytes = codificacao == QStringConverter::Utf16LE ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
    return bytes + QStringEncoder(codificacao)(texto);
}

}  // namespace

// A file a Windows editor saved as "Unicode" (UTF-16 with its byte-order
// mark, either byte order) reads like its UTF-8 twin, and a write keeps it
// in the same UTF-16 with its mark, whatever the value written holds.
TEST_F(Ini, ArquivoDoWindowsEmUtf16) {
    const QString texto = QStringLiteral("; configuração\r\n[bd]\r\nhost=10.0.0.9\r\nusuario=joão\r\n");
    const struct {
        const char* nome;
        QStringConverter::Encoding codificacao;
    } casos[] = {{"utf-16 LE", QStringConverter::Utf16LE}, {"utf-16 BE", QStringConverter::Utf16BE}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        escreve(caminho(), emUtf16(c.codificacao, texto));
        TIniFile ini(caminho());
        EXPECT_EQ(ini.ProblemaLeitura(), "");
        EXPECT_EQ(ini.ReadString("bd", "host", "127.0.0.1"), "10.0.0.9");
        EXPECT_EQ(ini.ReadString("bd", "usuario", QString()), QStringLiteral("joão"));
        EXPECT_EQ(ini.ReadSection("bd"), (QStringList{"host", "usuario"}));

        ini.WriteString("bd", "senha", QStringLiteral("pão \u0101 \U0001F600"));
        EXPECT_EQ(conteudo(caminho()),
                  emUtf16(c.codificacao, texto + QStringLiteral("senha=pão \u0101 \U0001F600\r\n")));
        EXPECT_EQ(ini.ReadString("bd", "senha", QString()), QStringLiteral("pão \u0101 \U0001F600"));
    }
}

// A file that is not text (a binary file, one with NUL bytes, UTF-16 without
// its byte-order mark or that does not decode) reads as its defaults like a missing one, but says why it cannot be read
// and where it is, and a write leaves it as it was. Text with tabs, CR LF,
// a form feed, the end-of-file mark 26, a UTF-8 BOM or Windows-1252 letters
// is read.
TEST_F(Ini, ArquivoQueNaoETextoDizPorQueENaoEGravado) {
    const QString naoTexto =
        QStringLiteral("O arquivo de configuração %1 não pode ser lido: o arquivo não é de texto.").arg(caminho());
    const struct {
        const char* nome;
        QByteArray bytes;
        QString problema;
        QString host;
    } casos[] = {
        {"NUL", comNul("[bd]\nhost=10.0.0.9\n\0\0\x01"), naoTexto, "127.0.0.1"},
        {"binario", comNul("\x89PNG\r\n\x1A\n\0\0\0\rIHDR"), naoTexto, "127.0.0.1"},
        {"utf-16 sem marca", comNul("[\0b\0d\0]\0\r\0\n\0"), naoTexto, "127.0.0.1"},
        {"utf-16 com byte a mais", comNul("\xFF\xFE[\0b\0d\0]\0\r\0\n\0h"), naoTexto, "127.0.0.1"},
        {"utf-16 com NUL", comNul("\xFE\xFF\0[\0b\0d\0]\0\n\0\0"), naoTexto, "127.0.0.1"},
        {"ESC", "[bd]\nhost=10.0.0.9\x1B[0m\n", naoTexto, "127.0.0.1"},
        {"texto", "[bd]\r\n\thost = 10.0.0.9\f\r\n\x1A", "", "10.0.0.9"},
        {"utf-8 BOM", "\xEF\xBB\xBF[bd]\nhost=10.0.0.9\n", "", "10.0.0.9"},
        {"windows-1252", "; configura\xE7\xE3o\n[bd]\nhost=10.0.0.9\n", "", "10.0.0.9"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nome);
        escreve(caminho(), c.bytes);
        TIniFile ini(caminho());
        EXPECT_EQ(ini.ProblemaLeitura(), c.problema);
        EXPECT_EQ(ini.ReadString("bd", "host", "127.0.0.1"), c.host);
        if (c.problema.isEmpty()) continue;
        EXPECT_THROW(ini.WriteString("condicao", "naotentaratualizar", "1"), EIniFileException);
        EXPECT_EQ(conteudo(caminho()), c.bytes);
    }
    QFile::remove(caminho());
    EXPECT_EQ(TIniFile(caminho()).ProblemaLeitura(), "");

    // A folder in its place cannot be opened.
    QDir(dir.path()).mkdir("pasta.ini");
    const QString pasta = TIniFile(dir.filePath("pasta.ini")).ProblemaLeitura();
    EXPECT_TRUE(pasta.startsWith(QStringLiteral("O arquivo de configuração %1 não pode ser lido: não foi possível "
                                                "abri-lo (")
                                     .arg(dir.filePath("pasta.ini"))))
        << pasta.toStdString();
}
