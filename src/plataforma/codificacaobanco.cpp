#include "plataforma/codificacaobanco.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <array>

namespace {

// The characters of Windows-1252 at bytes 0x80-0x9F (0x81, 0x8D, 0x8F,
// 0x90 and 0x9D have none), sorted.
constexpr std::array<char32_t, 27> kWindows1252Altos = {
    0x0152, 0x0153, 0x0160, 0x0161, 0x0178, 0x017D, 0x017E, 0x0192, 0x02C6, 0x02DC, 0x2013, 0x2014, 0x2018, 0x2019,
    0x201A, 0x201C, 0x201D, 0x201E, 0x2020, 0x2021, 0x2022, 0x2026, 0x2030, 0x2039, 0x203A, 0x20AC, 0x2122};

enum class Regra { Tudo, Latin1, Windows1252 };

Regra regraDe(const QString& codificacao) {
    const QString n = codificacao.trimmed().toUpper();
    if (n == QLatin1String("LATIN1") || n == QLatin1String("ISO_8859_1") || n == QLatin1String("ISO88591"))
        return Regra::Latin1;
    if (n == QLatin1String("WIN1252") || n == QLatin1String("WINDOWS1252") || n == QLatin1String("CP1252"))
        return Regra::Windows1252;
    return Regra::Tudo;
}

bool guarda(Regra r, char32_t c) {
    if (c == 0) return false;
    switch (r) {
    case Regra::Tudo:
        return true;
    case Regra::Latin1:
        return c <= 0xFF;
    case Regra::Windows1252:
        return c < 0x80 || (c >= 0xA0 && c <= 0xFF) ||
               std::binary_search(kWindows1252Altos.begin(), kWindows1252Altos.end(), c);
    }
    return true;
}

}  // namespace

bool CodificacaoGuarda(const QString& codificacao, char32_t c) { return guarda(regraDe(codificacao), c); }

QString CaracteresForaDaCodificacao(const QString& texto, const QString& codificacao) {
    const Regra r = regraDe(codificacao);
    QString fora;
    if (r == Regra::Tudo && !texto.contains(QChar(0))) return fora;
    for (const char32_t c : texto.toUcs4()) {
        if (guarda(r, c)) continue;
        const QString letra = QString::fromUcs4(&c, 1);
        if (!fora.contains(letra)) fora += letra;
    }
    return fora;
}

QString SoCaracteresDaCodificacao(const QString& texto, const QString& codificacao) {
    const Regra r = regraDe(codificacao);
    QString resto;
    for (const char32_t c : texto.toUcs4())
        if (guarda(r, c)) resto += QString::fromUcs4(&c, 1);
    return resto;
}

namespace {
// The characters as a message names them: blanks and controls by their
// code, so that the user can tell which one it is.
QString nomeiaCaracteres(const QString& caracteres) {
    QStringList letras;
    for (const char32_t c : caracteres.toUcs4())
        letras << (QChar::isPrint(c) && !QChar::isSpace(c)
                       ? QString::fromUcs4(&c, 1)
                       : QStringLiteral("U+") + QString::number(static_cast<uint>(c), 16).toUpper().rightJustified(4, u'0'));
    return letras.join(QLatin1Char(' '));
}
}  // namespace

QString MensagemCaracteresForaDoBanco(const QString& campo, const QString& caracteres, const QString& codificacao) {
    return QStringLiteral("O campo '%1' contém caracteres que o banco de dados (%2) não aceita: %3")
        .arg(campo, codificacao, nomeiaCaracteres(caracteres));
}

QString MensagemErroCodificacao(const QString& mensagem, const QString& estadoSql) {
    if (estadoSql != QLatin1String("22P05")) return mensagem;
    static const QRegularExpression byte(QStringLiteral("0x([0-9a-fA-F]{2})"));
    static const QRegularExpression nome(QStringLiteral("\"([A-Za-z0-9_]+)\"[^\"]*$"));
    QByteArray bytes;
    for (auto it = byte.globalMatch(mensagem); it.hasNext();)
        bytes.append(static_cast<char>(it.next().captured(1).toInt(nullptr, 16)));
    const QString caracteres = QString::fromUtf8(bytes);
    const QString codificacao = nome.match(mensagem).captured(1);
    if (caracteres.isEmpty() || codificacao.isEmpty()) return mensagem;
    return QStringLiteral("O texto informado contém caracteres que o banco de dados (%1) não aceita: %2")
        .arg(codificacao, nomeiaCaracteres(caracteres));
}
