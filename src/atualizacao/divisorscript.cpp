#include "atualizacao/divisorscript.h"

namespace {

bool ehLetraIdentificador(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

bool ehInicioTag(QChar c) { return c.isLetter() || c == u'_'; }

// At s[i] == '$': the length of a dollar-quote opener ($$ or $tag$), or 0
// when the "$" starts no quote (a positional parameter such as $1).
qsizetype aberturaDolar(const QString& s, qsizetype i) {
    const qsizetype n = s.size();
    qsizetype j = i + 1;
    if (j < n && s[j] == u'$') return 2;
    if (j >= n || !ehInicioTag(s[j])) return 0;
    ++j;
    while (j < n && (s[j].isLetterOrNumber() || s[j] == u'_')) ++j;
    if (j < n && s[j] == u'$') return j - i + 1;
    return 0;
}

// At s[i] == delimitador: the position just after the closing delimiter (a
// doubled delimiter stands for itself; with `escape`, a backslash escapes the
// next character), or the end of the text when it never closes.
qsizetype fimCitacao(const QString& s, qsizetype i, char16_t delimitador, bool escape) {
    const qsizetype n = s.size();
    ++i;
    while (i < n) {
        if (escape && s[i] == u'\\') {
            i += 2;
        } else if (s[i] == delimitador) {
            if (i + 1 < n && s[i + 1] == delimitador) {
                i += 2;
            } else {
                return i + 1;
            }
        } else {
            ++i;
        }
    }
    return n;
}

}  // namespace

QStringList DivideScriptSQL(const QString& script) {
    QStringList resultado;
    const qsizetype n = script.size();
    qsizetype inicio = 0;
    bool temConteudo = false;  // something other than blanks and comments

    auto fecha = [&](qsizetype fim) {
        if (temConteudo) {
            QString t = script.mid(inicio, fim - inicio).trimmed();
            if (!t.isEmpty()) resultado << t;
        }
        temConteudo = false;
    };

    qsizetype i = 0;
    while (i < n) {
        const QChar c = script[i];
        if (c == u'-' && i + 1 < n && script[i + 1] == u'-') {
            i += 2;
            while (i < n && script[i] != u'\n') ++i;
            continue;
        }
        if (c == u'/' && i + 1 < n && script[i + 1] == u'*') {
            int nivel = 1;
            i += 2;
            while (i < n && nivel > 0) {
                if (script[i] == u'/' && i + 1 < n && script[i + 1] == u'*') {
                    ++nivel;
                    i += 2;
                } else if (script[i] == u'*' && i + 1 < n && script[i + 1] == u'/') {
                    --nivel;
                    i += 2;
                } else {
                    ++i;
                }
            }
            continue;
        }
        if (c == u';') {
            fecha(i);
            inicio = ++i;
            continue;
        }
        if (!c.isSpace()) temConteudo = true;

        if (c == u'\'') {
            // E'...' (escape string): a backslash escapes the next character.
            const bool escape = i > 0 && (script[i - 1] == u'E' || script[i - 1] == u'e') &&
                                (i < 2 || !ehLetraIdentificador(script[i - 2]));
            i = fimCitacao(script, i, u'\'', escape);
            continue;
        }
        if (c == u'"') {
            i = fimCitacao(script, i, u'"', false);
            continue;
        }
        if (c == u'$' && (i == 0 || !ehLetraIdentificador(script[i - 1]))) {
            const qsizetype tam = aberturaDolar(script, i);
            if (tam > 0) {
                const QString tag = script.mid(i, tam);
                const qsizetype fim = script.indexOf(tag, i + tam);
                i = fim < 0 ? n : fim + tam;
                continue;
            }
        }
        if (ehLetraIdentificador(c)) {
            // Skip the rest of a word so that a "$" inside an identifier
            // (a$b) is never read as a dollar quote.
            ++i;
            while (i < n && ehLetraIdentificador(script[i])) ++i;
            continue;
        }
        ++i;
    }
    fecha(n);
    return resultado;
}
