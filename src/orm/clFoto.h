#pragma once
// Pictures of photo columns (FotoBytea) as text an entity can carry: the
// picture shrunk to fit 420 x 420 pixels, encoded as JPEG, in Base64.
#include <QString>

class QImage;
class TCampo;

// Base64 (no line breaks) of the field's picture as a JPEG of at most
// 420 x 420 pixels; empty for a NULL or empty field, content that is no
// picture the loader knows, or an encoder failure. Never raises.
QString FotoParaBase64(const TCampo& campo);
// Shrinks the picture in place to fit largura x altura, keeping its
// proportions (integer division); never enlarges. A side never drops below
// one pixel.
void RedimensionaImagem(QImage& imagem, int largura, int altura);
// Base64 (no line breaks) of the picture encoded as JPEG with the encoder's
// default settings. Raises Exception when the encoder fails.
QString JpegParaBase64(const QImage& imagem);
