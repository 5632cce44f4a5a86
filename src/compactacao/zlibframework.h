#pragma once
// Compression wrapper: a small fluent layer over zlib that compresses a text,
// a file or a stream in the zlib ("Deflate") or gzip ("GZip") format, turns
// the compressed bytes into Base64 text, computes MD5 digests of what went in
// and what came out, and reverses all of this.
//
//   QString b64 = NovoZLibBase64()->Compress().GZip().Level(TZLibCompressionLevelType::Max)
//                     .Text(texto)->AsStringEncoding("UTF-8");
//   QString texto = NovoZLibBase64()->Decompress().GZip().Text(b64)->AsString();
//
// Each NovoZLibBase64 builds a fresh object graph: the operation owns its two
// choosers (Compress, Decompress), each chooser owns its two method objects
// (Deflate, GZip); End goes back up. The graph lives while the returned
// pointer does, so a chain in one expression is always safe. A level set with
// Level stays on that method object for later calls through it.
//
// Every failure raises EZLibException (zlibtipos.h) with the mode, operation,
// algorithm, the underlying message and a hint; file and stream errors outside
// these steps are the platform's own (EInOutError). A failed operation
// returns no result.
//
// Encodings are named as QStringConverter knows them ("UTF-8", "UTF-16LE",
// "windows-1252", ...); an empty name is UTF-8. Text that the encoding cannot
// represent (a lone surrogate, say) and bytes that are not valid in it are
// errors, never replaced.
#include "compactacao/zlibtipos.h"

#include <QByteArray>
#include <QString>
#include <memory>

class QIODevice;

class IZLibResult {
public:
    virtual ~IZLibResult() = default;
    virtual TZLibModeType GetMode() const = 0;
    virtual TZLibOperationType GetOperation() const = 0;
    virtual TZLibAlgorithmType GetAlgorithm() const = 0;
    // MD5 (32 lower-case hex digits) of what went in and of what came out.
    virtual QString GetMD5Input() const = 0;
    virtual QString GetMD5Result() const = 0;
    // The result bytes decoded with the encoding.
    virtual QString AsStringEncoding(const QByteArray& encoding = QByteArray()) const = 0;
    virtual QString AsString() const = 0;  // UTF-8
    // The result bytes as a stream owned by the result (valid while it lives).
    virtual QIODevice& GetStream() = 0;
    virtual QByteArray Bytes() const = 0;
    // Writes the result bytes to the file (created or replaced).
    virtual void SaveToFile(const QString& fileName) const = 0;
};
using TZLibResultado = std::shared_ptr<IZLibResult>;

class IZLibOperation;
class IZLibAlgorithmCompression;
class IZLibAlgorithmDecompression;

class IZLibMethodsCompression {
public:
    virtual ~IZLibMethodsCompression() = default;
    virtual IZLibMethodsCompression& Level(TZLibCompressionLevelType level) = 0;
    virtual TZLibResultado Text(const QString& text) = 0;
    virtual TZLibResultado TextEncoding(const QString& text, const QByteArray& encoding) = 0;
    // As Text, and the output is also written to the file.
    virtual TZLibResultado TextToFile(const QString& text, const QString& fileName) = 0;
    virtual TZLibResultado FromFile(const QString& fileName) = 0;
    virtual TZLibResultado FromStream(QIODevice& stream) = 0;
    virtual IZLibAlgorithmCompression& End() = 0;
};

class IZLibMethodsDecompression {
public:
    virtual ~IZLibMethodsDecompression() = default;
    // Decodes the outside form (Base64) and decompresses.
    virtual TZLibResultado Text(const QString& text) = 0;
    virtual TZLibResultado TextToFile(const QString& text, const QString& fileName) = 0;
    // The file / stream must hold the raw compressed bytes (no Base64).
    virtual TZLibResultado FromFile(const QString& fileName) = 0;
    virtual TZLibResultado FromStream(QIODevice& stream) = 0;
    virtual IZLibAlgorithmDecompression& End() = 0;
};

class IZLibAlgorithmCompression {
public:
    virtual ~IZLibAlgorithmCompression() = default;
    virtual IZLibMethodsCompression& Deflate() = 0;
    virtual IZLibMethodsCompression& GZip() = 0;
    virtual IZLibOperation& End() = 0;
};

class IZLibAlgorithmDecompression {
public:
    virtual ~IZLibAlgorithmDecompression() = default;
    virtual IZLibMethodsDecompression& Deflate() = 0;
    virtual IZLibMethodsDecompression& GZip() = 0;
    virtual IZLibOperation& End() = 0;
};

class IZLibOperation {
public:
    virtual ~IZLibOperation() = default;
    virtual IZLibAlgorithmCompression& Compress() = 0;
    virtual IZLibAlgorithmDecompression& Decompress() = 0;
};

// A new Base64-mode wrapper.
std::shared_ptr<IZLibOperation> NovoZLibBase64();

// Text to bytes and back with a named encoding (empty: UTF-8); `ok` false when
// the text or the bytes do not fit the encoding or the name is unknown.
QByteArray CodificaTexto(const QString& texto, const QByteArray& encoding, bool* ok, QString* erro);
QString DecodificaTexto(const QByteArray& bytes, const QByteArray& encoding, bool* ok, QString* erro);
