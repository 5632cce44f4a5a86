#include "plataforma/textosql.h"

#include <array>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace TextoSQL {
namespace {

struct Token {
    int ini = 0;
    int fim = 0;       // one past the last character
    int prof = 0;      // parenthesis depth where the token starts
    bool palavra = false;
    QString minusculo; // lower-case text of words
};

bool inicioIdent(QChar c) { return c.isLetter() || c == QLatin1Char('_'); }
bool parteIdent(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$'); }

// End of a quoted part starting at i (the quote character); returns the
// index after the closing quote (or the end of the text).
int fimAspas(const QString& s, int i, bool barraEscapa) {
    const QChar q = s.at(i);
    const int n = s.size();
    int j = i + 1;
    while (j < n) {
        if (barraEscapa && s.at(j) == QLatin1Char('\\')) {
            j += 2;
            continue;
        }
        if (s.at(j) == q) {
            if (j + 1 < n && s.at(j + 1) == q) {  // doubled quote
                j += 2;
                continue;
            }
            return j + 1;
        }
        ++j;
    }
    return n;
}

// Dollar quote ($tag$...$tag$) at i: returns the end, or -1 when it is not one.
int fimCifrao(const QString& s, int i) {
    const int n = s.size();
    int j = i + 1;
    while (j < n && (s.at(j).isLetterOrNumber() || s.at(j) == QLatin1Char('_'))) ++j;
    if (j >= n || s.at(j) != QLatin1Char('$')) return -1;
    if (j > i + 1 && s.at(i + 1).isDigit()) return -1;  // $1 positional parameter
    const QString tag = s.mid(i, j - i + 1);
    int k = s.indexOf(tag, j + 1);
    return k < 0 ? n : k + tag.size();
}

// Reads the tokens of the text one at a time, from the start: a caller that
// needs only the first part of a statement stops early and has the same
// tokens as a reading of the whole text.
struct Leitor {
    explicit Leitor(const QString& texto) : s(texto), n(texto.size()) {}
    const QString& s;
    const int n;
    int i = 0;
    int prof = 0;

    // The next token, or false at the end of the text.
    bool Proximo(Token& tk) {
        while (i < n) {
            const QChar c = s.at(i);
            if (c.isSpace()) { ++i; continue; }
            if (c == QLatin1Char('-') && i + 1 < n && s.at(i + 1) == QLatin1Char('-')) {
                int k = s.indexOf(QLatin1Char('\n'), i);
                i = k < 0 ? n : k + 1;
                continue;
            }
            if (c == QLatin1Char('/') && i + 1 < n && s.at(i + 1) == QLatin1Char('*')) {
                int k = s.indexOf(QLatin1String("*/"), i + 2);
                i = k < 0 ? n : k + 2;
                continue;
            }
            tk = Token();
            tk.ini = i;
            tk.prof = prof;
            if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
                i = fimAspas(s, i, false);
            } else if (c == QLatin1Char('$') && fimCifrao(s, i) >= 0) {
                i = fimCifrao(s, i);
            } else if (inicioIdent(c)) {
                int j = i + 1;
                while (j < n && parteIdent(s.at(j))) ++j;
                if (j == i + 1 && (c == QLatin1Char('e') || c == QLatin1Char('E')) && j < n &&
                    s.at(j) == QLatin1Char('\'')) {
                    // E'...': one quoted part where a backslash escapes
                    i = fimAspas(s, j, true);
                } else {
                    tk.palavra = true;
                    tk.minusculo = s.mid(i, j - i).toLower();
                    i = j;
                }
            } else if (c.isDigit()) {
                int j = i + 1;
                while (j < n && (s.at(j).isLetterOrNumber() || s.at(j) == QLatin1Char('.'))) ++j;
                i = j;
            } else {
                if (c == QLatin1Char('(')) ++prof;
                if (c == QLatin1Char(')')) {
                    --prof;
                    tk.prof = prof;
                }
                ++i;
            }
            tk.fim = i;
            return true;
        }
        return false;
    }
};

// Every token of the text.
std::vector<Token> tokeniza(const QString& s) {
    std::vector<Token> t;
    Leitor leitor(s);
    Token tk;
    while (leitor.Proximo(tk)) t.push_back(std::move(tk));
    return t;
}

bool ehPalavra(const Token& t, const char* p) { return t.palavra && t.minusculo == QLatin1String(p); }

// Positions (token indexes) of the clauses of the top-level SELECT.
struct Clausulas {
    int select = -1;
    int from = -1;
    int where = -1;
    int fimSegmento = -1;  // token index of UNION/INTERSECT/EXCEPT/";" or size
    int aposWhere = -1;    // first clause token after WHERE (or fimSegmento)
    int orderBy = -1;      // ORDER token (anywhere at top level after select)
    int aposOrderBy = -1;  // LIMIT/OFFSET/FOR/FETCH after ORDER BY, or end
    int limite = -1;       // first LIMIT/OFFSET/FOR/FETCH at top level (last segment)
    int n = 0;
};

bool ehClausulaPosWhere(const std::vector<Token>& t, size_t i) {
    const Token& k = t[i];
    if (!k.palavra) return false;
    const QString& w = k.minusculo;
    if (w == QLatin1String("group") || w == QLatin1String("order"))
        return i + 1 < t.size() && ehPalavra(t[i + 1], "by");
    return w == QLatin1String("having") || w == QLatin1String("window") || w == QLatin1String("limit") ||
           w == QLatin1String("offset") || w == QLatin1String("for") || w == QLatin1String("fetch");
}

bool ehLimite(const Token& k) {
    return ehPalavra(k, "limit") || ehPalavra(k, "offset") || ehPalavra(k, "for") || ehPalavra(k, "fetch");
}

Clausulas analisa(const std::vector<Token>& t, const QString& s) {
    Clausulas c;
    c.n = static_cast<int>(t.size());
    for (size_t i = 0; i < t.size(); ++i) {
        if (t[i].prof == 0 && ehPalavra(t[i], "select")) {
            c.select = static_cast<int>(i);
            break;
        }
    }
    if (c.select < 0) return c;
    c.fimSegmento = c.n;
    int ultimoSegmento = c.select;
    for (int i = c.select + 1; i < c.n; ++i) {
        const Token& k = t[static_cast<size_t>(i)];
        if (k.prof != 0) continue;
        const bool separador = ehPalavra(k, "union") || ehPalavra(k, "intersect") || ehPalavra(k, "except");
        const bool pontoVirgula = !k.palavra && s.at(k.ini) == QLatin1Char(';');
        if (separador || pontoVirgula) {
            if (c.fimSegmento == c.n) c.fimSegmento = i;
            if (pontoVirgula) {
                c.n = i;  // ignore what follows a statement end
                break;
            }
            ultimoSegmento = i;
        }
    }
    for (int i = c.select + 1; i < c.fimSegmento; ++i) {
        const Token& k = t[static_cast<size_t>(i)];
        if (k.prof != 0) continue;
        if (c.from < 0 && c.where < 0 && ehPalavra(k, "from")) c.from = i;
        else if (c.where < 0 && ehPalavra(k, "where")) c.where = i;
    }
    const int inicioBusca = c.where >= 0 ? c.where + 1 : (c.from >= 0 ? c.from + 1 : c.select + 1);
    c.aposWhere = c.fimSegmento;
    for (int i = inicioBusca; i < c.fimSegmento; ++i) {
        if (t[static_cast<size_t>(i)].prof == 0 && ehClausulaPosWhere(t, static_cast<size_t>(i))) {
            c.aposWhere = i;
            break;
        }
    }
    // ORDER BY and LIMIT of the whole statement: top level, in the last segment.
    for (int i = ultimoSegmento + 1; i < c.n; ++i) {
        const Token& k = t[static_cast<size_t>(i)];
        if (k.prof != 0) continue;
        if (c.orderBy < 0 && ehPalavra(k, "order") && i + 1 < c.n && ehPalavra(t[static_cast<size_t>(i) + 1], "by"))
            c.orderBy = i;
        else if (c.limite < 0 && ehLimite(k))
            c.limite = i;
    }
    if (c.limite >= 0 && c.orderBy > c.limite) c.orderBy = -1;
    c.aposOrderBy = c.limite >= 0 ? c.limite : c.n;
    return c;
}

// Character position just after the last code token before token `i`
// (so that comments and blanks after it stay where they are).
int fimAntes(const std::vector<Token>& t, int i, const QString& s) {
    if (i <= 0) return 0;
    if (i > static_cast<int>(t.size())) i = static_cast<int>(t.size());
    Q_UNUSED(s);
    return t[static_cast<size_t>(i) - 1].fim;
}

// Top-level OR inside a piece of condition text.
bool temOrNoTopo(const QString& texto) {
    for (const Token& k : tokeniza(texto))
        if (k.prof == 0 && ehPalavra(k, "or")) return true;
    return false;
}

QString juntaEmVolta(const QString& antes, const QString& meio, const QString& depois) {
    QString r = antes;
    while (!r.isEmpty() && r.back().isSpace()) r.chop(1);
    r += meio;
    QString d = depois;
    int k = 0;
    while (k < d.size() && d.at(k).isSpace() && d.at(k) != QLatin1Char('\n')) ++k;
    d = d.mid(k);
    if (!d.isEmpty() && !d.at(0).isSpace()) r += QLatin1Char(' ');
    return r + d;
}

QStringList nomesUnicos(const QString& sql);
TabelaFrom primeiraTabela(const QString& sql, int* lidos);

// What is read from one statement text, each part worked out on first use.
// A dataset edits and opens the same statement several times in a row (the
// mapper's SELECT gets its WHERE, the parameters are listed, the update
// table is looked up), so the last few texts read are kept, per thread.
struct Analise {
    QString texto;
    std::optional<std::vector<Token>> tokens;
    Clausulas clausulas;
    std::optional<QStringList> nomes;
    // The text numbered for libpq and its names (ParaNumerado).
    std::optional<std::pair<QString, QStringList>> numerado;
    // The last conditions added to this text and the texts they gave: the
    // mapper adds the same condition shape to the same SELECT again and again.
    std::array<std::pair<QString, QString>, 4> comWhere;
    int proximoWhere = 0;
    std::optional<TabelaFrom> primeira;
    // Characters at the start of the text that decided `primeira` (the
    // tokens read and the character after the last one); -1 for all of it.
    int lidosPrimeira = -1;
    quint64 uso = 0;

    const std::vector<Token>& Tokens() {
        if (!tokens) {
            tokens = tokeniza(texto);
            clausulas = analisa(*tokens, texto);
        }
        return *tokens;
    }
    const Clausulas& Partes() {
        Tokens();
        return clausulas;
    }
};

using Recentes = std::array<std::shared_ptr<Analise>, 6>;

Recentes& recentes() {
    thread_local Recentes r;
    return r;
}

std::shared_ptr<Analise> analiseDe(const QString& sql) {
    thread_local quint64 relogio = 0;
    Recentes& r = recentes();
    for (const auto& a : r)
        if (a && a->texto.size() == sql.size() && a->texto == sql) {
            a->uso = ++relogio;
            return a;
        }
    // The one used longest ago makes room.
    auto* vaga = &r[0];
    for (auto& a : r)
        if (!a || a->uso < (*vaga)->uso) {
            vaga = &a;
            if (!a) break;
        }
    auto nova = std::make_shared<Analise>();
    nova->texto = sql;
    nova->uso = ++relogio;
    *vaga = nova;
    return nova;
}

}  // namespace

QStringList NomesParametros(const QString& sql) {
    const auto a = analiseDe(sql);
    if (!a->nomes) a->nomes = nomesUnicos(sql);
    return *a->nomes;
}

namespace {
QStringList nomesUnicos(const QString& sql) {
    if (!sql.contains(QLatin1Char(':'))) return {};  // a parameter starts with ':'
    QStringList ordem;
    ParaPosicional(sql, &ordem);
    QStringList nomes;
    for (const QString& n : ordem) {
        bool existe = false;
        for (const QString& m : nomes)
            if (m.compare(n, Qt::CaseInsensitive) == 0) existe = true;
        if (!existe) nomes << n;
    }
    return nomes;
}
}  // namespace

namespace {
QString marcaParametros(const QString& s, QStringList* ordem, bool numerado);
}  // namespace

QString ParaPosicional(const QString& s, QStringList* ordem) { return marcaParametros(s, ordem, false); }

QString ParaNumerado(const QString& s, QStringList* nomes) {
    const auto a = analiseDe(s);
    if (!a->numerado) {
        QStringList n;
        QString t = marcaParametros(s, &n, true);
        a->numerado.emplace(std::move(t), std::move(n));
    }
    if (nomes) *nomes = a->numerado->second;
    return a->numerado->first;
}

namespace {
QString marcaParametros(const QString& s, QStringList* ordem, bool numerado) {
    QString r;
    r.reserve(s.size());
    const int n = s.size();
    int i = 0;
    QChar anterior;
    while (i < n) {
        const QChar c = s.at(i);
        if (c == QLatin1Char('-') && i + 1 < n && s.at(i + 1) == QLatin1Char('-')) {
            // comments are dropped: the driver's own placeholder scan does
            // not know them
            int k = s.indexOf(QLatin1Char('\n'), i);
            i = k < 0 ? n : k;
            r += QLatin1Char(' ');
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && s.at(i + 1) == QLatin1Char('*')) {
            int k = s.indexOf(QLatin1String("*/"), i + 2);
            i = k < 0 ? n : k + 2;
            r += QLatin1Char(' ');
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`')) {
            bool barra = c == QLatin1Char('\'') && (anterior == QLatin1Char('e') || anterior == QLatin1Char('E')) &&
                         (i < 2 || !parteIdent(s.at(i - 2)));
            int k = fimAspas(s, i, barra);
            r += s.mid(i, k - i);
            anterior = s.at(k - 1);
            i = k;
            continue;
        }
        if (c == QLatin1Char('$')) {
            int k = fimCifrao(s, i);
            if (k >= 0) {
                r += s.mid(i, k - i);
                anterior = s.at(k - 1);
                i = k;
                continue;
            }
        }
        if (c == QLatin1Char(':')) {
            if (i + 1 < n && s.at(i + 1) == QLatin1Char(':')) {  // ::type cast
                r += QLatin1String("::");
                i += 2;
                anterior = QLatin1Char(':');
                continue;
            }
            if (i + 1 < n && inicioIdent(s.at(i + 1)) && anterior != QLatin1Char(':')) {
                int j = i + 1;
                while (j < n && (s.at(j).isLetterOrNumber() || s.at(j) == QLatin1Char('_'))) ++j;
                const QString nome = s.mid(i + 1, j - i - 1);
                if (numerado) {
                    qsizetype k = 0;
                    while (k < ordem->size() && ordem->at(k).compare(nome, Qt::CaseInsensitive) != 0) ++k;
                    if (k == ordem->size()) ordem->append(nome);
                    r += QLatin1Char('$') + QString::number(k + 1);
                    anterior = QLatin1Char('0');
                } else {
                    if (ordem) ordem->append(nome);
                    r += QLatin1Char('?');
                    anterior = QLatin1Char('?');
                }
                i = j;
                continue;
            }
        }
        r += c;
        anterior = c;
        ++i;
    }
    return r;
}
}  // namespace

QString RemoveWhere(const QString& sql) {
    const auto a = analiseDe(sql);
    const auto& t = a->Tokens();
    const Clausulas& c = a->Partes();
    if (c.where < 0) return sql;
    const int ini = t[static_cast<size_t>(c.where)].ini;
    const int fim = c.aposWhere < static_cast<int>(t.size()) ? t[static_cast<size_t>(c.aposWhere)].ini
                                                             : fimAntes(t, c.aposWhere, sql);
    return juntaEmVolta(sql.left(ini), QString(), sql.mid(fim));
}

namespace {
QString adicionaWhere(const std::shared_ptr<Analise>& a, const QString& sql, const QString& condicao);
}  // namespace

QString AdicionaWhere(const QString& sql, const QString& condicao) {
    const auto a = analiseDe(sql);
    for (const auto& [cond, resultado] : a->comWhere)
        if (!resultado.isNull() && cond.size() == condicao.size() && cond == condicao) return resultado;
    QString r = adicionaWhere(a, sql, condicao);
    a->comWhere[static_cast<size_t>(a->proximoWhere)] = {condicao, r};
    a->proximoWhere = (a->proximoWhere + 1) % static_cast<int>(a->comWhere.size());
    return r;
}

namespace {
QString adicionaWhere(const std::shared_ptr<Analise>& a, const QString& sql, const QString& condicao) {
    const QString cond = condicao.trimmed();
    if (cond.isEmpty()) return sql;
    const QString novo = temOrNoTopo(cond) ? QStringLiteral("(%1)").arg(cond) : cond;
    const auto& t = a->Tokens();
    const Clausulas& c = a->Partes();
    if (c.select < 0) return sql;
    if (c.where >= 0) {
        const int iniCond = t[static_cast<size_t>(c.where)].fim;
        const int fimCond = fimAntes(t, c.aposWhere, sql);
        QString existente = sql.mid(iniCond, fimCond - iniCond).trimmed();
        if (existente.isEmpty()) return juntaEmVolta(sql.left(iniCond), QLatin1Char(' ') + novo, sql.mid(fimCond));
        if (temOrNoTopo(existente)) existente = QStringLiteral("(%1)").arg(existente);
        return juntaEmVolta(sql.left(iniCond), QLatin1Char(' ') + existente + QLatin1String(" and ") + novo,
                            sql.mid(fimCond));
    }
    const int pos = fimAntes(t, c.aposWhere, sql);
    return juntaEmVolta(sql.left(pos), QLatin1String(" where ") + novo, sql.mid(pos));
}
}  // namespace

QString DefineOrderBy(const QString& sql, const QString& ordem) {
    const auto a = analiseDe(sql);
    const auto& t = a->Tokens();
    const Clausulas& c = a->Partes();
    if (c.select < 0) return sql;
    const bool vazio = ordem.trimmed().isEmpty();
    if (c.orderBy >= 0) {
        const int ini = t[static_cast<size_t>(c.orderBy)].ini;
        const int fim = fimAntes(t, c.aposOrderBy, sql);
        if (vazio) {
            QString antes = sql.left(ini);
            while (!antes.isEmpty() && antes.back().isSpace()) antes.chop(1);
            return juntaEmVolta(antes, QString(), sql.mid(fim));
        }
        return juntaEmVolta(sql.left(ini), QLatin1String(" order by ") + ordem, sql.mid(fim));
    }
    if (vazio) return sql;
    const int pos = fimAntes(t, c.aposOrderBy, sql);
    return juntaEmVolta(sql.left(pos), QLatin1String(" order by ") + ordem, sql.mid(pos));
}

TabelaFrom PrimeiraTabela(const QString& sql) {
    const auto a = analiseDe(sql);
    if (a->primeira) return *a->primeira;
    // A text that starts as one read before, up to where that reading was
    // decided, has the same first table: the mapper's SELECT with another
    // WHERE each time.
    const QStringView texto(sql);
    for (const auto& b : recentes()) {
        if (!b || b == a || !b->primeira || b->lidosPrimeira < 0) continue;
        const int n = b->lidosPrimeira;
        if (n <= texto.size() && n <= b->texto.size() && texto.left(n) == QStringView(b->texto).left(n)) {
            a->primeira = b->primeira;
            a->lidosPrimeira = n;
            return *a->primeira;
        }
    }
    a->primeira = primeiraTabela(sql, &a->lidosPrimeira);
    return *a->primeira;
}

namespace {
// The first table and its alias, as the clauses of the whole text place
// them, reading only the tokens up to the alias.
template <class Tem>
TabelaFrom primeiraTabelaDe(const QString& sql, std::vector<Token>& t, Tem& tem) {
    TabelaFrom r;
    // The top-level SELECT, then its FROM: the first top-level FROM of the
    // first part (before UNION / INTERSECT / EXCEPT / ";") not after a WHERE.
    size_t k = 0;
    while (tem(k) && !(t[k].prof == 0 && ehPalavra(t[k], "select"))) ++k;
    if (!tem(k)) return r;
    size_t from = 0;
    for (++k;; ++k) {
        if (!tem(k)) return r;
        const Token& tk = t[k];
        if (tk.prof != 0) continue;
        if (ehPalavra(tk, "union") || ehPalavra(tk, "intersect") || ehPalavra(tk, "except") ||
            (!tk.palavra && sql.at(tk.ini) == QLatin1Char(';')) || ehPalavra(tk, "where"))
            return r;
        if (ehPalavra(tk, "from")) {
            from = k;
            break;
        }
    }
    size_t i = from + 1;
    auto semAspas = [](QString s) {
        if (s.size() >= 2 && (s.front() == QLatin1Char('"') || s.front() == QLatin1Char('`'))) s = s.mid(1, s.size() - 2);
        return s;
    };
    auto nomeToken = [&](size_t k) -> QString {
        const Token& tk = t[k];
        const QChar c0 = sql.at(tk.ini);
        if (tk.palavra || c0 == QLatin1Char('"') || c0 == QLatin1Char('`')) return semAspas(sql.mid(tk.ini, tk.fim - tk.ini));
        return QString();
    };
    if (!tem(i)) return r;
    QString nome = nomeToken(i);
    if (nome.isEmpty()) return r;
    ++i;
    while (tem(i + 1) && sql.at(t[i].ini) == QLatin1Char('.') && t[i].fim == t[i].ini + 1) {
        QString parte = nomeToken(i + 1);
        if (parte.isEmpty()) break;
        nome += QLatin1Char('.') + parte;
        i += 2;
    }
    r.tabela = nome;
    static const QStringList reservadas{
        QStringLiteral("where"), QStringLiteral("inner"), QStringLiteral("left"), QStringLiteral("right"),
        QStringLiteral("full"), QStringLiteral("join"), QStringLiteral("cross"), QStringLiteral("natural"),
        QStringLiteral("on"), QStringLiteral("group"), QStringLiteral("order"), QStringLiteral("limit"),
        QStringLiteral("offset"), QStringLiteral("having"), QStringLiteral("union"), QStringLiteral("for"),
        QStringLiteral("window"), QStringLiteral("using"), QStringLiteral("except"), QStringLiteral("intersect"),
        QStringLiteral("fetch"), QStringLiteral("outer"), QStringLiteral("lateral")};
    if (tem(i) && ehPalavra(t[i], "as")) ++i;
    // The alias is never past the end of the statement (a top-level ";").
    bool dentro = tem(i) && t[i].prof == 0;
    for (size_t j = from + 1; dentro && j <= i; ++j)
        if (t[j].prof == 0 && !t[j].palavra && sql.at(t[j].ini) == QLatin1Char(';')) dentro = false;
    if (dentro) {
        QString a = nomeToken(i);
        if (!a.isEmpty() && !reservadas.contains(a.toLower())) r.alias = a;
    }
    return r;
}

TabelaFrom primeiraTabela(const QString& sql, int* lidos) {
    TabelaFrom r;
    Leitor leitor(sql);
    std::vector<Token> t;
    bool fimDoTexto = false;
    auto tem = [&](size_t k) {
        Token tk;
        while (t.size() <= k && !fimDoTexto) {
            if (leitor.Proximo(tk)) t.push_back(std::move(tk));
            else fimDoTexto = true;
        }
        return k < t.size();
    };
    r = primeiraTabelaDe(sql, t, tem);
    // Reading a token looks at most one character past its end.
    *lidos = fimDoTexto || t.empty() ? -1 : t.back().fim + 1;
    return r;
}
}  // namespace

QStringList ExpressoesSelect(const QString& sql) {
    QStringList r;
    const auto a = analiseDe(sql);
    const auto& t = a->Tokens();
    const Clausulas& c = a->Partes();
    if (c.select < 0) return r;
    const auto token = [&](int k) -> const Token& { return t[static_cast<size_t>(k)]; };
    const auto caractere = [&](int k) { return sql.at(token(k).ini); };
    const int fim = c.from >= 0 ? c.from : c.fimSegmento;
    int i = c.select + 1;
    if (i < fim && ehPalavra(token(i), "all")) {
        ++i;
    } else if (i < fim && ehPalavra(token(i), "distinct")) {
        ++i;
        if (i + 1 < fim && ehPalavra(token(i), "on") && caractere(i + 1) == QLatin1Char('(')) {
            // ON (...): past the bracket that closes it
            for (i += 2; i < fim && !(token(i).prof == 0 && caractere(i) == QLatin1Char(')')); ++i) {
            }
            ++i;
        }
    }
    const auto ehNome = [&](int k) {
        const QChar c0 = caractere(k);
        return token(k).palavra || c0 == QLatin1Char('"') || c0 == QLatin1Char('`');
    };
    static const QStringList naoAlias{QStringLiteral("null"), QStringLiteral("true"), QStringLiteral("false"),
                                      QStringLiteral("unknown"), QStringLiteral("end")};
    const auto item = [&](int ini, int ultimo) {
        if (ini > ultimo) return;
        if (ultimo - ini >= 2 && ehPalavra(token(ultimo - 1), "as")) {
            ultimo -= 2;
        } else if (ultimo > ini && ehNome(ultimo) && !naoAlias.contains(token(ultimo).minusculo) &&
                   (ehNome(ultimo - 1) || caractere(ultimo - 1) == QLatin1Char(')') ||
                    caractere(ultimo - 1) == QLatin1Char('\'') || caractere(ultimo - 1).isDigit())) {
            ultimo -= 1;
        }
        r << sql.mid(token(ini).ini, token(ultimo).fim - token(ini).ini);
    };
    int inicio = i;
    for (; i < fim; ++i) {
        if (token(i).prof == 0 && !token(i).palavra && caractere(i) == QLatin1Char(',')) {
            item(inicio, i - 1);
            inicio = i + 1;
        }
    }
    item(inicio, fim - 1);
    return r;
}

bool RetornaLinhas(const QString& sql) {
    const auto a = analiseDe(sql);
    const auto& t = a->Tokens();
    if (t.empty() || !t.front().palavra) return false;
    const QString& w = t.front().minusculo;
    if (w == QLatin1String("select") || w == QLatin1String("values") || w == QLatin1String("show") ||
        w == QLatin1String("table") || w == QLatin1String("explain") || w == QLatin1String("describe"))
        return true;
    for (const Token& k : t)
        if (k.prof == 0 && ehPalavra(k, "returning")) return true;
    if (w == QLatin1String("with")) {
        for (const Token& k : t)
            if (k.prof == 0 && k.palavra &&
                (k.minusculo == QLatin1String("insert") || k.minusculo == QLatin1String("update") ||
                 k.minusculo == QLatin1String("delete")))
                return false;
        return true;
    }
    return false;
}

}  // namespace TextoSQL
