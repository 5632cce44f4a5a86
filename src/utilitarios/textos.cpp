#include "utilitarios/textos.h"

#include "compactacao/zlibframework.h"

QString AparaTexto(const QString& s) {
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
