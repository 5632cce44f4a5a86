#pragma once
// Core of the compression wrapper: zlib and gzip streams, MD5 digests and the
// strict Base64 routines shared by the wrapper, the blob value and the JSON
// layer.
//
// Decompression never trusts its input: the output is capped (setting
// [compactacao] limite_mb of padroes.ini/arquivo.ini, 64 MiB by default), a
// stream that ends early is an error, and bytes after the end of the stream
// are refused.
#include "compactacao/zlibtipos.h"
#include "plataforma/excecao.h"

#include <QByteArray>
#include <QString>

class QIODevice;

// zlib's own failures while compressing or decompressing.
class EZCompressionError : public Exception {
public:
    using Exception::Exception;
};
class EZDecompressionError : public Exception {
public:
    using Exception::Exception;
};
// The decompressed output would pass the configured limit.
class ELimiteDescompressao : public Exception {
public:
    using Exception::Exception;
};

// MD5 of the bytes as 32 lower-case hexadecimal digits.
QString HashMD5(const QByteArray& bytes);

// Compresses the whole content of the stream (rewound first) at the level, in
// the algorithm's format (memory level 8, default strategy; the gzip header is
// zlib's default: no name, comment or extra field, modification time zero).
QByteArray ComprimeStream(QIODevice& origem, TZLibCompressionLevelType nivel, TZLibAlgorithmType algoritmo);
QByteArray ComprimeBytes(const QByteArray& bytes, TZLibCompressionLevelType nivel, TZLibAlgorithmType algoritmo);
// Inflates the whole stream (rewound first) / the bytes; the format must be
// the algorithm's (no detection). Raises EZDecompressionError on corrupt,
// truncated or trailing data and ELimiteDescompressao past the limit.
QByteArray DescomprimeStream(QIODevice& origem, TZLibAlgorithmType algoritmo);
QByteArray DescomprimeBytes(const QByteArray& bytes, TZLibAlgorithmType algoritmo);

// Largest decompressed output in bytes. Read once from the configuration;
// DefineLimiteDescompressao overrides it (0 goes back to the configuration).
qint64 LimiteDescompressao();
void DefineLimiteDescompressao(qint64 bytes);

// ---- Base64 (standard alphabet, "=" padding) ----------------------------------

// Without line breaks.
QByteArray CodificaBase64(const QByteArray& bytes);
// With CR LF after every 76th character of output, the last one included.
QByteArray CodificaBase64Linhas(const QByteArray& bytes);
// Decodes Base64 text; line breaks, blanks and tabs between the characters are
// skipped, padding may be left out. Any other character outside the alphabet,
// misplaced padding or an impossible length makes it fail: `ok` false and an
// empty result.
QByteArray DecodificaBase64(QStringView texto, bool* ok);
