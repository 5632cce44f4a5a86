/*
 * Writes JSON strings, integers, doubles and currency values into a QString, and reads number
 * tokens back as integers, doubles or ten-thousandth counts. separa holds the shared number
 * grammar: JsonNumeroValido, JsonLeReal and JsonLeMoeda all run it first and reject what it
 * rejects, while JsonLeInteiro checks its own narrower form. The integer and currency writers
 * share digitos and magnitude, so the smallest qint64 prints without signed overflow. Each reader
 * sets its output only on success.
 */
#include "orm/json/jsonbrutils.h"

#include "plataforma/excecao.h"

#include <charconv>
#include <cstring>
#include <cmath>
#include <limits>
#include <string>

namespace {

const char hexa[] = "0123456789ABCDEF";

bool precisaEscape(char16_t c) { return c < 0x20 || c == u'"' || c == u'\\'; }

// Decimal digits of a magnitude, right-aligned in buf; returns the start.
char* digitos(quint64 m, char* fim) {
    // Fills backwards from fim, so up to 20 characters before it must be free; the do-while writes
    // "0" for zero rather than nothing.
    char* p = fim;
    do {
        *--p = static_cast<char>('0' + m % 10);
        m /= 10;
    } while (m);
    return p;
}

// Negates in unsigned arithmetic, so the smallest qint64 gives 2^63, which signed negation could
// not hold.
quint64 magnitude(qint64 v) { return v < 0 ? ~static_cast<quint64>(v) + 1 : static_cast<quint64>(v); }

// Splits a valid token into its parts (views into the token).
struct Partes {
    bool negativo = false;
    QStringView inteiro, fracao;
    qint64 expoente = 0;
    bool expoenteEstourou = false;
};

// The whole token must match; a "." or exponent marker needs at least one digit after it. Example:
// "-1.5e+3" gives negativo, inteiro "1", fracao "5", expoente 3.
bool separa(QStringView t, Partes& r) {
    qsizetype i = 0;
    const qsizetype n = t.size();
    if (i < n && t[i] == u'-') {
        r.negativo = true;
        ++i;
    }
    const qsizetype ini = i;
    while (i < n && t[i] >= u'0' && t[i] <= u'9') ++i;
    if (i == ini) return false;
    r.inteiro = t.sliced(ini, i - ini);
    if (i < n && t[i] == u'.') {
        const qsizetype f = ++i;
        while (i < n && t[i] >= u'0' && t[i] <= u'9') ++i;
        if (i == f) return false;
        r.fracao = t.sliced(f, i - f);
    }
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        bool neg = false;
        if (i < n && (t[i] == u'+' || t[i] == u'-')) neg = t[i++] == u'-';
        const qsizetype e = i;
        qint64 v = 0;
        while (i < n && t[i] >= u'0' && t[i] <= u'9') {
            // Once the value reaches 100000000, further digits only set expoenteEstourou, so
            // expoente stays below 10^9; JsonLeMoeda checks that flag.
            if (v < 100000000) v = v * 10 + (t[i].unicode() - u'0');
            else r.expoenteEstourou = true;
            ++i;
        }
        if (i == e) return false;
        r.expoente = neg ? -v : v;
    }
    return i == n;
}

}  // namespace

void JsonAcrescentaTexto(QString& s, QStringView texto) {
    const char16_t* p = texto.utf16();
    const qsizetype n = texto.size();
    qsizetype i = 0;
    while (i < n && !precisaEscape(p[i])) ++i;
    s.append(QLatin1Char('"'));
    if (i == n) {
        s.append(texto);
        s.append(QLatin1Char('"'));
        return;
    }
    s.append(texto.first(i));
    for (; i < n; ++i) {
        const char16_t c = p[i];
        if (!precisaEscape(c)) {
            qsizetype j = i + 1;
            while (j < n && !precisaEscape(p[j])) ++j;
            s.append(texto.sliced(i, j - i));
            // j - 1 because the loop's ++i then lands on p[j], the character that ended the run.
            i = j - 1;
            continue;
        }
        switch (c) {
            case u'\b': s.append(QLatin1String("\\b")); break;
            case u'\t': s.append(QLatin1String("\\t")); break;
            case u'\n': s.append(QLatin1String("\\n")); break;
            case u'\f': s.append(QLatin1String("\\f")); break;
            case u'\r': s.append(QLatin1String("\\r")); break;
            case u'"': s.append(QLatin1String("\\\"")); break;
            case u'\\': s.append(QLatin1String("\\\\")); break;
            default: {
                const char u[6] = {'\\', 'u', '0', '0', hexa[(c >> 4) & 0xF], hexa[c & 0xF]};
                s.append(QLatin1String(u, 6));
            }
        }
    }
    s.append(QLatin1Char('"'));
}

QString JsonTexto(QStringView texto) {
    QString s;
    s.reserve(texto.size() + 2);
    JsonAcrescentaTexto(s, texto);
    return s;
}

void JsonAcrescentaInteiro(QString& s, qint64 v) {
    char buf[24];
    char* fim = buf + sizeof buf;
    char* p = digitos(magnitude(v), fim);
    if (v < 0) *--p = '-';
    s.append(QLatin1String(p, fim - p));
}

void JsonAcrescentaReal(QString& s, double v) {
    if (!std::isfinite(v))
        throw EConvertError(std::isnan(v) ? QStringLiteral("NaN não tem forma em JSON.")
                                          : QStringLiteral("Infinito não tem forma em JSON."));
    // Handled apart because to_chars would write "-0" for negative zero.
    if (v == 0.0) {  // also -0
        s.append(QLatin1Char('0'));
        return;
    }
    char buf[40];
    // Precision 15 drops trailing zeros and switches to scientific form when the exponent is below
    // -4 or at least 15: 0.0001 stays "0.0001", while 0.00001 becomes "1e-05" and then "1E-5".
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    char* fim = r.ptr;
    // "1e+20" -> "1E20", "1.5e-07" -> "1.5E-7"
    char* e = buf;
    while (e < fim && *e != 'e') ++e;
    if (e == fim) {
        s.append(QLatin1String(buf, fim - buf));
        return;
    }
    char saida[40];
    qsizetype n = e - buf;
    std::memcpy(saida, buf, static_cast<size_t>(n));
    saida[n++] = 'E';
    const char* q = e + 1;
    // Only a minus sign is kept; leading exponent zeros are then skipped, always keeping the last
    // digit.
    if (*q == '-') saida[n++] = '-';
    if (*q == '+' || *q == '-') ++q;
    while (q < fim - 1 && *q == '0') ++q;
    while (q < fim) saida[n++] = *q++;
    s.append(QLatin1String(saida, n));
}

void JsonAcrescentaMoeda(QString& s, qint64 dezMilesimos) {
    const quint64 m = magnitude(dezMilesimos);
    char buf[32];
    char* fim = buf + sizeof buf;
    char* p = fim;
    // Trailing zeros of the four decimals are stripped, inner zeros kept: 125000 gives ".5" then
    // "12.5"; -1 gives ".0001" then "-0.0001".
    quint64 frac = m % 10000;
    if (frac) {
        int casas = 4;
        while (frac % 10 == 0) {
            frac /= 10;
            --casas;
        }
        for (int i = 0; i < casas; ++i) {
            *--p = static_cast<char>('0' + frac % 10);
            frac /= 10;
        }
        *--p = '.';
    }
    p = digitos(m / 10000, p);
    if (dezMilesimos < 0) *--p = '-';
    s.append(QLatin1String(p, fim - p));
}

bool JsonNumeroValido(QStringView token) {
    Partes p;
    return separa(token, p);
}

bool JsonLeInteiro(QStringView token, qint64& v) {
    qsizetype i = 0;
    const qsizetype n = token.size();
    // Only an optional minus and digits: "1.0" and "1e3" fail here, and "-0" gives 0.
    const bool neg = n > 0 && token[0] == u'-';
    if (neg) ++i;
    if (i == n) return false;
    quint64 m = 0;
    for (; i < n; ++i) {
        const char16_t c = token[i].unicode();
        if (c < u'0' || c > u'9') return false;
        const quint64 d = c - u'0';
        // Fails before the accumulator could wrap, so a very long digit string is refused rather
        // than misread.
        if (m > (std::numeric_limits<quint64>::max() - d) / 10) return false;
        m = m * 10 + d;
    }
    const quint64 limite = neg ? quint64(1) << 63 : (quint64(1) << 63) - 1;
    if (m > limite) return false;
    v = neg ? static_cast<qint64>(~m + 1) : static_cast<qint64>(m);
    return true;
}

bool JsonLeReal(QStringView token, double& v) {
    Partes p;
    if (!separa(token, p)) return false;
    char pilha[64];
    std::string grande;
    char* buf = pilha;
    // Tokens of 64 characters or more go to a heap buffer; separa has already checked them, so
    // each unit is ASCII and narrows without loss.
    if (token.size() >= qsizetype(sizeof pilha)) {
        grande.resize(static_cast<size_t>(token.size()));
        buf = grande.data();
    }
    for (qsizetype i = 0; i < token.size(); ++i) buf[i] = static_cast<char>(token[i].unicode());
    double d = 0.0;
    const auto r = std::from_chars(buf, buf + token.size(), d);
    if (r.ec == std::errc::result_out_of_range) {
        // Too large is an error; too small is zero. The first significant
        // digit's place tells them apart.
        qint64 lugar = p.expoente;
        // Example: "1e400" gives lugar 400 + 1 = 401 and fails; "0.001e-400" has no significant
        // integer digit, so lugar is -400 - 2 = -402 and the result is a signed zero.
        qsizetype z = 0;
        while (z < p.inteiro.size() && p.inteiro[z] == u'0') ++z;
        if (z < p.inteiro.size()) {
            lugar += p.inteiro.size() - z;
        } else {
            qsizetype f = 0;
            while (f < p.fracao.size() && p.fracao[f] == u'0') ++f;
            lugar -= f;
        }
        if (lugar > 0) return false;
        d = p.negativo ? -0.0 : 0.0;
    } else if (r.ec != std::errc() || r.ptr != buf + token.size()) {
        return false;
    }
    if (!std::isfinite(d)) return false;
    v = d;
    return true;
}

bool JsonLeMoeda(QStringView token, qint64& dezMilesimos) {
    Partes p;
    if (!separa(token, p)) return false;
    if (p.expoenteEstourou) {
        // An exponent of nine or more digits: a negative one leaves less than
        // a ten-thousandth (0, as a double underflows to 0), and so does any
        // exponent on a zero; a positive one on any other digits overflows.
        bool zero = true;
        for (QStringView parte : {p.inteiro, p.fracao})
            for (QChar c : parte)
                if (c != u'0') zero = false;
        if (!zero && p.expoente > 0) return false;
        dezMilesimos = 0;
        return true;
    }
    // All digits of the number, without leading zeros, and the power of ten
    // that scales them to ten-thousandths.
    QString todos = p.inteiro.toString() + p.fracao.toString();
    // One digit is always kept, so "000" leaves "0".
    qsizetype z = 0;
    while (z < todos.size() - 1 && todos[z] == u'0') ++z;
    const QStringView d = QStringView(todos).sliced(z);
    // The power of ten that turns the digits into ten-thousandths: "12.5" has d "125" and escala 0
    // - 1 + 4 = 3, giving 125000.
    const qint64 escala = p.expoente - p.fracao.size() + 4;
    const qint64 manter = d.size() + escala;  // digits left after scaling down
    // 128 bits so m * 10 + 9 cannot wrap, since m never exceeds maximo before a multiply.
    unsigned __int128 m = 0;
    // Largest magnitude: 2^63 for a negative value, 2^63 - 1 otherwise.
    unsigned __int128 maximo = static_cast<unsigned __int128>(1) << 63;
    if (!p.negativo) maximo -= 1;
    auto acumula = [&](char16_t c) {
        m = m * 10 + static_cast<unsigned>(c - u'0');
        return m <= maximo;
    };
    if (escala >= 0) {
        // Also keeps a huge exponent from driving the loop below escala times; "0e999" passes with
        // m 0.
        if (d.size() + escala > 20) {
            // Only zero fits when scaled by that much.
            if (!(d.size() == 1 && d[0] == u'0')) return false;
        } else {
            for (QChar c : d)
                if (!acumula(c.unicode())) return false;
            for (qint64 k = 0; k < escala; ++k)
                if (!acumula(u'0')) return false;
        }
    } else {
        if (manter > 20) return false;
        for (qint64 k = 0; k < manter; ++k)
            if (!acumula(d[k].unicode())) return false;
        // Half away from zero on the first dropped digit.
        const char16_t seguinte = manter >= 0 && manter < d.size() ? d[manter].unicode() : u'0';
        if (seguinte >= u'5') {
            ++m;
            if (m > maximo) return false;
        }
    }
    const quint64 mag = static_cast<quint64>(m);
    // The sign goes on last, so rounding is symmetric, and a negative token that rounds to 0 gives
    // 0.
    dezMilesimos = p.negativo ? static_cast<qint64>(~mag + 1) : static_cast<qint64>(mag);
    return true;
}
