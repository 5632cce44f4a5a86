#pragma once
// Kinds of the compression wrapper (zlibframework.h) and its one error class.
#include "plataforma/excecao.h"

#include <QString>

// zlib levels 0, 1, -1 (zlib's default, 6) and 9.
enum class TZLibCompressionLevelType : quint8 { None, Fastest, Default, Max };
// Form of the outside side of the data: Base64 text or raw bytes.
enum class TZLibModeType : quint8 { Base64, Data };
enum class TZLibOperationType : quint8 { Compress, Decompress };
// zlib format (RFC 1950, window bits 15) or gzip format (RFC 1952, window bits 31).
enum class TZLibAlgorithmType : quint8 { Deflate, GZip };

int NivelCompressao(TZLibCompressionLevelType nivel);
int WindowBits(TZLibAlgorithmType algoritmo);
QString ModoParaTexto(TZLibModeType modo);              // "Base64", "Data"
QString OperacaoParaTexto(TZLibOperationType operacao); // "Compress", "Decompress"
QString AlgoritmoParaTexto(TZLibAlgorithmType algoritmo);  // "Deflate", "GZip"

// Every failure inside the wrapper: the message is the underlying failure's,
// the fields say where it happened and what to check (Hint).
class EZLibException : public Exception {
public:
    EZLibException(TZLibModeType pMode, TZLibOperationType pOperation, TZLibAlgorithmType pAlgorithm,
                   const QString& pMessage, const QString& pHint, bool pEncodingFail)
        : Exception(pMessage), mode_(pMode), operation_(pOperation), algorithm_(pAlgorithm), hint_(pHint),
          encodingFail_(pEncodingFail) {}

    TZLibModeType Mode() const { return mode_; }
    TZLibOperationType Operation() const { return operation_; }
    TZLibAlgorithmType Algorithm() const { return algorithm_; }
    const QString& Hint() const { return hint_; }
    bool EncodingFail() const { return encodingFail_; }
    // "Mode: ...", "Operation: ...", "Algorithm: ...", "Encoding Fail: True|False",
    // "Message: ...", "Hint: ..." joined by CR LF (no final line break).
    QString ToString() const;

private:
    TZLibModeType mode_;
    TZLibOperationType operation_;
    TZLibAlgorithmType algorithm_;
    QString hint_;
    bool encodingFail_;
};
