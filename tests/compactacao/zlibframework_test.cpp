// The compression wrapper: the system's road (gzip at level 9 in Base64),
// both formats at every level, every source, the digests, and each failure
// with its hint; decompression never trusts its input.
#include "compactacao/zlibframework.h"
#include "compactacao/zlibnucleo.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <zlib.h>

// gtest finds this overload for QString, so a failed EXPECT_EQ prints both strings as quoted text.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Lowercase hex MD5 of the bytes. The GetMD5Input and GetMD5Result checks compare against it, so
// they must use the same text form.
QString md5(const QByteArray& b) {
    return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Md5).toHex());
}

// Inflates with zlib directly (any format: window bits 47 detects it).
QByteArray inflaTudo(const QByteArray& comprimidos) {
    // Zero-initialising leaves zalloc, zfree and opaque null, so zlib uses its default allocator.
    z_stream z{};
    inflateInit2(&z, 47);
    // There is one 1 MiB output buffer and a single inflate call with Z_FINISH. Content larger
    // than that never reaches Z_STREAM_END and comes back as the marker, but every input here is
    // far smaller.
    QByteArray saida(1 << 20, Qt::Uninitialized);
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(comprimidos.constData()));
    z.avail_in = static_cast<uInt>(comprimidos.size());
    z.next_out = reinterpret_cast<Bytef*>(saida.data());
    z.avail_out = static_cast<uInt>(saida.size());
    const int r = inflate(&z, Z_FINISH);
    saida.resize(static_cast<qsizetype>(z.total_out));
    inflateEnd(&z);
    // Any failure (wrong format, truncation, bad header) yields the marker text, which no expected
    // value in these tests equals.
    return r == Z_STREAM_END ? saida : QByteArray("<erro>");
}

// Only EZLibException is caught; any other exception escapes to gtest. When f throws nothing, the
// failure is recorded and a placeholder is returned, so the caller's checks on hint and flags
// still run and report.
EZLibException capturaErro(const std::function<void()>& f) {
    try {
        f();
    } catch (const EZLibException& e) {
        return e;
    }
    ADD_FAILURE() << "no EZLibException";
    return EZLibException(TZLibModeType::Data, TZLibOperationType::Compress, TZLibAlgorithmType::Deflate, "", "", false);
}

}  // namespace

TEST(ZLibFramework, CaminhoDoSistema) {
    // The chain NovoZLibBase64, Compress, GZip, Level and Text returns a result holding the Base64
    // text of the gzip member.
    const auto r = NovoZLibBase64()->Compress().GZip().Level(TZLibCompressionLevelType::Max).Text("abc");
    const QString b64 = r->AsStringEncoding("UTF-8");
    EXPECT_TRUE(b64.startsWith("H4sI"));
    // Text output is a single line, unlike CodificaBase64Linhas, which breaks every 76 characters.
    EXPECT_FALSE(b64.contains('\r') || b64.contains('\n'));
    const QByteArray gz = QByteArray::fromBase64(b64.toLatin1());
    EXPECT_EQ(gz.left(3), QByteArray("\x1f\x8b\x08"));
    EXPECT_EQ(inflaTudo(gz), "abc");
    // On compression the input digest is taken over the original text and the result digest over
    // the Base64 text, not over the gzip bytes.
    EXPECT_EQ(r->GetMD5Input(), md5("abc"));
    EXPECT_EQ(r->GetMD5Result(), md5(b64.toLatin1()));
    EXPECT_EQ(r->GetMode(), TZLibModeType::Base64);
    EXPECT_EQ(r->GetOperation(), TZLibOperationType::Compress);
    EXPECT_EQ(r->GetAlgorithm(), TZLibAlgorithmType::GZip);

    // The empty text: a gzip member of no content, 20 bytes, 28 characters.
    const auto vazio = NovoZLibBase64()->Compress().GZip().Text("");
    // Twenty bytes form seven Base64 groups (ceil of 20/3), and four characters each gives 28.
    EXPECT_EQ(vazio->AsString().size(), 28);
    EXPECT_EQ(QByteArray::fromBase64(vazio->AsString().toLatin1()).size(), 20);
    EXPECT_EQ(vazio->GetMD5Input(), md5(QByteArray()));

    // Non-ASCII text travels as UTF-8 and comes back the same.
    const QString funcao = QString::fromUtf8("Função 😀");
    const QString ida = NovoZLibBase64()->Compress().GZip().Text(funcao)->AsString();
    const auto volta = NovoZLibBase64()->Decompress().GZip().Text(ida);
    EXPECT_EQ(volta->AsString(), funcao);
    // On decompression the roles swap: the result digest covers the UTF-8 of the text and the
    // input digest covers the Base64 received.
    EXPECT_EQ(volta->GetMD5Result(), md5(funcao.toUtf8()));
    EXPECT_EQ(volta->GetMD5Input(), md5(ida.toUtf8()));
    EXPECT_EQ(volta->GetOperation(), TZLibOperationType::Decompress);
}

TEST(ZLibFramework, FormatosENiveis) {
    // Fifteen characters repeated 200 times gives 3000 characters, which compress well except at
    // level None.
    const QString texto = QString("texto repetido ").repeated(200);
    struct { TZLibCompressionLevelType nivel; char segundoByte; } niveis[] = {
        {TZLibCompressionLevelType::None, '\x01'},
        {TZLibCompressionLevelType::Fastest, '\x01'},
        {TZLibCompressionLevelType::Default, '\x9c'},
        {TZLibCompressionLevelType::Max, '\xda'},
    };
    // A single operation object serves all eight combinations; each pass sets the level again
    // before compressing.
    auto op = NovoZLibBase64();
    for (const auto& n : niveis) {
        for (TZLibAlgorithmType alg : {TZLibAlgorithmType::Deflate, TZLibAlgorithmType::GZip}) {
            // The tag level*10+algorithm names the combination in any failure output.
            SCOPED_TRACE(int(n.nivel) * 10 + int(alg));
            IZLibMethodsCompression& m = alg == TZLibAlgorithmType::GZip ? op->Compress().GZip() : op->Compress().Deflate();
            const QString b64 = m.Level(n.nivel).Text(texto)->AsString();
            const QByteArray bytes = QByteArray::fromBase64(b64.toLatin1());
            if (alg == TZLibAlgorithmType::Deflate) {
                EXPECT_EQ(bytes[0], '\x78');
                // Deflate keeps the first header byte fixed, and the second varies with the level;
                // None and Fastest share a value.
                EXPECT_EQ(bytes[1], n.segundoByte);
            } else {
                EXPECT_EQ(bytes.left(3), QByteArray("\x1f\x8b\x08"));
            }
            if (n.nivel == TZLibCompressionLevelType::None) {
                // At level None the data is stored uncompressed, and the framing bytes make the
                // output larger than the 3000-byte input.
                EXPECT_GT(bytes.size(), texto.size());
            }
            IZLibMethodsDecompression& d =
                alg == TZLibAlgorithmType::GZip ? op->Decompress().GZip() : op->Decompress().Deflate();
            EXPECT_EQ(d.Text(b64)->AsString(), texto);
        }
    }
    // The level stays on the method object; End climbs back.
    IZLibMethodsCompression& gz = op->Compress().GZip();
    gz.Level(TZLibCompressionLevelType::None);
    // End on the method object returns to its compress/decompress chooser, and End on that returns
    // the operation object itself.
    EXPECT_EQ(&gz.End().End(), op.get());
    // The None level set above still applies here, so the output stays larger than the input.
    EXPECT_GT(QByteArray::fromBase64(gz.Text(texto)->AsString().toLatin1()).size(), texto.size());
}

TEST(ZLibFramework, ArquivosEStreams) {
    QTemporaryDir pasta;
    const QString origem = pasta.filePath("origem.txt");
    QFile f(origem);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("conteudo do arquivo");
    f.close();

    auto op = NovoZLibBase64();
    // FromFile reads the whole file, and the input digest is taken over its bytes.
    const auto c = op->Compress().Deflate().FromFile(origem);
    EXPECT_EQ(c->GetMD5Input(), md5("conteudo do arquivo"));
    const QString b64 = c->AsString();
    EXPECT_EQ(op->Decompress().Deflate().Text(b64)->AsString(), "conteudo do arquivo");

    // Decompressing from a file needs the raw bytes, not Base64.
    const QString comprimido = pasta.filePath("comprimido.bin");
    c->SaveToFile(comprimido);  // the result bytes are the Base64 text
    // The saved Base64 text read as raw deflate fails as bad compressed data, not as an encoding
    // failure, because files are never Base64-decoded.
    const EZLibException e = capturaErro([&] { op->Decompress().Deflate().FromFile(comprimido); });
    EXPECT_FALSE(e.EncodingFail());
    QFile bruto(comprimido);
    ASSERT_TRUE(bruto.open(QIODevice::WriteOnly));
    bruto.write(QByteArray::fromBase64(b64.toLatin1()));
    bruto.close();
    // Once the raw bytes replace the Base64 text, the same call succeeds, and the input digest
    // covers those raw bytes.
    const auto d = op->Decompress().Deflate().FromFile(comprimido);
    EXPECT_EQ(d->Bytes(), "conteudo do arquivo");
    EXPECT_EQ(d->GetMD5Input(), md5(QByteArray::fromBase64(b64.toLatin1())));

    QBuffer stream;
    stream.setData("do stream");
    stream.open(QIODevice::ReadOnly);
    stream.seek(3);  // read from its start anyway
    const auto s = op->Compress().GZip().FromStream(stream);
    QBuffer comprimidoStream;
    // FromStream on decompression also expects raw compressed bytes, so the Base64 result is
    // decoded first.
    comprimidoStream.setData(QByteArray::fromBase64(s->AsString().toLatin1()));
    comprimidoStream.open(QIODevice::ReadOnly);
    const auto ds = op->Decompress().GZip().FromStream(comprimidoStream);
    EXPECT_EQ(ds->GetStream().readAll(), "do stream");

    const QString destino = pasta.filePath("texto.gz.b64");
    // TextToFile writes the Base64 text, so the file is read back through Text rather than
    // FromFile.
    op->Compress().GZip().TextToFile("para arquivo", destino);
    QFile lido(destino);
    ASSERT_TRUE(lido.open(QIODevice::ReadOnly));
    EXPECT_EQ(op->Decompress().GZip().Text(QString::fromLatin1(lido.readAll()))->AsString(), "para arquivo");
    // A missing file raises EInOutError, not EZLibException, so capturaErro would let it through.
    EXPECT_THROW(op->Compress().GZip().FromFile(pasta.filePath("nao_existe")), EInOutError);
}

// Every refusal, with the hint and the flag that say what went wrong.
TEST(ZLibFramework, FalhasComDica) {
    auto op = NovoZLibBase64();
    const QString gz = op->Compress().GZip().Text("conteudo")->AsString();
    const QString zl = op->Compress().Deflate().Text("conteudo")->AsString();
    const QByteArray gzBytes = QByteArray::fromBase64(gz.toLatin1());
    // Cutting the last four bytes removes part of the gzip trailer, so the stream never completes.
    const QString truncado = QString::fromLatin1(gzBytes.left(gzBytes.size() - 4).toBase64());
    // Bytes after a complete gzip member are refused rather than ignored.
    const QString comLixo = QString::fromLatin1((gzBytes + "lixo").toBase64());
    const QString dicaGzip = QString::fromUtf8(
        "Verificar se o valor passado no parâmetro para ser descompactado foi compactado utilizando o algoritimo \"GZip\".");
    // The Deflate hint is the GZip hint with only the algorithm name swapped.
    const QString dicaDeflate = QString(dicaGzip).replace("\"GZip\"", "\"Deflate\"");
    const QString dicaBase64 =
        QString::fromUtf8("Verificar se o valor passado no parâmetro está codificado para ser decoficado.");
    struct Caso {
        const char* nome;
        std::function<void()> faz;
        QString dica;
        bool encodingFail;
        TZLibOperationType operacao;
    };
    // A lone high surrogate has no UTF-8 form, so compression fails with the encoding flag set.
    const QString surrogate = QString("a") + QChar(0xD800);
    const Caso casos[] = {
        {"deflate lido como gzip", [&] { op->Decompress().GZip().Text(zl); }, dicaGzip, false, TZLibOperationType::Decompress},
        {"gzip lido como deflate", [&] { op->Decompress().Deflate().Text(gz); }, dicaDeflate, false, TZLibOperationType::Decompress},
        {"fluxo truncado", [&] { op->Decompress().GZip().Text(truncado); }, dicaGzip, false, TZLibOperationType::Decompress},
        {"lixo depois do fluxo", [&] { op->Decompress().GZip().Text(comLixo); }, dicaGzip, false, TZLibOperationType::Decompress},
        {"vazio", [&] { op->Decompress().GZip().Text(""); }, dicaGzip, false, TZLibOperationType::Decompress},
        {"base64 com caractere de fora", [&] { op->Decompress().GZip().Text(gz.left(8) + "!" + gz.mid(8)); }, dicaBase64, true, TZLibOperationType::Decompress},
        {"base64 com tamanho impossivel", [&] { op->Decompress().GZip().Text(gz + "A"); }, dicaBase64, true, TZLibOperationType::Decompress},
        {"base64 com = no meio", [&] { op->Decompress().GZip().Text("H4=sI"); }, dicaBase64, true, TZLibOperationType::Decompress},
        {"surrogate sozinho", [&] { op->Compress().GZip().Text(surrogate); },
         QString::fromUtf8("Verificar se o valor passado no parâmetro pode ser condificado."), true, TZLibOperationType::Compress},
        {"encoding desconhecido", [&] { op->Compress().GZip().TextEncoding("x", "nao-existe"); },
         QString::fromUtf8("Verificar se o valor passado no parâmetro pode ser condificado."), true, TZLibOperationType::Compress},
        {"utf-8 invalido no resultado", [&] {
             // The one-character text is encoded as a single Latin-1 byte. Decompression then
             // succeeds, and only AsString fails, because that byte is not valid UTF-8.
             const QString b = op->Compress().GZip().TextEncoding(QString::fromLatin1("\xe7"), "ISO-8859-1")->AsString();
             op->Decompress().GZip().Text(b)->AsString();
         },
         "Verificar o Encoding.[UTF-8]", true, TZLibOperationType::Decompress},
    };
    // Every refusal must carry its hint, encoding flag and operation, report mode Base64, and have
    // a non-empty message.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const EZLibException e = capturaErro(c.faz);
        EXPECT_EQ(e.Hint(), c.dica);
        EXPECT_EQ(e.EncodingFail(), c.encodingFail);
        EXPECT_EQ(e.Operation(), c.operacao);
        EXPECT_EQ(e.Mode(), TZLibModeType::Base64);
        EXPECT_FALSE(e.Message().isEmpty());
    }
    const EZLibException e = capturaErro([&] { op->Decompress().GZip().Text(zl); });
    // ToString joins the five fields with CRLF and renders the flag as False or True.
    EXPECT_EQ(e.ToString(), "Mode: Base64\r\nOperation: Decompress\r\nAlgorithm: GZip\r\nEncoding Fail: False\r\nMessage: " +
                                e.Message() + "\r\nHint: " + dicaGzip);
    // Line breaks in the Base64 text are skipped.
    QString quebrado = gz;
    // CRLF inside the text is skipped during decoding, so the round trip still yields the
    // original.
    quebrado.insert(4, "\r\n");
    EXPECT_EQ(op->Decompress().GZip().Text(quebrado)->AsString(), "conteudo");
}

TEST(ZLibFramework, SaidaDaDescompressaoTemLimite) {
    // Four MiB of one repeated byte compresses to under 10000 bytes, so a tiny input can demand a
    // large output.
    const QByteArray grande(4 * 1024 * 1024, 'a');
    const QByteArray bomba = ComprimeBytes(grande, TZLibCompressionLevelType::Max, TZLibAlgorithmType::GZip);
    EXPECT_LT(bomba.size(), 10000);
    // Default limit is 64 MiB, so the 4 MiB output passes unchanged.
    EXPECT_EQ(LimiteDescompressao(), 64LL * 1024 * 1024);
    EXPECT_EQ(DescomprimeBytes(bomba, TZLibAlgorithmType::GZip), grande);
    // The limit is shared state read by later calls, so the test restores it before ending; only
    // EXPECT checks come in between, so the reset always runs.
    DefineLimiteDescompressao(1024 * 1024);
    EXPECT_THROW(DescomprimeBytes(bomba, TZLibAlgorithmType::GZip), ELimiteDescompressao);
    const EZLibException e = capturaErro(
        [&] { NovoZLibBase64()->Decompress().GZip().Text(QString::fromLatin1(bomba.toBase64())); });
    // Through the Base64 wrapper, ELimiteDescompressao surfaces as EZLibException with the general
    // hint.
    EXPECT_EQ(e.Hint(), "Erro geral.");
    // Exactly at the limit is still fine.
    EXPECT_EQ(DescomprimeBytes(ComprimeBytes(QByteArray(1024 * 1024, 'b'), TZLibCompressionLevelType::Max,
                                             TZLibAlgorithmType::Deflate),
                               TZLibAlgorithmType::Deflate)
                  .size(),
              1024 * 1024);
    // Zero does not mean "no limit"; it restores the 64 MiB default, as the next check shows.
    DefineLimiteDescompressao(0);
    EXPECT_EQ(LimiteDescompressao(), 64LL * 1024 * 1024);
}

TEST(ZLibFramework, Base64) {
    EXPECT_EQ(CodificaBase64Linhas(QByteArray()), "");
    // Fifty-seven bytes make exactly 76 characters, followed by one CRLF, 78 in all.
    const QByteArray l57 = CodificaBase64Linhas(QByteArray(57, 'x'));
    EXPECT_EQ(l57.size(), 78);
    EXPECT_TRUE(l57.endsWith("\r\n"));
    // With 58 bytes the first 57 fill the 76-character line and its CRLF, and the last byte alone
    // becomes a padded group.
    const QByteArray l58 = CodificaBase64Linhas(QByteArray(58, 'x'));
    EXPECT_EQ(l58.mid(76, 2), "\r\n");
    EXPECT_EQ(l58.mid(78), "eA==");
    // Missing padding and embedded whitespace are accepted. A length leaving one character over,
    // misplaced or excess '=', and foreign characters all fail, and a failure returns empty bytes.
    struct { const char* texto; bool ok; const char* bytes; } casos[] = {
        {"YWJj", true, "abc"}, {"YWJ", true, "ab"}, {"YQ==", true, "a"}, {"YQ", true, "a"},
        {"YW\r\nJj", true, "abc"}, {" YWJj\t", true, "abc"}, {"", true, ""},
        {"Y", false, ""}, {"YQ=", false, ""}, {"YW=j", false, ""}, {"YWJj====", false, ""},
        {"Y!Jj", false, ""}, {"YWJj-", false, ""}, {"=YWJ", false, ""},
    };
    for (const auto& c : casos) {
        bool ok = false;
        const QByteArray r = DecodificaBase64(QString::fromLatin1(c.texto), &ok);
        EXPECT_EQ(ok, c.ok) << c.texto;
        EXPECT_EQ(r, QByteArray(c.bytes)) << c.texto;
    }
}
