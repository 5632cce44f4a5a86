/*
 * Compresses and decompresses zlib or gzip streams, hashes bytes with MD5, and encodes and decodes
 * Base64 with strict checks. Both compress functions feed one TCompressor in blocks of at most 1
 * MiB, then take its buffer once the last block has been flushed with Z_FINISH. Decompression
 * works on the whole input at once, and DescomprimeStream reads the device fully first. It grows
 * the output by doubling up to one byte past LimiteDescompressao, so any overrun is caught. That
 * limit is read from the configuration on first use and kept in a process-wide static until
 * DefineLimiteDescompressao resets it.
 */
#include "compactacao/zlibnucleo.h"

#include "plataforma/padroes.h"

#include <QCryptographicHash>
#include <QIODevice>
#include <zlib.h>

#include <algorithm>
#include <limits>

namespace {

// Size of each slice that ComprimeBytes hands to deflate, and of each read ComprimeStream takes
// from the device.
constexpr qsizetype BlocoLeitura = 1024 * 1024;  // 1 MiB
// Used when the configuration yields no limit_mb value.
constexpr qint64 LimitePadrao = 64LL * 1024 * 1024;

// Cached limit shared by LimiteDescompressao and DefineLimiteDescompressao; 0 means it is not set,
// so the next LimiteDescompressao reads the configuration again.
qint64& limiteDefinido() {
    static qint64 v = 0;
    return v;
}

// zlib's own text in z.msg wins when it is set; otherwise the text is chosen by the return code.
QString mensagemZlib(const z_stream& z, int codigo) {
    if (z.msg) return QString::fromLatin1(z.msg);
    switch (codigo) {
        case Z_MEM_ERROR: return QStringLiteral("zlib: memória insuficiente");
        case Z_BUF_ERROR: return QStringLiteral("zlib: buffer error");
        case Z_STREAM_ERROR: return QStringLiteral("zlib: stream error");
        case Z_DATA_ERROR: return QStringLiteral("zlib: data error");
        case Z_VERSION_ERROR: return QStringLiteral("zlib: version error");
        default: return QStringLiteral("zlib: erro %1").arg(codigo);
    }
}

// One deflate stream fed block by block.
class TCompressor {
public:
    // z_ starts zeroed, so zlib uses its default allocators; window bits 15 give the zlib wrapper
    // and 31 give gzip. A failed init throws before the destructor could ever run deflateEnd.
    TCompressor(TZLibCompressionLevelType nivel, TZLibAlgorithmType algoritmo) {
        const int r = deflateInit2(&z_, NivelCompressao(nivel), Z_DEFLATED, WindowBits(algoritmo), 8,
                                   Z_DEFAULT_STRATEGY);
        if (r != Z_OK) throw EZCompressionError(mensagemZlib(z_, r));
    }
    ~TCompressor() { deflateEnd(&z_); }
    TCompressor(const TCompressor&) = delete;
    TCompressor& operator=(const TCompressor&) = delete;

    // Reserves deflateBound's worst-case output, so one buffer usually holds the whole stream. A
    // negative (unknown) size, or one too large for uLong, reserves nothing and leaves growth to
    // Acrescenta.
    void Reserva(qint64 tamanhoEntrada) {
        if (tamanhoEntrada >= 0 && static_cast<quint64>(tamanhoEntrada) < std::numeric_limits<uLong>::max() / 2)
            saida_.reserve(static_cast<qsizetype>(deflateBound(&z_, static_cast<uLong>(tamanhoEntrada))));
    }

    // Repeatedly opens the spare capacity as deflate's output window, then trims the array back to
    // what was written. It returns at Z_STREAM_END, which can only follow Z_FINISH, or mid-stream
    // once all input is consumed with room to spare. Z_BUF_ERROR only means no progress was
    // possible, and the loop retries with more room.
    void Acrescenta(const char* dados, qsizetype n, bool fim) {
        z_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(dados));
        z_.avail_in = static_cast<uInt>(n);
        const int descarga = fim ? Z_FINISH : Z_NO_FLUSH;
        for (;;) {
            // Growth doubles the array, with a floor of 64 KiB. For example, an empty buffer with
            // no reservation reserves 65536 bytes, and 100000 used bytes reserve 200000.
            if (saida_.capacity() - saida_.size() < 4096) saida_.reserve(std::max<qsizetype>(saida_.size() * 2, 65536));
            const qsizetype livre = saida_.capacity() - saida_.size();
            const qsizetype antes = saida_.size();
            saida_.resize(saida_.capacity());
            z_.next_out = reinterpret_cast<Bytef*>(saida_.data() + antes);
            z_.avail_out = static_cast<uInt>(std::min<qsizetype>(livre, std::numeric_limits<uInt>::max()));
            const uInt disponivel = z_.avail_out;
            const int r = deflate(&z_, descarga);
            saida_.resize(antes + (disponivel - z_.avail_out));
            if (r == Z_STREAM_END) return;
            if (r != Z_OK && r != Z_BUF_ERROR) throw EZCompressionError(mensagemZlib(z_, r));
            // Spare output room means deflate has emitted everything it can for this input. A full
            // window may hide pending output, so the loop goes round again.
            if (!fim && z_.avail_in == 0 && z_.avail_out != 0) return;
        }
    }

    // Called once, after the block flagged as the end.
    QByteArray Resultado() { return std::move(saida_); }

private:
    z_stream z_{};
    QByteArray saida_;
};

}  // namespace

QString HashMD5(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex());
}

// An empty array still runs the loop once with n = 0 and fim true (0 >= 0), giving a complete
// empty stream. A 2.5 MiB array goes in as 1 MiB, 1 MiB and 0.5 MiB, with only the last one
// finishing.
QByteArray ComprimeBytes(const QByteArray& bytes, TZLibCompressionLevelType nivel, TZLibAlgorithmType algoritmo) {
    TCompressor c(nivel, algoritmo);
    c.Reserva(bytes.size());
    qsizetype pos = 0;
    do {
        const qsizetype n = std::min(BlocoLeitura, bytes.size() - pos);
        c.Acrescenta(bytes.constData() + pos, n, pos + n >= bytes.size());
        pos += n;
    } while (pos < bytes.size());
    return c.Resultado();
}

// Random-access devices are rewound and sized for Reserva. Sequential ones are read from their
// current position, without a reservation.
QByteArray ComprimeStream(QIODevice& origem, TZLibCompressionLevelType nivel, TZLibAlgorithmType algoritmo) {
    TCompressor c(nivel, algoritmo);
    if (!origem.isSequential()) {
        origem.seek(0);
        c.Reserva(origem.size());
    }
    QByteArray bloco;
    for (;;) {
        bloco = origem.read(BlocoLeitura);
        // The block that reaches the end carries Z_FINISH. A read that returns nothing also ends
        // the stream, with an empty final call.
        const bool fim = bloco.isEmpty() || origem.atEnd();
        c.Acrescenta(bloco.constData(), bloco.size(), fim);
        if (fim) break;
    }
    return c.Resultado();
}

QByteArray DescomprimeBytes(const QByteArray& bytes, TZLibAlgorithmType algoritmo) {
    z_stream z{};
    int r = inflateInit2(&z, WindowBits(algoritmo));
    if (r != Z_OK) throw EZDecompressionError(mensagemZlib(z, r));
    // The guard runs inflateEnd on every exit after a successful init, including each throw below.
    struct Fim {
        z_stream* z;
        ~Fim() { inflateEnd(z); }
    } fim{&z};

    const qint64 limite = LimiteDescompressao();
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    z.avail_in = static_cast<uInt>(bytes.size());
    QByteArray saida;
    qsizetype usado = 0;
    // The starting size is four times the input, at least 4096, but never above limite + 1. For
    // example, 1000 input bytes give 4096, and with a 1000-byte limit they give 1001.
    saida.resize(static_cast<qsizetype>(std::min<qint64>(limite + 1, std::max<qint64>(bytes.size() * 4, 4096))));
    for (;;) {
        if (usado == saida.size()) {
            if (usado > limite)
                throw ELimiteDescompressao(
                    QStringLiteral("Os dados descompactados passam do limite de %1 bytes.").arg(limite));
            saida.resize(static_cast<qsizetype>(std::min<qint64>(limite + 1, static_cast<qint64>(usado) * 2)));
        }
        z.next_out = reinterpret_cast<Bytef*>(saida.data() + usado);
        z.avail_out = static_cast<uInt>(std::min<qsizetype>(saida.size() - usado, std::numeric_limits<uInt>::max()));
        const uInt disponivel = z.avail_out;
        r = inflate(&z, Z_NO_FLUSH);
        usado += disponivel - z.avail_out;
        if (usado > limite)
            throw ELimiteDescompressao(QStringLiteral("Os dados descompactados passam do limite de %1 bytes.").arg(limite));
        if (r == Z_STREAM_END) break;
        // Output room left over with no input left, or Z_BUF_ERROR with no input, means the stream
        // stopped before its end marker. With input still present, the output was full and the
        // loop grows it.
        if (r == Z_BUF_ERROR || (r == Z_OK && z.avail_in == 0 && z.avail_out != 0)) {
            if (z.avail_in == 0) throw EZDecompressionError(QStringLiteral("Fim inesperado dos dados compactados."));
            continue;
        }
        if (r != Z_OK) throw EZDecompressionError(mensagemZlib(z, r));
    }
    // Any bytes left after Z_STREAM_END are refused rather than dropped.
    if (z.avail_in != 0) throw EZDecompressionError(QStringLiteral("Há dados depois do fim do fluxo compactado."));
    saida.resize(usado);
    return saida;
}

QByteArray DescomprimeStream(QIODevice& origem, TZLibAlgorithmType algoritmo) {
    // Sequential devices are read from where they stand; others from the start.
    if (!origem.isSequential()) origem.seek(0);
    return DescomprimeBytes(origem.readAll(), algoritmo);
}

// Reads the setting in MiB, accepted from 1 to 1048576, once and caches the result. For example,
// limite_mb = 10 gives 10485760 bytes.
qint64 LimiteDescompressao() {
    qint64& v = limiteDefinido();
    if (v <= 0) {
        const std::optional<qint64> mb =
            InteiroConfiguracao(QStringLiteral("compactacao"), QStringLiteral("limite_mb"), 1, 1024 * 1024);
        v = mb ? *mb * 1024 * 1024 : LimitePadrao;
    }
    return v;
}

// Zero or a negative value clears the cache, so the configuration is read again on the next
// LimiteDescompressao.
void DefineLimiteDescompressao(qint64 bytes) { limiteDefinido() = bytes > 0 ? bytes : 0; }

// ---- Base64 -----------------------------------------------------------------------

QByteArray CodificaBase64(const QByteArray& bytes) { return bytes.toBase64(); }

// Each full 76-character line gets CR LF, including the last one when the length is an exact
// multiple. For example, 152 characters give two lines, each ending in CR LF, while 100 give 76 +
// CR LF + 24. Empty input gives empty output.
QByteArray CodificaBase64Linhas(const QByteArray& bytes) {
    const QByteArray corrido = bytes.toBase64();
    QByteArray r;
    r.reserve(corrido.size() + (corrido.size() / 76 + 1) * 2);
    for (qsizetype i = 0; i < corrido.size(); i += 76) {
        r.append(corrido.constData() + i, std::min<qsizetype>(76, corrido.size() - i));
        if (i + 76 <= corrido.size()) r.append("\r\n", 2);
    }
    return r;
}

// Whitespace is stripped first, and any other foreign character fails at once. Padding must then
// be a trailing run of one or two "=" in a length divisible by 4, so "QQ" passes and "QQ=" fails.
// Without padding, a remainder of 1 (as in "Q") can never decode.
QByteArray DecodificaBase64(QStringView texto, bool* ok) {
    *ok = false;
    QByteArray limpo;
    limpo.reserve(texto.size());
    for (QChar c : texto) {
        const char16_t u = c.unicode();
        if (u == '\r' || u == '\n' || u == ' ' || u == '\t') continue;
        const bool alfabeto = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '+' ||
                              u == '/' || u == '=';
        if (!alfabeto) return QByteArray();
        limpo.append(static_cast<char>(u));
    }
    // Padding only at the end, at most two, and never on a lone character.
    const qsizetype pad = limpo.indexOf('=');
    if (pad >= 0) {
        for (qsizetype i = pad; i < limpo.size(); ++i)
            if (limpo[i] != '=') return QByteArray();
        if (limpo.size() - pad > 2 || limpo.size() % 4 != 0) return QByteArray();
    }
    const qsizetype semPad = pad >= 0 ? pad : limpo.size();
    if (semPad % 4 == 1) return QByteArray();
    // Qt's decoder, told to abort on errors, makes the final check; failure leaves ok false.
    auto r = QByteArray::fromBase64Encoding(limpo, QByteArray::AbortOnBase64DecodingErrors);
    if (r.decodingStatus != QByteArray::Base64DecodingStatus::Ok) return QByteArray();
    *ok = true;
    return std::move(r.decoded);
}

// ---- kinds --------------------------------------------------------------------------

int NivelCompressao(TZLibCompressionLevelType nivel) {
    switch (nivel) {
        case TZLibCompressionLevelType::None: return 0;
        case TZLibCompressionLevelType::Fastest: return 1;
        case TZLibCompressionLevelType::Default: return Z_DEFAULT_COMPRESSION;
        case TZLibCompressionLevelType::Max: return 9;
    }
    return Z_DEFAULT_COMPRESSION;
}

// In zlib, 31 is 15 + 16, which selects the gzip header and trailer; 15 alone selects the zlib
// wrapper.
int WindowBits(TZLibAlgorithmType algoritmo) { return algoritmo == TZLibAlgorithmType::GZip ? 31 : 15; }

QString ModoParaTexto(TZLibModeType modo) {
    return modo == TZLibModeType::Base64 ? QStringLiteral("Base64") : QStringLiteral("Data");
}
QString OperacaoParaTexto(TZLibOperationType operacao) {
    return operacao == TZLibOperationType::Compress ? QStringLiteral("Compress") : QStringLiteral("Decompress");
}
QString AlgoritmoParaTexto(TZLibAlgorithmType algoritmo) {
    return algoritmo == TZLibAlgorithmType::GZip ? QStringLiteral("GZip") : QStringLiteral("Deflate");
}

// The arguments fill %1 to %6 in the order the lines appear.
QString EZLibException::ToString() const {
    return QStringLiteral("Mode: %1\r\nOperation: %2\r\nAlgorithm: %3\r\nEncoding Fail: %4\r\nMessage: %5\r\nHint: %6")
        .arg(ModoParaTexto(mode_), OperacaoParaTexto(operation_), AlgoritmoParaTexto(algorithm_),
             encodingFail_ ? QStringLiteral("True") : QStringLiteral("False"), Message(), hint_);
}
