/*
 * Plain text routines: trimming, quoting for SQL, cutting, gzip-and-Base64 packing, a strict
 * integer reader, and the platform's delimited-text splitter, which the address check builds on.
 */
#include "utilitarios/textos.h"

#include "compactacao/zlibframework.h"
#include "plataforma/excecao.h"

QString AparaTexto(const QString& s) {
    // Everything at or below U+0020 counts as blank, so tabs and line breaks go too: "  ab\t"
    // gives "ab".
    qsizetype inicio = 0;
    qsizetype fim = s.size();
    while (inicio < fim && s[inicio].unicode() <= ' ') ++inicio;
    while (fim > inicio && s[fim - 1].unicode() <= ' ') --fim;
    return s.mid(inicio, fim - inicio);
}

QString EscapaTextoSQL(const QString& s) {
    QString r = s;
    r.replace(QLatin1Char('\''), QLatin1Char(' '));
    r.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    return r;
}

QString CortaTexto(const QString& s, int quantidade) {
    if (quantidade <= 0) return QString();
    return s.left(quantidade);
}

QString CompactaTextoGzip(const QString& texto) {
    return NovoZLibBase64()
        ->Compress()
        .GZip()
        .Level(TZLibCompressionLevelType::Max)
        .Text(texto)
        ->AsStringEncoding(QByteArrayLiteral("UTF-8"));
}

int StrToInt(const QString& texto) {
    bool ok = false;
    int v = 0;
    // "$FF" and "0x1A" read as hexadecimal (255 and 26). An empty text, or one ending in a blank,
    // leaves ok false and raises.
    if (texto.startsWith(QLatin1Char('$')))
        v = texto.mid(1).toInt(&ok, 16);
    else if (texto.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = texto.mid(2).toInt(&ok, 16);
    else if (!texto.isEmpty() && !texto.back().isSpace())
        v = texto.toInt(&ok, 10);
    if (!ok) throw EConvertError(QStringLiteral("O valor \"%1\" não é válido para o tipo número inteiro.").arg(texto));
    return v;
}

void Split(QChar delimitador, const QString& entrada, QStringList& lista) {
    lista.clear();
    const QChar aspas = QLatin1Char('"');
    const int n = static_cast<int>(entrada.size());
    auto branco = [&](int i) { return i < n && entrada[i] > QChar(0) && entrada[i] <= QLatin1Char(' '); };
    int p = 0;
    while (branco(p)) ++p;
    while (p < n) {
        QString parte;
        if (entrada[p] == aspas) {
            // Quoted part: doubled quotes stand for one.
            ++p;
            while (p < n) {
                if (entrada[p] == aspas) {
                    if (p + 1 < n && entrada[p + 1] == aspas) {
                        parte += aspas;
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                parte += entrada[p++];
            }
        } else {
            // An unquoted part ends at a blank, at any control character or at the delimiter.
            const int inicio = p;
            while (p < n && entrada[p] > QLatin1Char(' ') && entrada[p] != delimitador) ++p;
            parte = entrada.mid(inicio, p - inicio);
        }
        lista << parte;
        while (branco(p)) ++p;
        if (p < n && entrada[p] == delimitador) {
            // A delimiter at the very end adds an empty last part: "a,b," gives a, b and an empty
            // text. Likewise, "a,,b" gives a, an empty text and b.
            if (p + 1 == n) lista << QString();
            do {
                ++p;
            } while (branco(p));
        }
    }
}

bool fncIsIP(const QString& texto) {
    QStringList partes;
    // Each part goes through StrToInt, so "256.1" gives false while "a.1" raises EConvertError. An
    // empty text yields no parts and gives true.
    Split(QLatin1Char('.'), texto, partes);
    bool resultado = true;
    for (const QString& parte : partes)
        if (StrToInt(parte) > 255) resultado = false;
    return resultado;
}
