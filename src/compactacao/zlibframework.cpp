/*
 * Builds the Base64 compression wrapper as a tree of objects held by value. TZLibBase64 owns a
 * compression chooser and a decompression chooser; each owns a Deflate and a GZip method object
 * that keeps a raw pointer back to its parent for End. Compression encodes text to bytes, hashes
 * them, compresses them with ComprimeBytes and turns the result into Base64. Decompression decodes
 * Base64, or takes raw bytes from a file or stream, and calls DescomprimeBytes. Failures inside
 * these steps become EZLibException with mode, operation, algorithm and a hint. Each successful
 * call returns a new TZLibResult holding the output bytes and both MD5 digests.
 */
#include "compactacao/zlibframework.h"

#include "compactacao/zlibnucleo.h"

#include <QBuffer>
#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

namespace {

// Hints carried by EZLibException; DicaDescompactacao has a %1 that Descomprime fills with the
// algorithm's name.
const QString DicaCodificarTexto = QStringLiteral("Verificar se o valor passado no parâmetro pode ser condificado.");
const QString DicaCompactacao = QStringLiteral("Falha na compactação.");
const QString DicaGeral = QStringLiteral("Erro geral.");
const QString DicaCodificacao = QStringLiteral("Falha na codificação!");
const QString DicaDecodificacao =
    QStringLiteral("Verificar se o valor passado no parâmetro está codificado para ser decoficado.");
const QString DicaDescompactacao = QStringLiteral(
    "Verificar se o valor passado no parâmetro para ser descompactado foi compactado utilizando o algoritimo \"%1\".");
const QString DicaEncoding = QStringLiteral("Verificar o Encoding.");

// Used only in messages, so an empty name is reported as the UTF-8 that CodificaTexto and
// DecodificaTexto fall back to.
QByteArray nomeEncoding(const QByteArray& encoding) {
    return encoding.isEmpty() ? QByteArrayLiteral("UTF-8") : encoding;
}

// Failures to open or read become EInOutError with Qt's error text, so a caller never receives a
// partial array without an exception.
QByteArray leArquivo(const QString& nome) {
    QFile f(nome);
    if (!f.open(QIODevice::ReadOnly))
        throw EInOutError(QStringLiteral("Não foi possível abrir o arquivo \"%1\": %2").arg(nome, f.errorString()));
    QByteArray r = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw EInOutError(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2").arg(nome, f.errorString()));
    return r;
}

// QSaveFile writes to a temporary file and replaces the target only on commit, so a failed or
// short write leaves any existing file as it was.
void gravaArquivo(const QString& nome, const QByteArray& bytes) {
    QSaveFile f(nome);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw EInOutError(QStringLiteral("Não foi possível gravar o arquivo \"%1\": %2").arg(nome, f.errorString()));
}

// A random-access device is rewound so its whole content is read whatever its position. A
// sequential one (socket, pipe) cannot seek and is read from where it stands.
QByteArray leStream(QIODevice& s) {
    if (!s.isSequential()) s.seek(0);
    return s.readAll();
}

// ---- result ---------------------------------------------------------------------------

class TZLibResult final : public IZLibResult {
public:
    TZLibResult(TZLibOperationType pOperation, TZLibModeType pMode, TZLibAlgorithmType pAlgorithm, QByteArray pBytes,
                QString pMD5Input, QString pMD5Result)
        : FOperation(pOperation), FMode(pMode), FAlgorithm(pAlgorithm), FBytes(std::move(pBytes)),
          FMD5Input(std::move(pMD5Input)), FMD5Result(std::move(pMD5Result)) {}

    TZLibModeType GetMode() const override { return FMode; }
    TZLibOperationType GetOperation() const override { return FOperation; }
    TZLibAlgorithmType GetAlgorithm() const override { return FAlgorithm; }
    QString GetMD5Input() const override { return FMD5Input; }
    QString GetMD5Result() const override { return FMD5Result; }
    // A decoding failure becomes EZLibException flagged as an encoding fault, with the encoding
    // name appended to the hint: with an empty name, "Verificar o Encoding.[UTF-8]".
    QString AsStringEncoding(const QByteArray& encoding) const override {
        bool ok = false;
        QString erro;
        QString r = DecodificaTexto(FBytes, encoding, &ok, &erro);
        if (!ok)
            throw EZLibException(FMode, FOperation, FAlgorithm, erro,
                                 QStringLiteral("%1[%2]").arg(DicaEncoding, QString::fromLatin1(nomeEncoding(encoding))),
                                 true);
        return r;
    }
    QString AsString() const override { return AsStringEncoding(QByteArray()); }
    // The buffer is built on the first call and reused. Later calls return the same device at its
    // current read position, not a rewound one.
    QIODevice& GetStream() override {
        if (!FStream) {
            FStream = std::make_unique<QBuffer>();
            FStream->setData(FBytes);
            FStream->open(QIODevice::ReadOnly);
        }
        return *FStream;
    }
    QByteArray Bytes() const override { return FBytes; }
    void SaveToFile(const QString& fileName) const override { gravaArquivo(fileName, FBytes); }

private:
    TZLibOperationType FOperation;
    TZLibModeType FMode;
    TZLibAlgorithmType FAlgorithm;
    QByteArray FBytes;
    // Null until GetStream is first called.
    std::unique_ptr<QBuffer> FStream;
    QString FMD5Input;
    QString FMD5Result;
};

// ---- compression --------------------------------------------------------------------

class TZLibMethodsCompressionCustom : public IZLibMethodsCompression {
public:
    TZLibMethodsCompressionCustom(IZLibAlgorithmCompression* pParent, TZLibModeType modo, TZLibAlgorithmType algoritmo)
        : FParent(pParent), FZLibModeType(modo), FZLibAlgorithmType(algoritmo) {}

protected:
    // Compressed bytes to the outside form.
    virtual QByteArray Codifica(const QByteArray& comprimidos) const = 0;

    // Falha is noreturn, so each catch below leaves the method by throwing, and Codifica is never
    // reached with empty bytes after a failed compression.
    [[noreturn]] void Falha(const QString& mensagem, const QString& dica, bool encoding) const {
        throw EZLibException(FZLibModeType, FZLibOperationType, FZLibAlgorithmType, mensagem, dica, encoding);
    }

    // Steps shared by every source once the input bytes are known.
    QByteArray ComprimeECodifica(const QByteArray& entrada, TZLibCompressionLevelType nivel) const {
        // EZCompressionError keeps its own message under the compression hint; any other
        // std::exception gets the general hint. Both are flagged as not being encoding faults.
        QByteArray comprimidos;
        try {
            comprimidos = ComprimeBytes(entrada, nivel, FZLibAlgorithmType);
        } catch (const EZCompressionError& e) {
            Falha(e.Message(), DicaCompactacao, false);
        } catch (const std::exception& e) {
            Falha(MensagemDe(e), DicaGeral, false);
        }
        try {
            return Codifica(comprimidos);
        } catch (const std::exception& e) {
            // A failure of the Base64 step is flagged as an encoding fault, unlike the compression
            // failures above.
            Falha(MensagemDe(e), DicaCodificacao, true);
        }
    }

    // The input MD5 is taken over the encoded bytes, not the QString, so one text under "UTF-8"
    // and under "UTF-16LE" yields different digests. md5Entrada is written only after encoding
    // succeeds.
    QByteArray CompressText(const QString& texto, TZLibCompressionLevelType nivel, const QByteArray& encoding,
                            QString& md5Entrada) const {
        bool ok = false;
        QString erro;
        const QByteArray bytes = CodificaTexto(texto, encoding, &ok, &erro);
        if (!ok) Falha(erro, DicaCodificarTexto, true);
        md5Entrada = HashMD5(bytes);
        return ComprimeECodifica(bytes, nivel);
    }

    // The output MD5 is taken over the returned bytes, which are the Base64 form, not the raw
    // compressed data.
    TZLibResultado Resultado(QByteArray saida, QString md5Entrada) const {
        QString md5Saida = HashMD5(saida);
        return std::make_shared<TZLibResult>(FZLibOperationType, FZLibModeType, FZLibAlgorithmType, std::move(saida),
                                             std::move(md5Entrada), std::move(md5Saida));
    }

    IZLibAlgorithmCompression* FParent;
    TZLibModeType FZLibModeType;
    TZLibOperationType FZLibOperationType = TZLibOperationType::Compress;
    TZLibAlgorithmType FZLibAlgorithmType;
};

class TZLibMethodsCompression : public TZLibMethodsCompressionCustom {
public:
    using TZLibMethodsCompressionCustom::TZLibMethodsCompressionCustom;

    // Returns *this so a call can chain into Text. The level stays on this method object for every
    // later call through the same chooser branch.
    IZLibMethodsCompression& Level(TZLibCompressionLevelType level) override {
        FCompressionLevel = level;
        return *this;
    }
    TZLibResultado Text(const QString& text) override { return TextEncoding(text, QByteArray()); }
    TZLibResultado TextEncoding(const QString& text, const QByteArray& encoding) override {
        QString md5;
        QByteArray saida = CompressText(text, FCompressionLevel, encoding, md5);
        return Resultado(std::move(saida), std::move(md5));
    }
    // The file receives the Base64 output, the same bytes the result holds.
    TZLibResultado TextToFile(const QString& text, const QString& fileName) override {
        TZLibResultado r = Text(text);
        r->SaveToFile(fileName);
        return r;
    }
    // File and stream content is compressed as it is, with no text encoding, and hashed as raw
    // bytes.
    TZLibResultado FromFile(const QString& fileName) override { return DeBytes(leArquivo(fileName)); }
    TZLibResultado FromStream(QIODevice& stream) override { return DeBytes(leStream(stream)); }
    IZLibAlgorithmCompression& End() override { return *FParent; }

private:
    TZLibResultado DeBytes(const QByteArray& entrada) {
        QString md5 = HashMD5(entrada);
        return Resultado(ComprimeECodifica(entrada, FCompressionLevel), std::move(md5));
    }

    // Max is used until Level is called.
    TZLibCompressionLevelType FCompressionLevel = TZLibCompressionLevelType::Max;
};

class TZLibMethodsCompressionBase64 final : public TZLibMethodsCompression {
public:
    TZLibMethodsCompressionBase64(IZLibAlgorithmCompression* pParent, TZLibAlgorithmType algoritmo)
        : TZLibMethodsCompression(pParent, TZLibModeType::Base64, algoritmo) {}

protected:
    // Only the output form differs from the base class; every other step is inherited.
    QByteArray Codifica(const QByteArray& comprimidos) const override { return CodificaBase64(comprimidos); }
};

// ---- decompression ------------------------------------------------------------------

class TZLibMethodsDecompressionCustom : public IZLibMethodsDecompression {
public:
    TZLibMethodsDecompressionCustom(IZLibAlgorithmDecompression* pParent, TZLibModeType modo,
                                    TZLibAlgorithmType algoritmo)
        : FParent(pParent), FZLibModeType(modo), FZLibAlgorithmType(algoritmo) {}

protected:
    // Outside form to compressed bytes; `ok` false when it is not valid.
    virtual QByteArray Decodifica(const QString& texto, bool* ok) const = 0;

    [[noreturn]] void Falha(const QString& mensagem, const QString& dica, bool encoding) const {
        throw EZLibException(FZLibModeType, FZLibOperationType, FZLibAlgorithmType, mensagem, dica, encoding);
    }

    // EZDecompressionError becomes the decompression hint naming the algorithm through
    // AlgoritmoParaTexto; any other std::exception gets the general hint.
    QByteArray Descomprime(const QByteArray& comprimidos) const {
        try {
            return DescomprimeBytes(comprimidos, FZLibAlgorithmType);
        } catch (const EZDecompressionError& e) {
            Falha(e.Message(), DicaDescompactacao.arg(AlgoritmoParaTexto(FZLibAlgorithmType)), false);
        } catch (const std::exception& e) {
            Falha(MensagemDe(e), DicaGeral, false);
        }
    }

    // ok starts false, so a Decodifica that returns without setting it counts as invalid input. An
    // exception thrown while decoding and a false ok both report the decoding hint as an encoding
    // fault.
    QByteArray DecompressText(const QString& texto) const {
        bool ok = false;
        QByteArray comprimidos;
        try {
            comprimidos = Decodifica(texto, &ok);
        } catch (const std::exception& e) {
            Falha(MensagemDe(e), DicaDecodificacao, true);
        }
        if (!ok) Falha(QStringLiteral("O texto não é Base64 válido."), DicaDecodificacao, true);
        return Descomprime(comprimidos);
    }

    // The output MD5 here covers the decompressed bytes.
    TZLibResultado Resultado(QByteArray saida, QString md5Entrada) const {
        QString md5Saida = HashMD5(saida);
        return std::make_shared<TZLibResult>(FZLibOperationType, FZLibModeType, FZLibAlgorithmType, std::move(saida),
                                             std::move(md5Entrada), std::move(md5Saida));
    }

    IZLibAlgorithmDecompression* FParent;
    TZLibOperationType FZLibOperationType = TZLibOperationType::Decompress;
    TZLibModeType FZLibModeType;
    TZLibAlgorithmType FZLibAlgorithmType;
};

class TZLibMethodsDecompression : public TZLibMethodsDecompressionCustom {
public:
    using TZLibMethodsDecompressionCustom::TZLibMethodsDecompressionCustom;

    // The input MD5 covers the UTF-8 bytes of the Base64 text as given, and the output MD5 covers
    // the decompressed bytes.
    TZLibResultado Text(const QString& text) override {
        QByteArray saida = DecompressText(text);
        return Resultado(std::move(saida), HashMD5(text.toUtf8()));
    }
    // The file receives the decompressed bytes, not the Base64 text.
    TZLibResultado TextToFile(const QString& text, const QString& fileName) override {
        TZLibResultado r = Text(text);
        r->SaveToFile(fileName);
        return r;
    }
    TZLibResultado FromFile(const QString& fileName) override { return DeBytes(leArquivo(fileName)); }
    TZLibResultado FromStream(QIODevice& stream) override { return DeBytes(leStream(stream)); }
    IZLibAlgorithmDecompression& End() override { return *FParent; }

private:
    // Bytes from a file or stream skip Base64 decoding, so they must be the raw compressed data.
    TZLibResultado DeBytes(const QByteArray& entrada) {
        QString md5 = HashMD5(entrada);
        return Resultado(Descomprime(entrada), std::move(md5));
    }
};

class TZLibMethodsDecompressionBase64 final : public TZLibMethodsDecompression {
public:
    TZLibMethodsDecompressionBase64(IZLibAlgorithmDecompression* pParent, TZLibAlgorithmType algoritmo)
        : TZLibMethodsDecompression(pParent, TZLibModeType::Base64, algoritmo) {}

protected:
    // DecodificaBase64 reports invalid input through ok, which DecompressText turns into an
    // exception.
    QByteArray Decodifica(const QString& texto, bool* ok) const override { return DecodificaBase64(texto, ok); }
};

// ---- choosers and the operation -------------------------------------------------------

class TZLibAlgorithmCompressionBase64 final : public IZLibAlgorithmCompression {
public:
    // Both method objects are built with this chooser as their parent, so End on them returns
    // here. Deflate and GZip differ only in the algorithm passed down to ComprimeBytes.
    explicit TZLibAlgorithmCompressionBase64(IZLibOperation* pParent)
        : FParent(pParent), FDeflate(this, TZLibAlgorithmType::Deflate), FGzip(this, TZLibAlgorithmType::GZip) {}
    IZLibMethodsCompression& Deflate() override { return FDeflate; }
    IZLibMethodsCompression& GZip() override { return FGzip; }
    IZLibOperation& End() override { return *FParent; }

private:
    IZLibOperation* FParent;
    TZLibMethodsCompressionBase64 FDeflate;
    TZLibMethodsCompressionBase64 FGzip;
};

class TZLibAlgorithmDecompressionBase64 final : public IZLibAlgorithmDecompression {
public:
    // As on the compression side, both method objects point back to this chooser, and End leads
    // back to the operation.
    explicit TZLibAlgorithmDecompressionBase64(IZLibOperation* pParent)
        : FParent(pParent), FDeflate(this, TZLibAlgorithmType::Deflate), FGzip(this, TZLibAlgorithmType::GZip) {}
    IZLibMethodsDecompression& Deflate() override { return FDeflate; }
    IZLibMethodsDecompression& GZip() override { return FGzip; }
    IZLibOperation& End() override { return *FParent; }

private:
    IZLibOperation* FParent;
    TZLibMethodsDecompressionBase64 FDeflate;
    TZLibMethodsDecompressionBase64 FGzip;
};

class TZLibBase64 final : public IZLibOperation {
public:
    // Both choosers receive this object as their parent. They live inside it, so the parent
    // pointers stay valid as long as the operation does.
    TZLibBase64() : FCompress(this), FDecompress(this) {}
    IZLibAlgorithmCompression& Compress() override { return FCompress; }
    IZLibAlgorithmDecompression& Decompress() override { return FDecompress; }

private:
    TZLibAlgorithmCompressionBase64 FCompress;
    TZLibAlgorithmDecompressionBase64 FDecompress;
};

}  // namespace

// Each call builds a separate graph, so levels set on one wrapper never affect another. References
// returned along a chain stay valid while this shared_ptr, or the temporary in a one-expression
// chain, is alive.
std::shared_ptr<IZLibOperation> NovoZLibBase64() { return std::make_shared<TZLibBase64>(); }

// ok is cleared first so every early return reports failure, and erro is written only on failure.
// The Stateless flag makes each call independent of earlier ones. An unknown name gives an invalid
// encoder, and a character the encoding cannot represent sets hasError. Both return an empty
// array.
QByteArray CodificaTexto(const QString& texto, const QByteArray& encoding, bool* ok, QString* erro) {
    *ok = false;
    QStringEncoder enc = encoding.isEmpty() ? QStringEncoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless)
                                            : QStringEncoder(encoding.constData(), QStringConverter::Flag::Stateless);
    if (!enc.isValid()) {
        *erro = QStringLiteral("Codificação desconhecida: %1").arg(QString::fromLatin1(encoding));
        return QByteArray();
    }
    QByteArray r = enc.encode(texto);
    if (enc.hasError()) {
        *erro = QStringLiteral("O texto tem caracteres que a codificação %1 não representa.")
                    .arg(QString::fromLatin1(nomeEncoding(encoding)));
        return QByteArray();
    }
    *ok = true;
    return r;
}

// This mirrors CodificaTexto. An unknown name or bytes that are not valid in the encoding leave ok
// false and give an empty string, never replacement characters.
QString DecodificaTexto(const QByteArray& bytes, const QByteArray& encoding, bool* ok, QString* erro) {
    *ok = false;
    QStringDecoder dec = encoding.isEmpty() ? QStringDecoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless)
                                            : QStringDecoder(encoding.constData(), QStringConverter::Flag::Stateless);
    if (!dec.isValid()) {
        *erro = QStringLiteral("Codificação desconhecida: %1").arg(QString::fromLatin1(encoding));
        return QString();
    }
    QString r = dec.decode(bytes);
    if (dec.hasError()) {
        *erro = QStringLiteral("Os bytes não são texto válido em %1.").arg(QString::fromLatin1(nomeEncoding(encoding)));
        return QString();
    }
    *ok = true;
    return r;
}
