/*
 * Turns a photo column's bytes into Base64 JPEG text. FotoParaBase64 loads the field's bytes into
 * an image, RedimensionaImagem shrinks it to fit 420 x 420, and JpegParaBase64 encodes it and
 * writes it as Base64. Any failure along the way gives an empty string.
 */
#include "orm/clFoto.h"

#include "plataforma/consulta.h"
#include "plataforma/excecao.h"

#include <QBuffer>
#include <QImage>

#include <algorithm>

void RedimensionaImagem(QImage& imagem, int largura, int altura) {
    const int w = imagem.width(), h = imagem.height();
    if (w <= 0 || h <= 0) return;
    int novaW = 0, novaH = 0;
    // Only the longer side is held to its limit: a landscape picture against largura, a square or
    // portrait one against altura. For example, 1000 x 500 in 420 x 420 gives 420 x 210 (500 * 420
    // / 1000).
    if (w > h) {
        if (largura < w) {
            novaW = largura;
            // The product is taken in 64 bits, so a large side times the limit cannot overflow an
            // int.
            novaH = static_cast<int>(static_cast<qint64>(h) * largura / w);
        }
    } else if (altura < h) {
        novaW = static_cast<int>(static_cast<qint64>(w) * altura / h);
        novaH = altura;
    }
    // When both sizes are still zero, no side was over its limit and the picture is left as it is.
    if (novaW == 0 && novaH == 0) return;
    // A very thin picture keeps a line of pixels instead of vanishing.
    imagem = imagem.scaled(std::max(novaW, 1), std::max(novaH, 1), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QString JpegParaBase64(const QImage& imagem) {
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    if (imagem.isNull() || !imagem.save(&buffer, "JPEG"))
        throw Exception(QStringLiteral("Não foi possível gravar a imagem como JPEG."));
    return QString::fromLatin1(jpeg.toBase64());
}

QString FotoParaBase64(const TCampo& campo) {
    try {
        if (campo.IsNull()) return QString();
        QImage imagem;
        if (!imagem.loadFromData(campo.AsBytes())) return QString();
        RedimensionaImagem(imagem, 420, 420);
        return JpegParaBase64(imagem);
    } catch (...) {
        return QString();
    }
}
