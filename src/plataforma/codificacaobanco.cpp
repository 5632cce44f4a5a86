#include "plataforma/codificacaobanco.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <array>
#include <map>
#include <QHash>
#include <QMutex>

namespace {

// The characters of Windows-1252 at bytes 0x80-0x9F (0x81, 0x8D, 0x8F,
// 0x90 and 0x9D have none), sorted.
constexpr std::array<char32_t, 27> kWindows1252Altos = {
    0x0152, 0x0153, 0x0160, 0x0161, 0x0178, 0x017D, 0x017E, 0x0192, 0x02C6, 0x02DC, 0x2013, 0x2014, 0x2018, 0x2019,
    0x201A, 0x201C, 0x201D, 0x201E, 0x2020, 0x2021, 0x2022, 0x2026, 0x2030, 0x2039, 0x203A, 0x20AC, 0x2122};

enum class Regra { Tudo, Latin1, Windows1252, Ascii, Bmp, Latin1MySQL };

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
    case Regra::Ascii:
        return c < 0x80;
    case Regra::Bmp:
        return c <= 0xFFFF;
    case Regra::Latin1MySQL:
        // MySQL's latin1 is Windows-1252 whose five empty bytes stand for
        // the controls of the same code.
        return guarda(Regra::Windows1252, c) || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
    }
    return true;
}

Regra regraMySQL(const QString& conjunto) {
    const QString n = conjunto.trimmed().toLower();
    if (n == QLatin1String("latin1")) return Regra::Latin1MySQL;
    if (n == QLatin1String("ascii")) return Regra::Ascii;
    if (n == QLatin1String("utf8") || n == QLatin1String("utf8mb3")) return Regra::Bmp;
    return Regra::Tudo;
}

}  // namespace

QString CaracteresForaDoConjuntoMySQL(const QString& texto, const QString& conjunto) {
    const Regra r = regraMySQL(conjunto);
    QString fora;
    if (r == Regra::Tudo) return fora;
    for (const char32_t c : texto.toUcs4()) {
        if (c == 0 || guarda(r, c)) continue;
        const QString letra = QString::fromUcs4(&c, 1);
        if (!fora.contains(letra)) fora += letra;
    }
    return fora;
}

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

namespace {
bool ehSqlAscii(const QString& codificacao) {
    return codificacao.trimmed().compare(QLatin1String("SQL_ASCII"), Qt::CaseInsensitive) == 0;
}
}  // namespace

qsizetype ComprimentoNoBanco(const QString& texto, const QString& codificacao) {
    qsizetype fim = texto.size();
    while (fim > 0 && texto[fim - 1] == QLatin1Char(' ')) --fim;
    const QStringView conta = QStringView(texto).left(fim);
    if (ehSqlAscii(codificacao)) return conta.toUtf8().size();
    return conta.toUcs4().size();
}

QString MensagemTextoLongoParaOBanco(const QString& campo, int maximo, qsizetype comprimento,
                                     const QString& codificacao) {
    if (ehSqlAscii(codificacao))
        return QStringLiteral("O campo '%1' aceita no máximo %2 bytes no banco de dados (%3), em que cada letra "
                              "acentuada ocupa mais de um; o texto informado ocupa %4.")
            .arg(campo)
            .arg(maximo)
            .arg(codificacao)
            .arg(comprimento);
    return QStringLiteral("O campo '%1' aceita no máximo %2 caracteres no banco de dados (%3); o texto informado "
                          "tem %4.")
        .arg(campo)
        .arg(maximo)
        .arg(codificacao)
        .arg(comprimento);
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

// ---- Letter case ----------------------------------------------------------

namespace {

bool ehSubstituto(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// A letter's small letter. Qt gives none, character for character, for a
// capital whose small form is written with more than one character: "İ" is
// "i" followed by a combining dot; its letter is then the first of them.
char32_t minuscula(char32_t c) {
    const char32_t l = QChar::toLower(c);
    if (l != c || !(QChar::isUpper(c) || QChar::category(c) == QChar::Letter_Titlecase)) return l;
    const QList<uint> texto = QString::fromUcs4(&c, 1).toLower().toUcs4();
    if (texto.size() < 2) return c;
    for (qsizetype i = 1; i < texto.size(); ++i)
        if (!QChar::isMark(texto[i])) return c;
    return texto[0];
}

// The key of a letter's case family: the capital of its small letter (so
// that "ß" and "ẞ", "İ", "ı", "I" and "i", "µ" and "μ", "K" and the Kelvin
// sign share one).
char32_t chaveFamilia(char32_t c) { return QChar::toUpper(minuscula(c)); }

struct Familias {
    // letter -> the letter of its family the encoding holds that it is
    // taken to; only letters whose family has two or more held letters.
    QHash<char32_t, char32_t> destino;
    QString letras;  // the keys in code point order
};

const Familias& familias(const QString& codificacao) {
    // A map: what it hands out stays where it is when another rule is added.
    static std::map<int, Familias> porRegra;
    static QMutex trava;
    const Regra r = regraDe(codificacao);
    QMutexLocker l(&trava);
    auto it = porRegra.find(static_cast<int>(r));
    if (it != porRegra.end()) return it->second;
    QHash<char32_t, QList<char32_t>> membros;
    for (char32_t c = 1; c <= 0x10FFFF; ++c) {
        if (ehSubstituto(c) || !guarda(r, c)) continue;
        const char32_t k = chaveFamilia(c);
        if (k == c && minuscula(c) == c && QChar::toUpper(c) == c) continue;  // no other case of its own
        membros[k].append(c);
    }
    // A key that no other case reaches from itself is still a member of its
    // family ("ß" has no capital of its own; "ẞ" is its capital).
    for (auto m = membros.begin(); m != membros.end(); ++m) {
        const char32_t k = m.key();
        if (!ehSubstituto(k) && guarda(r, k) && chaveFamilia(k) == k && !m.value().contains(k)) m.value().append(k);
    }
    Familias f;
    QList<char32_t> todas;
    for (auto m = membros.cbegin(); m != membros.cend(); ++m) {
        if (m.value().size() < 2) continue;
        const char32_t k = m.key();
        const char32_t alvo = guarda(r, k) && !ehSubstituto(k) ? k : *std::min_element(m.value().begin(), m.value().end());
        for (char32_t c : m.value()) {
            f.destino.insert(c, alvo);
            todas.append(c);
        }
    }
    std::sort(todas.begin(), todas.end());
    for (char32_t c : todas) f.letras += QString::fromUcs4(&c, 1);
    return porRegra.emplace(static_cast<int>(r), std::move(f)).first->second;
}

}  // namespace

QString LetrasComOutraCaixa(const QString& codificacao) {
    if (ehSqlAscii(codificacao)) return QString();
    return familias(codificacao).letras;
}

char32_t LetraDaFamilia(const QString& codificacao, char32_t c) {
    return familias(codificacao).destino.value(c, c);
}

TDobraCaixa DobraCaixaDoServidor(const QString& codificacao, const QString& letras, const QString& maiusculas) {
    const QList<uint> de = letras.toUcs4();
    const QList<uint> servidor = maiusculas.toUcs4();
    TDobraCaixa d;
    d.soAscii = ehSqlAscii(codificacao);
    if (d.soAscii || de.size() != servidor.size()) return d;
    // What upper() gives -> the letter it must end as. The first letter
    // that decides a character wins; one upper() already leaves right is
    // kept as it is.
    QHash<char32_t, char32_t> mapa;
    QList<char32_t> ordem;
    for (qsizetype i = 0; i < de.size(); ++i) {
        const char32_t s = servidor[i];
        const char32_t alvo = LetraDaFamilia(codificacao, de[i]);
        if (mapa.contains(s)) continue;
        mapa.insert(s, alvo);
        ordem.append(s);
    }
    for (char32_t s : ordem) {
        const char32_t alvo = mapa.value(s);
        if (alvo == s) continue;
        d.de += QString::fromUcs4(&s, 1);
        d.para += QString::fromUcs4(&alvo, 1);
    }
    return d;
}

QString TDobraCaixa::SqlCom(const QString& expressao, const QString& sqlDe, const QString& sqlPara) const {
    const QString maiusculas = QStringLiteral("upper(") + expressao + QLatin1Char(')');
    if (!Traduz()) return maiusculas;
    return QStringLiteral("translate(%1, cast(%2 as text), cast(%3 as text))").arg(maiusculas, sqlDe, sqlPara);
}

QString TDobraCaixa::Sql(const QString& expressao, const QString& parametro) const {
    return SqlCom(expressao, QLatin1Char(':') + parametro + QStringLiteral("_de"),
                  QLatin1Char(':') + parametro + QStringLiteral("_para"));
}

QList<QPair<QString, QVariant>> TDobraCaixa::Parametros(const QString& parametro) const {
    if (mysql || de.isEmpty()) return {};
    return {{parametro + QStringLiteral("_de"), QVariant(de)}, {parametro + QStringLiteral("_para"), QVariant(para)}};
}

QString TDobraCaixa::Texto(const QString& texto) const {
    if (!soAscii) return DobraTexto(texto);
    QString r = texto;
    for (QChar& c : r)
        if (c.unicode() >= u'a' && c.unicode() <= u'z') c = QChar(char16_t(c.unicode() - 32));
    return r;
}

QString DobraTexto(const QString& texto) {
    // The families of every character are worked out at the first letter
    // outside ASCII (a text of ASCII alone, as the login's lists, never
    // waits for them). What `familias` hands out stays where it is.
    const Familias* f = nullptr;
    QString r;
    r.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const char16_t u = texto[i].unicode();
        if (u < 0x80) {
            r += QChar(u >= u'a' && u <= u'z' ? char16_t(u - 32) : u);
            continue;
        }
        char32_t c = u;
        if (QChar::isHighSurrogate(u) && i + 1 < texto.size() && texto[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(u, texto[++i].unicode());
        if (!f) {
            static const Familias& todas = familias(QStringLiteral("UTF8"));
            f = &todas;
        }
        const char32_t d = f->destino.value(c, c);
        if (QChar::requiresSurrogates(d)) {
            r += QChar(QChar::highSurrogate(d));
            r += QChar(QChar::lowSurrogate(d));
        } else {
            r += QChar(static_cast<char16_t>(d));
        }
    }
    return r;
}
