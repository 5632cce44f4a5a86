#pragma once
// TBlob: the value type with which entities carry the bytes of blob columns
// (pictures, documents) together with their Base64 text, so the same content
// can live in a database blob, in JSON as text, in a file and on screen. The
// bytes may be kept zlib-compressed: loading "with compression" compresses
// what is read, and making a picture "with compression" decompresses first.
//
//   TBlob b;
//   b.SetBytes(bytes);           // text follows: b.ToString() == b.ToBytesString()
//   b.ToBytesString();           // Base64 with CR LF after every 76 characters
//   b.ToStringBytes(texto);      // bytes from Base64 text; the text kept as given
//   QImage img; b.ToPicture(img, false);
//
// Every operation replaces the text and the bytes as a whole. Invalid Base64
// is refused (EConvertError) and leaves the value as it was.
#include "plataforma/excecao.h"

#include <QByteArray>
#include <QString>

class QImage;
class TCampo;

// A picture whose content is of no known kind, or that its decoder refuses.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

// Kind of picture told by the leading bytes (ClasseGrafico).
enum class TClasseGrafico : quint8 { Nenhuma, Tiff, Bitmap, Jpeg, Png, Metafile, Gif, Icone };

class TBlob {
public:
    QString FBase64String;        // Base64 text of the bytes (or the text given to ToStringBytes)
    QByteArray FBase64Bytes;      // the bytes; compressed when loaded with compression
    const TCampo* FBlobField = nullptr;  // the field last given to SetBlobField (not owned)

    // Fails with EDatabaseError "Column [name] must have blob value" unless the
    // field is a blob (or memo) field; then reads its whole content.
    void SetBlobField(const TCampo& Value, bool ACompression);
    void SetBytes(const QByteArray& Value);
    // Reads the whole file (EInOutError when it cannot), compressed on request.
    void LoadFromFile(const QString& AFileName, bool ACompression);
    // Writes the bytes as they are (compressed if they were loaded so).
    void SaveToFile(const QString& FileName) const;
    // Fills a picture: cleared when there are no bytes; otherwise the kind is
    // told by the leading bytes (EInvalidGraphic "Invalid image" when none)
    // and decoded by that kind's decoder. The picture keeps its content on
    // failure. Corrupt compressed content raises the decompression error.
    void ToPicture(QImage& APicture, bool ACompression) const;
    // Fills a picture from bitmap (BMP) content, without kind detection.
    void ToBitmap(QImage& ABitmap, bool ACompression) const;
    QByteArray ToBytes() const { return FBase64Bytes; }
    // Base64 freshly encoded from the bytes, with line breaks.
    QString ToBytesString() const;
    // Bytes decoded from Base64 text (line breaks and blanks skipped); the text
    // is kept exactly as given. Invalid Base64 raises EConvertError.
    bool ToStringBytes(const QString& AString);
    QString ToString() const { return FBase64String; }
    qint64 ToSize() const { return FBase64Bytes.size(); }

    // Kind of picture of the content (at least 44 bytes are needed).
    static TClasseGrafico ClasseGrafico(const QByteArray& bytes);
    // zlib stream (RFC 1950) at zlib's default level, and its inverse.
    static QByteArray Compacta(const QByteArray& origem);
    static QByteArray Descompacta(const QByteArray& origem);

private:
    void LeBlob(bool ACompression);
    QByteArray Conteudo(bool ACompression) const;
};
