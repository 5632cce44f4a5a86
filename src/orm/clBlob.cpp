/*
 * Carries out TBlob's conversions. Bytes come in from a blob field, a file or Base64 text, and go
 * out as a file, Base64 text or a decoded picture. SetBytes sets the bytes and their text
 * together. Picture decoding first names the kind from its signature, then decodes with that
 * kind's Qt format forced.
 */
#include "orm/clBlob.h"

#include "compactacao/zlibnucleo.h"
#include "plataforma/consulta.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSaveFile>

namespace {

// Running past the end of b counts as a mismatch, so short content is never read out of bounds.
bool comeca(const QByteArray& b, qsizetype pos, std::initializer_list<unsigned char> bytes) {
    qsizetype i = pos;
    for (unsigned char c : bytes) {
        if (i >= b.size() || static_cast<unsigned char>(b[i]) != c) return false;
        ++i;
    }
    return true;
}

// Kinds without a format name return nullptr, which ToPicture reports as an invalid image.
const char* formatoDe(TClasseGrafico c) {
    switch (c) {
        case TClasseGrafico::Tiff: return "TIFF";
        case TClasseGrafico::Bitmap: return "BMP";
        case TClasseGrafico::Jpeg: return "JPEG";
        case TClasseGrafico::Png: return "PNG";
        case TClasseGrafico::Gif: return "GIF";
        case TClasseGrafico::Icone: return "ICO";
        case TClasseGrafico::Metafile:  // no decoder on this platform
        case TClasseGrafico::Nenhuma: break;
    }
    return nullptr;
}

QImage carrega(const QByteArray& bytes, const char* formato) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader leitor(&buffer, formato);
    // With detection off, content that does not suit the named format gives a null image instead
    // of being read as another kind.
    leitor.setDecideFormatFromContent(false);
    return leitor.read();
}

}  // namespace

void TBlob::SetBlobField(const TCampo& Value, bool ACompression) {
    if (Value.DataType() != TTipoCampo::ftBlob && Value.DataType() != TTipoCampo::ftMemo)
        throw EDatabaseError(QStringLiteral("Column [%1] must have blob value").arg(Value.FieldName()));
    // Set before LeBlob, which reads through it; only the field's address is kept.
    FBlobField = &Value;
    LeBlob(ACompression);
}

void TBlob::LeBlob(bool ACompression) {
    if (!FBlobField) return;
    const QByteArray conteudo = FBlobField->AsBytes();
    SetBytes(ACompression ? Compacta(conteudo) : conteudo);
}

void TBlob::SetBytes(const QByteArray& Value) {
    // After this call, ToString is the Base64 of exactly these bytes.
    FBase64Bytes = Value;
    FBase64String = ToBytesString();
}

void TBlob::LoadFromFile(const QString& AFileName, bool ACompression) {
    QFile f(AFileName);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2").arg(AFileName, f.errorString()));
    const QByteArray conteudo = f.readAll();
    SetBytes(ACompression ? Compacta(conteudo) : conteudo);
}

void TBlob::SaveToFile(const QString& FileName) const {
    // QSaveFile replaces the target only on commit, so a failed or short write leaves any existing
    // file as it was.
    QSaveFile f(FileName);
    if (!f.open(QIODevice::WriteOnly) || f.write(FBase64Bytes) != FBase64Bytes.size() || !f.commit())
        throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(FileName, f.errorString()));
}

QByteArray TBlob::Conteudo(bool ACompression) const {
    return ACompression ? Descompacta(FBase64Bytes) : FBase64Bytes;
}

void TBlob::ToPicture(QImage& APicture, bool ACompression) const {
    if (FBase64Bytes.isEmpty()) {
        APicture = QImage();
        return;
    }
    const QByteArray conteudo = Conteudo(ACompression);
    const TClasseGrafico classe = ClasseGrafico(conteudo);
    if (classe == TClasseGrafico::Nenhuma) throw EInvalidGraphic(QStringLiteral("Invalid image"));
    const char* formato = formatoDe(classe);
    // A Metafile has no format name, so it becomes a null image and raises the same error.
    QImage imagem = formato ? carrega(conteudo, formato) : QImage();
    if (imagem.isNull()) throw EInvalidGraphic(QStringLiteral("Invalid image"));
    APicture = imagem;
}

void TBlob::ToBitmap(QImage& ABitmap, bool ACompression) const {
    if (FBase64Bytes.isEmpty()) {
        ABitmap = QImage();
        return;
    }
    // No classification: any content that is not BMP fails here.
    QImage imagem = carrega(Conteudo(ACompression), "BMP");
    if (imagem.isNull()) throw EInvalidGraphic(QStringLiteral("Bitmap image is not valid"));
    ABitmap = imagem;
}

QString TBlob::ToBytesString() const { return QString::fromLatin1(CodificaBase64Linhas(FBase64Bytes)); }

bool TBlob::ToStringBytes(const QString& AString) {
    bool ok = false;
    // Decoded into a local first, so invalid text leaves both fields unchanged; success always
    // returns true.
    QByteArray bytes = DecodificaBase64(AString, &ok);
    if (!ok) throw EConvertError(QStringLiteral("O texto não é Base64 válido."));
    FBase64Bytes = std::move(bytes);
    FBase64String = AString;
    return true;
}

TClasseGrafico TBlob::ClasseGrafico(const QByteArray& b) {
    // Content under 44 bytes is never classified, even when its first bytes match, because the
    // metafile test reads bytes 40 to 43. The first match wins, and a matching first pair without
    // its second pair ends the search with Nenhuma.
    if (b.size() < 44) return TClasseGrafico::Nenhuma;
    if (comeca(b, 0, {0x49, 0x49})) return comeca(b, 2, {0x2A, 0x00}) ? TClasseGrafico::Tiff : TClasseGrafico::Nenhuma;
    if (comeca(b, 0, {0x42, 0x4D})) return TClasseGrafico::Bitmap;
    if (comeca(b, 0, {0x4D, 0x4D})) return comeca(b, 2, {0x00, 0x2A}) ? TClasseGrafico::Tiff : TClasseGrafico::Nenhuma;
    if (comeca(b, 0, {0xFF, 0xD8})) return TClasseGrafico::Jpeg;
    if (comeca(b, 0, {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A})) return TClasseGrafico::Png;
    if (comeca(b, 0, {0xD7, 0xCD, 0xC6, 0x9A})) return TClasseGrafico::Metafile;
    if (comeca(b, 0, {0x01, 0x00, 0x00, 0x00}) && comeca(b, 40, {0x20, 0x45, 0x4D, 0x46})) return TClasseGrafico::Metafile;
    if (comeca(b, 0, {'G', 'I', 'F'})) return TClasseGrafico::Gif;
    // Only bytes 2 and 3 are checked, so this catches content that no earlier test matched.
    if (comeca(b, 2, {0x01, 0x00})) return TClasseGrafico::Icone;
    return TClasseGrafico::Nenhuma;
}

QByteArray TBlob::Compacta(const QByteArray& origem) {
    return ComprimeBytes(origem, TZLibCompressionLevelType::Default, TZLibAlgorithmType::Deflate);
}

QByteArray TBlob::Descompacta(const QByteArray& origem) { return DescomprimeBytes(origem, TZLibAlgorithmType::Deflate); }
