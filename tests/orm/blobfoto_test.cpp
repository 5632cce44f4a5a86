// The blob value (bytes with their Base64 text, files, compression, picture
// kinds) and photo columns turned into JPEG text, read from real PostgreSQL
// fields.
#include "apoio/bancoteste.h"
#include "orm/clBlob.h"
#include "orm/clFoto.h"
#include "orm/clRTTIHelper.h"
#include "plataforma/conexao.h"
#include "plataforma/consulta.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Lets gtest print QString values as quoted text in failure messages.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Encodes a solid w×h image in the named format into memory. The expectation fails if Qt cannot
// write that format.
QByteArray imagem(int w, int h, const char* formato) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    EXPECT_TRUE(img.save(&b, formato)) << formato;
    return bytes;
}

// Checks that the decoded Base64 is detected as JPEG and returns its size from the header.
QSize tamanhoJpeg(const QString& base64) {
    const QByteArray jpeg = QByteArray::fromBase64(base64.toLatin1());
    QBuffer b;
    b.setData(jpeg);
    b.open(QIODevice::ReadOnly);
    QImageReader r(&b);
    EXPECT_EQ(r.format(), "jpeg");
    return r.size();
}

// Zero-filled buffer of the given length with the listed bytes at the start. The length matters,
// since kind detection also depends on it (43 versus 44 bytes for the PNG start).
QByteArray comCabecalho(std::initializer_list<unsigned char> inicio, qsizetype tamanho) {
    QByteArray b(tamanho, '\0');
    qsizetype i = 0;
    for (unsigned char c : inicio) b[i++] = static_cast<char>(c);
    return b;
}

}  // namespace

TEST(Blob, BytesETexto) {
    TBlob b;
    EXPECT_EQ(b.ToString(), "");
    EXPECT_EQ(b.ToSize(), 0);
    // 57 bytes make 76 Base64 characters. The size 78 shows a CRLF follows a full line even at the
    // end.
    b.SetBytes(QByteArray(57, 'x'));
    EXPECT_EQ(b.ToBytesString().size(), 78);
    EXPECT_TRUE(b.ToString().endsWith("\r\n"));
    // 58 bytes: the 58th byte goes to a new line after CRLF, padded to four characters.
    b.SetBytes(QByteArray(58, 'x'));
    EXPECT_TRUE(b.ToBytesString().endsWith("\r\neA=="));

    // Base64 text with a line break is accepted. The decoded bytes are stored, ToString returns
    // the text as given, and ToBytesString re-encodes the 3 bytes as one unbroken group.
    const QString comQuebra = "YW\r\nJj";
    EXPECT_TRUE(b.ToStringBytes(comQuebra));
    EXPECT_EQ(b.ToBytes(), "abc");
    EXPECT_EQ(b.ToString(), comQuebra);  // kept as given
    EXPECT_EQ(b.ToBytesString(), "YWJj");
    // Invalid Base64 is refused and changes nothing.
    EXPECT_THROW(b.ToStringBytes("YW*j"), EConvertError);
    EXPECT_EQ(b.ToBytes(), "abc");
    EXPECT_EQ(b.ToString(), comQuebra);

    // A non-null image is cleared to null by empty blob bytes.
    QImage img(5, 5, QImage::Format_RGB32);
    b.SetBytes(QByteArray());
    b.ToPicture(img, false);
    EXPECT_TRUE(img.isNull());
}

TEST(Blob, ArquivosECompressao) {
    QTemporaryDir pasta;
    const QString origem = pasta.filePath("foto.png");
    const QByteArray png = imagem(30, 20, "PNG");
    QFile f(origem);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(png);
    f.close();

    TBlob b;
    // With compression on, the stored bytes are the zlib-compressed file, and SaveToFile writes
    // those stored bytes unchanged.
    b.LoadFromFile(origem, true);
    EXPECT_EQ(static_cast<unsigned char>(b.ToBytes()[0]), 0x78);  // a zlib stream
    const QString salvo = pasta.filePath("salvo.bin");
    b.SaveToFile(salvo);
    QFile s(salvo);
    ASSERT_TRUE(s.open(QIODevice::ReadOnly));
    EXPECT_EQ(s.readAll(), b.ToBytes());
    QImage img;
    // Decompressing first recovers the original 30×20 PNG.
    b.ToPicture(img, true);
    EXPECT_EQ(img.size(), QSize(30, 20));
    // Without decompression the zlib bytes are no picture.
    EXPECT_THROW(b.ToPicture(img, false), EInvalidGraphic);
    EXPECT_EQ(img.size(), QSize(30, 20));  // kept

    TBlob semCompressao;
    semCompressao.LoadFromFile(origem, false);
    EXPECT_EQ(semCompressao.ToBytes(), png);
    // Bytes that are no zlib stream: the decompression error, the picture kept.
    EXPECT_ANY_THROW(semCompressao.ToPicture(img, true));
    EXPECT_EQ(img.size(), QSize(30, 20));
    // A missing file raises EInOutError and leaves the earlier bytes in place.
    EXPECT_THROW(semCompressao.LoadFromFile(pasta.filePath("nao_existe"), false), EInOutError);
    EXPECT_EQ(semCompressao.ToBytes(), png);

    TBlob bmp;
    bmp.SetBytes(imagem(4, 3, "BMP"));
    // ToBitmap decodes BMP bytes, but PNG bytes are refused with EInvalidGraphic.
    bmp.ToBitmap(img, false);
    EXPECT_EQ(img.size(), QSize(4, 3));
    EXPECT_THROW(semCompressao.ToBitmap(img, false), EInvalidGraphic);
}

TEST(Blob, ClassesDeImagem) {
    // Each leading byte run maps to the kind paired with it. A PNG start in only 43 bytes is not
    // detected, while the same start in 44 bytes is.
    struct { QByteArray bytes; TClasseGrafico classe; } casos[] = {
        {comCabecalho({0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}, 43), TClasseGrafico::Nenhuma},
        {comCabecalho({0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}, 44), TClasseGrafico::Png},
        {comCabecalho({'I', 'I', 0x2A, 0x00}, 44), TClasseGrafico::Tiff},
        {comCabecalho({'I', 'I', 0xFF, 0xD8, 'G'}, 44), TClasseGrafico::Nenhuma},  // no further test
        {comCabecalho({'M', 'M', 0x00, 0x2A}, 44), TClasseGrafico::Tiff},
        {comCabecalho({'B', 'M'}, 44), TClasseGrafico::Bitmap},
        {comCabecalho({0xFF, 0xD8}, 44), TClasseGrafico::Jpeg},
        {comCabecalho({0xD7, 0xCD, 0xC6, 0x9A}, 44), TClasseGrafico::Metafile},
        {comCabecalho({'G', 'I', 'F', '8'}, 44), TClasseGrafico::Gif},
        {comCabecalho({0x00, 0x00, 0x01, 0x00}, 44), TClasseGrafico::Icone},
        {comCabecalho({0x01, 0x02}, 44), TClasseGrafico::Nenhuma},
    };
    for (const auto& c : casos) EXPECT_EQ(TBlob::ClasseGrafico(c.bytes), c.classe) << c.bytes.left(4).toHex().toStdString();
    // A 60-byte buffer is detected as Metafile through a marker at offset 40, not only through its
    // first bytes.
    QByteArray emf = comCabecalho({0x01, 0x00, 0x00, 0x00}, 60);
    emf.replace(40, 4, " EMF");
    EXPECT_EQ(TBlob::ClasseGrafico(emf), TClasseGrafico::Metafile);

    // Each kind decoded by its own decoder.
    for (const char* formato : {"PNG", "BMP", "JPEG", "TIFF", "ICO"}) {
        TBlob b;
        b.SetBytes(imagem(48, 32, formato));
        QImage img;
        b.ToPicture(img, false);
        EXPECT_EQ(img.size(), QSize(48, 32)) << formato;
    }
    TBlob invalido;
    // Bytes of no detected kind are refused with the message "Invalid image".
    invalido.SetBytes(comCabecalho({'I', 'I', 0x00}, 100));
    QImage img;
    try {
        invalido.ToPicture(img, false);
        ADD_FAILURE();
    } catch (const EInvalidGraphic& e) {
        EXPECT_EQ(e.Message(), "Invalid image");
    }
    // A detected kind whose content is broken is refused the same way.
    invalido.SetBytes(comCabecalho({0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}, 100));
    EXPECT_THROW(invalido.ToPicture(img, false), EInvalidGraphic);
}

TEST(Foto, Redimensiona) {
    // Images are fitted inside 420×420 keeping the aspect ratio, truncating, and never enlarged.
    // For example, 999×420/1000 = 419.58 gives 419, and 300×200 stays as it is. A side that would
    // truncate to 0 (1×420/5000) is kept at 1.
    struct { int w, h, novaW, novaH; } casos[] = {
        {840, 420, 420, 210}, {420, 840, 210, 420}, {1000, 999, 420, 419}, {500, 500, 420, 420},
        {300, 200, 300, 200}, {420, 420, 420, 420}, {5000, 1, 420, 1}, {1, 5000, 1, 420}, {421, 2, 420, 1},
    };
    for (const auto& c : casos) {
        QImage img(c.w, c.h, QImage::Format_RGB32);
        img.fill(Qt::red);
        RedimensionaImagem(img, 420, 420);
        EXPECT_EQ(img.size(), QSize(c.novaW, c.novaH)) << c.w << "x" << c.h;
    }
}

class FotoCampo : public ::testing::Test {
protected:
    // One database and one connection serve the whole suite. The connection is deleted before the
    // database it uses.
    static void SetUpTestSuite() {
        banco_ = new BancoTestePg(QStringLiteral("orm_foto"), QString());
        conexao_ = new TConexao();
        Conecta(*conexao_, *banco_);
    }
    static void TearDownTestSuite() {
        delete conexao_;
        delete banco_;
    }
    // A one-row result whose column "foto" holds the bytes (NULL for a null
    // array).
    std::unique_ptr<TConsulta> campo(const QByteArray& bytes, bool nulo = false) {
        auto q = std::make_unique<TConsulta>(conexao_);
        // Casting the bound parameter to bytea makes a real bytea column. The NULL case uses a
        // literal, so no parameter is bound.
        q->SetSQL(nulo ? QStringLiteral("select null::bytea as foto") : QStringLiteral("select cast(:foto as bytea) as foto"));
        if (!nulo) q->ParamByName("foto").SetAsBytes(bytes);
        q->Open();
        return q;
    }
    static BancoTestePg* banco_;
    static TConexao* conexao_;
};
BancoTestePg* FotoCampo::banco_ = nullptr;
TConexao* FotoCampo::conexao_ = nullptr;

TEST_F(FotoCampo, JpegDeNoMaximo420) {
    // The photo text is JPEG at most 420 on its longer side: 999×1000 becomes 419×420.
    struct { QByteArray bytes; QSize tamanho; } casos[] = {
        {imagem(840, 420, "PNG"), QSize(420, 210)},
        {imagem(300, 200, "BMP"), QSize(300, 200)},
        {imagem(999, 1000, "JPEG"), QSize(419, 420)},
        {imagem(2000, 3, "PNG"), QSize(420, 1)},  // very thin: never empty
    };
    for (const auto& c : casos) {
        auto q = campo(c.bytes);
        const QString b64 = FotoParaBase64(q->FieldByName("foto"));
        ASSERT_FALSE(b64.isEmpty());
        EXPECT_FALSE(b64.contains('\n'));
        EXPECT_EQ(tamanhoJpeg(b64), c.tamanho);
    }
    // Empty bytes, plain text and a PNG cut to 40 bytes all give an empty text rather than an
    // exception.
    for (const QByteArray& ruim : {QByteArray(), QByteArray("não é imagem"), imagem(10, 10, "PNG").left(40)}) {
        auto q = campo(ruim);
        EXPECT_EQ(FotoParaBase64(q->FieldByName("foto")), "");
    }
    auto nulo = campo(QByteArray(), true);
    EXPECT_EQ(FotoParaBase64(nulo->FieldByName("foto")), "");
}

namespace {
// Foto starts as "antes" so the tests can see it being overwritten. Foto is mapped with FotoBytea,
// while Anexo is a plain blob property.
class TComFoto : public TclEntidade {
public:
    QString Foto = "antes";
    TBlob Anexo;
    static const TInfoClasse& Info() {
        static const TInfoClasse info = TDescreve<TComFoto>("TComFoto")
            .Prop("Foto", &TComFoto::Foto, Campo("foto", "foto"), FotoBytea())
            .Prop("Anexo", &TComFoto::Anexo, Campo("anexo", "anexo"));
        return info;
    }
    const TInfoClasse& ClasseInfo() const override { return Info(); }
};
}  // namespace

// The reader gives a photo column as JPEG text, or an empty text for a
// NULL or broken picture, and never raises; a blob column fills a TBlob.
TEST_F(FotoCampo, LeituraDaPropriedade) {
    const TInfoClasse& c = TComFoto::Info();
    TComFoto e;
    auto q = campo(imagem(100, 50, "PNG"));
    SetValorPropriedade(*c.Propriedade("Foto"), true, q->FieldByName("foto"), &e);
    EXPECT_EQ(tamanhoJpeg(e.Foto), QSize(100, 50));
    // A broken picture replaces the earlier JPEG text with an empty text.
    SetValorPropriedade(*c.Propriedade("Foto"), false, campo("lixo")->FieldByName("foto"), &e);
    EXPECT_EQ(e.Foto, "");
    // The value is reset so the NULL case shows the field being cleared, not just left alone.
    e.Foto = "antes";
    SetValorPropriedade(*c.Propriedade("Foto"), true, campo(QByteArray(), true)->FieldByName("foto"), &e);
    EXPECT_EQ(e.Foto, "");

    // A blob property receives the raw bytes; 2 bytes encode to "AQI=" with one pad.
    SetValorPropriedade(*c.Propriedade("Anexo"), true, campo("\x01\x02")->FieldByName("foto"), &e);
    EXPECT_EQ(e.Anexo.ToBytes(), "\x01\x02");
    EXPECT_EQ(e.Anexo.ToString(), "AQI=");
    TBlob b;
    auto xyz = campo("xyz");
    b.SetBlobField(xyz->FieldByName("foto"), false);
    EXPECT_EQ(b.ToBytes(), "xyz");
    // An integer column is not a blob: SetBlobField raises EDatabaseError naming the column and
    // keeps the earlier bytes.
    auto texto = std::make_unique<TConsulta>(conexao_);
    texto->SetSQL("select 12 as n");
    texto->Open();
    try {
        b.SetBlobField(texto->FieldByName("n"), false);
        ADD_FAILURE();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Column [n] must have blob value");
    }
    EXPECT_EQ(b.ToBytes(), "xyz");
}
