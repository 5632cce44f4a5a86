/*
 * Compiles a filter expression into a tree once and then tests rows against it. ParserFiltro reads
 * one token ahead and parses by recursive descent: 'or' over 'and' over 'not' and parentheses over
 * single comparisons. It turns field names into column indexes and like patterns into anchored
 * regular expressions, folding letter case with the given TDobraCaixa when case is ignored. Avalia
 * walks the tree for each row's value vector. A tree made only of plain "%text%" likes on fields,
 * joined by and/or, takes the shorter avaliaContem path, and BuscaSimples reports such a tree when
 * it is a single like.
 */
#include "plataforma/filtroconsulta.h"

#include "plataforma/codificacaobanco.h"
#include "plataforma/consultainterno.h"
#include "plataforma/linhasconsulta.h"
#include "plataforma/textoexibicao.h"

#include <QRegularExpression>
#include <functional>

// Holds either a column index or a constant. A null constant is an invalid QVariant, which the
// evaluator treats as null.
struct TFiltroConsulta::Operando {
    int campo = -1;  // field index, or -1 for a constant
    QVariant constante;
    bool texto = false;  // constant written as quoted text
};

// One tree node; which members count depends on tipo. Ou, E and Nao use filhos, every comparison
// form uses esq, Comparacao adds op and dir, In uses lista, and Like uses padrao or the contains
// shortcut. negado serves is null, like and in.
struct TFiltroConsulta::No {
    Tipo tipo = Tipo::Comparacao;
    std::vector<std::unique_ptr<No>> filhos;
    Operando esq, dir;
    std::vector<Operando> lista;
    QString op;
    bool negado = false;
    QRegularExpression padrao;
    // A pattern "%text%" without other wildcards: a plain search for `contem`
    // (the search form's live filter builds only these).
    bool soContem = false;
    QString contem;  // folded (by `dobra`) when letter case is ignored
    Qt::CaseSensitivity caixa = Qt::CaseSensitive;
    const TDobraCaixa* dobra = nullptr;  // the filter's fold, when letter case is ignored
    // Letter case ignored: the pattern and `contem` are folded, and so is
    // the text they are matched against.
    bool Contem(const QString& texto) const {
        // contem was folded when the filter was compiled, so only the row's text is folded here,
        // on every call.
        return caixa == Qt::CaseInsensitive ? dobra->Texto(texto).contains(contem) : texto.contains(contem);
    }
    bool Casa(const QString& texto) const {
        // The pattern was built from folded text, so the row text is folded the same way before
        // matching.
        return padrao.match(caixa == Qt::CaseInsensitive ? dobra->Texto(texto) : texto).hasMatch();
    }
};

namespace {

using namespace ConsultaInterno;

// A Texto token holds the text with its quotes removed and doubled quotes made single.
struct TokenFiltro {
    enum Tipo { Fim, Ident, Texto, Numero, Simbolo } tipo = Fim;
    QString texto;
};

class ParserFiltro {
public:
    using F = TFiltroConsulta;
    // `dobra`: the fold when letter case is ignored, null when it counts.
    ParserFiltro(const QString& s, const QVector<TColunaFiltro>& colunas, const TDobraCaixa* dobra)
        : s_(s), colunas_(colunas), ignoraCaixa_(dobra != nullptr), dobra_(dobra) {
        // Reads the first token, so tk_ always holds the lookahead.
        avanca();
    }

    // The whole input must be used; anything left after a complete expression fails. An empty
    // expression fails too, because operando rejects the end token.
    std::unique_ptr<F::No> analisa() {
        auto r = ou();
        if (tk_.tipo != TokenFiltro::Fim) falha();
        return r;
    }

private:
    [[noreturn]] void falha() const {
        throw EDatabaseError(QStringLiteral("Expressão de filtro inválida: %1").arg(s_));
    }

    void avanca() {
        const int n = s_.size();
        while (i_ < n && s_.at(i_).isSpace()) ++i_;
        tk_ = TokenFiltro();
        if (i_ >= n) return;
        const QChar c = s_.at(i_);
        // A doubled quote inside quoted text stands for one quote; for example 'O''Brien' gives
        // O'Brien. Text with no closing quote fails.
        if (c == QLatin1Char('\'')) {
            QString t;
            int j = i_ + 1;
            for (;;) {
                if (j >= n) falha();
                if (s_.at(j) == QLatin1Char('\'')) {
                    if (j + 1 < n && s_.at(j + 1) == QLatin1Char('\'')) {
                        t += QLatin1Char('\'');
                        j += 2;
                        continue;
                    }
                    break;
                }
                t += s_.at(j++);
            }
            i_ = j + 1;
            tk_ = {TokenFiltro::Texto, t};
        } else if (c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('[') || c == QLatin1Char('"')) {
            // A name in brackets or double quotes runs to the next closing mark, with no escape
            // inside, so it may hold spaces.
            if (c == QLatin1Char('[') || c == QLatin1Char('"')) {
                const QChar fecha = c == QLatin1Char('[') ? QLatin1Char(']') : QLatin1Char('"');
                const int k = s_.indexOf(fecha, i_ + 1);
                if (k < 0) falha();
                tk_ = {TokenFiltro::Ident, s_.mid(i_ + 1, k - i_ - 1)};
                i_ = k + 1;
                // The marker keeps a quoted name such as [null] or "and" from being read as a
                // keyword; operando strips it again.
                tk_.texto.prepend(QLatin1Char('\x01'));  // quoted: never a keyword
                return;
            }
            int j = i_ + 1;
            // Dots are part of a name, so a name like alias.column stays one token.
            while (j < n && (s_.at(j).isLetterOrNumber() || s_.at(j) == QLatin1Char('_') || s_.at(j) == QLatin1Char('.')))
                ++j;
            tk_ = {TokenFiltro::Ident, s_.mid(i_, j - i_)};
            i_ = j;
        } else if (c.isDigit() || ((c == QLatin1Char('-') || c == QLatin1Char('.')) && i_ + 1 < n && s_.at(i_ + 1).isDigit())) {
            int j = i_ + 1;
            while (j < n && (s_.at(j).isDigit() || s_.at(j) == QLatin1Char('.'))) ++j;
            tk_ = {TokenFiltro::Numero, s_.mid(i_, j - i_)};
            i_ = j;
        } else {
            // Two-character operators are tried first, so "<=" is not read as "<" followed by "=".
            static const char* duplos[] = {"<>", "!=", "<=", ">="};
            for (const char* d : duplos) {
                if (s_.mid(i_, 2) == QLatin1String(d)) {
                    tk_ = {TokenFiltro::Simbolo, QString::fromLatin1(d)};
                    i_ += 2;
                    return;
                }
            }
            if (QStringLiteral("=<>(),").contains(c)) {
                tk_ = {TokenFiltro::Simbolo, QString(c)};
                ++i_;
                return;
            }
            // Any other character, such as '+' or '*', makes the expression invalid.
            falha();
        }
    }

    bool palavra(const char* p) const {
        return tk_.tipo == TokenFiltro::Ident && tk_.texto.compare(QLatin1String(p), Qt::CaseInsensitive) == 0;
    }
    bool simbolo(const char* p) const { return tk_.tipo == TokenFiltro::Simbolo && tk_.texto == QLatin1String(p); }
    void espera(const char* p) {
        if (!simbolo(p)) falha();
        avanca();
    }

    // Builds one node with any number of children for a chain of 'or'; a single operand is
    // returned without a wrapper node.
    std::unique_ptr<F::No> ou() {
        auto esq = e();
        if (!palavra("or")) return esq;
        auto no = std::make_unique<F::No>();
        no->tipo = F::Tipo::Ou;
        no->filhos.push_back(std::move(esq));
        while (palavra("or")) {
            avanca();
            no->filhos.push_back(e());
        }
        return no;
    }

    // 'and' sits one level below 'or', so "a = 1 or b = 2 and c = 3" groups as a = 1 or (b = 2 and
    // c = 3).
    std::unique_ptr<F::No> e() {
        auto esq = unario();
        if (!palavra("and")) return esq;
        auto no = std::make_unique<F::No>();
        no->tipo = F::Tipo::E;
        no->filhos.push_back(std::move(esq));
        while (palavra("and")) {
            avanca();
            no->filhos.push_back(unario());
        }
        return no;
    }

    std::unique_ptr<F::No> unario() {
        if (palavra("not")) {
            avanca();
            auto no = std::make_unique<F::No>();
            no->tipo = F::Tipo::Nao;
            // 'not' applies only to the unary that follows, so "not a = 1 and b = 2" is (not a =
            // 1) and b = 2.
            no->filhos.push_back(unario());
            return no;
        }
        if (simbolo("(")) {
            avanca();
            auto r = ou();
            espera(")");
            return r;
        }
        return comparacao();
    }

    F::Operando operando() {
        F::Operando o;
        switch (tk_.tipo) {
            case TokenFiltro::Texto:
                o.constante = tk_.texto;
                o.texto = true;
                break;
            case TokenFiltro::Numero: {
                bool ok = false;
                const double d = tk_.texto.toDouble(&ok);
                if (!ok) falha();
                o.constante = d;
                break;
            }
            case TokenFiltro::Ident: {
                QString nome = tk_.texto;
                const bool citado = nome.startsWith(QLatin1Char('\x01'));
                if (citado) nome = nome.mid(1);
                // Unquoted null, true and false are constants, and null leaves the constant
                // invalid.
                if (!citado && nome.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0) break;
                if (!citado && nome.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
                    o.constante = true;
                    break;
                }
                if (!citado && nome.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
                    o.constante = false;
                    break;
                }
                o.campo = -1;
                // Names match columns case-insensitively, and the first matching column wins. An
                // unknown name throws at compile time rather than while rows are evaluated.
                for (int k = 0; k < colunas_.size() && o.campo < 0; ++k)
                    if (mesmoNome(colunas_[k].nome, nome)) o.campo = k;
                if (o.campo < 0) erroCampoNaoEncontrado(nome);
                break;
            }
            default: falha();
        }
        avanca();
        return o;
    }

    // '%' and '*' match any run of characters, '_' matches one, and everything else is literal.
    // The result is anchored at both ends; for example 'Jo%' becomes \AJo.*\z. Dots also match
    // line breaks, so multi-line text can still match.
    QRegularExpression padraoLike(const QString& p) const {
        QString re = QStringLiteral("\\A");
        for (QChar c : ignoraCaixa_ ? dobra_->Texto(p) : p) {
            if (c == QLatin1Char('%') || c == QLatin1Char('*')) re += QLatin1String(".*");
            else if (c == QLatin1Char('_')) re += QLatin1Char('.');
            else re += QRegularExpression::escape(QString(c));
        }
        re += QLatin1String("\\z");
        return QRegularExpression(re, QRegularExpression::DotMatchesEverythingOption);
    }

    std::unique_ptr<F::No> comparacao() {
        auto no = std::make_unique<F::No>();
        no->esq = operando();
        // After the left operand comes one of: is [not] null, [not] like, [not] in, or a
        // comparison operator.
        if (palavra("is")) {
            avanca();
            no->tipo = F::Tipo::EhNulo;
            if (palavra("not")) {
                no->negado = true;
                avanca();
            }
            if (!palavra("null")) falha();
            avanca();
            return no;
        }
        if (palavra("not")) {
            no->negado = true;
            avanca();
            // A 'not' after the left operand must be followed by like or in; "a not = 1" fails.
            if (!palavra("like") && !palavra("in")) falha();
        }
        if (palavra("like")) {
            avanca();
            no->tipo = F::Tipo::Like;
            // The like pattern must be quoted text; a field or number on the right fails.
            if (tk_.tipo != TokenFiltro::Texto) falha();
            no->padrao = padraoLike(tk_.texto);
            no->caixa = ignoraCaixa_ ? Qt::CaseInsensitive : Qt::CaseSensitive;
            no->dobra = dobra_;
            {
                const QString& t = tk_.texto;
                const QString meio = t.size() >= 2 ? t.mid(1, t.size() - 2) : QString();
                static const QRegularExpression coringa(QStringLiteral("[%*_]"));
                // The shortcut needs a wildcard at both ends and none in between. For example
                // '%abc%' gives contem "abc"; '%a_c%' does not qualify because of its '_', and
                // '%%' is too short.
                if (t.size() > 2 && (t.front() == QLatin1Char('%') || t.front() == QLatin1Char('*')) &&
                    (t.back() == QLatin1Char('%') || t.back() == QLatin1Char('*')) && !meio.contains(coringa)) {
                    no->soContem = true;
                    no->contem = ignoraCaixa_ ? dobra_->Texto(meio) : meio;
                }
            }
            avanca();
            return no;
        }
        if (palavra("in")) {
            avanca();
            no->tipo = F::Tipo::In;
            espera("(");
            no->lista.push_back(operando());
            while (simbolo(",")) {
                avanca();
                no->lista.push_back(operando());
            }
            espera(")");
            return no;
        }
        // Any remaining symbol token is taken as the operator; "(", ")" and "," cannot be one.
        if (tk_.tipo != TokenFiltro::Simbolo || tk_.texto == QLatin1String("(") || tk_.texto == QLatin1String(")") ||
            tk_.texto == QLatin1String(","))
            falha();
        no->tipo = F::Tipo::Comparacao;
        // "!=" is stored as "<>", so the evaluator checks only six operator spellings.
        no->op = tk_.texto == QLatin1String("!=") ? QStringLiteral("<>") : tk_.texto;
        avanca();
        no->dir = operando();
        return no;
    }

    QString s_;
    int i_ = 0;
    TokenFiltro tk_;
    const QVector<TColunaFiltro>& colunas_;
    bool ignoraCaixa_;
    const TDobraCaixa* dobra_;
};

}  // namespace
namespace {

QString textoDaColuna(const TColunaFiltro& c, const QVariant& v) {
    return TextoExibicao(TFormatoExibicao{c.tipo, c.valoresExibicao}, v);
}

bool arvoreSoContem(const TFiltroConsulta::No& n) {
    using T = TFiltroConsulta::Tipo;
    // A like qualifies only when it uses the shortcut, has a field on its left and is not negated.
    // Nao, is null, in and plain comparisons anywhere in the tree disqualify it.
    if (n.tipo == T::Like) return n.soContem && n.esq.campo >= 0 && !n.negado;
    if (n.tipo != T::E && n.tipo != T::Ou) return false;
    for (const auto& f : n.filhos)
        if (!arvoreSoContem(*f)) return false;
    return true;
}

// Text values are searched as they stand, without building display text. Other non-null values are
// searched in the column's display text, and null never matches. The default branch serves Ou, the
// only other node type arvoreSoContem lets through.
bool avaliaContem(const TFiltroConsulta::No& n, const QVector<QVariant>& valores,
                  const QVector<TColunaFiltro>& colunas) {
    using T = TFiltroConsulta::Tipo;
    switch (n.tipo) {
        case T::Like: {
            const QVariant& v = valores[n.esq.campo];
            if (v.typeId() == QMetaType::QString)
                return n.Contem(*static_cast<const QString*>(v.constData()));
            if (ConsultaInterno::ehNulo(v)) return false;
            return n.Contem(textoDaColuna(colunas[n.esq.campo], v));
        }
        case T::E:
            for (const auto& f : n.filhos)
                if (!avaliaContem(*f, valores, colunas)) return false;
            return true;
        default:
            for (const auto& f : n.filhos)
                if (avaliaContem(*f, valores, colunas)) return true;
            return false;
    }
}

}  // namespace

TFiltroConsulta::TFiltroConsulta(const QString& expressao, const QVector<TColunaFiltro>& colunas, bool ignoraCaixa,
                                 const TDobraCaixa& dobra)
    : colunas_(colunas), ignoraCaixa_(ignoraCaixa), dobra_(dobra) {
    // Parsing happens at construction, so a syntax error or unknown field throws EDatabaseError
    // here and no filter object results.
    ParserFiltro p(expressao, colunas_, ignoraCaixa_ ? &dobra_ : nullptr);
    raiz_ = p.analisa();
    soContem_ = raiz_ && arvoreSoContem(*raiz_);
}

TFiltroConsulta::~TFiltroConsulta() = default;

bool TFiltroConsulta::BuscaSimples(int& campo, QString& texto, Qt::CaseSensitivity& caixa) const {
    // Answers only when the whole filter is a single shortcut like; for and/or trees it returns
    // false and leaves the outputs untouched.
    if (!raiz_ || !soContem_ || raiz_->tipo != Tipo::Like) return false;
    campo = raiz_->esq.campo;
    texto = raiz_->contem;
    caixa = raiz_->caixa;
    return true;
}

bool TFiltroConsulta::Avalia(const QVector<QVariant>& valores) const {
    // With no tree every row passes.
    if (!raiz_) return true;
    if (soContem_) return avaliaContem(*raiz_, valores, colunas_);
    using F = TFiltroConsulta;
    const bool ic = ignoraCaixa_;
    auto valor = [&](const F::Operando& o) -> QVariant {
        return o.campo >= 0 ? valores[o.campo] : o.constante;
    };
    auto tipoDe = [&](const F::Operando& o) {
        return o.campo >= 0 ? colunas_[o.campo].tipo : TTipoCampo::ftUnknown;
    };
    // The text a like matches: the column's shown text.
    auto textoDe = [&](const F::Operando& o, const QVariant& v) {
        return o.campo >= 0 ? textoDaColuna(colunas_[o.campo], v) : TCampo::TextoDe(TTipoCampo::ftUnknown, v);
    };
    // The type comes from the left operand when it is a field, else from the right. If either side
    // is null, ok is false and the result is meaningless.
    auto compara = [&](const F::Operando& a, const F::Operando& b, bool* ok) -> int {
        const QVariant va = valor(a), vb = valor(b);
        *ok = !ehNulo(va) && !ehNulo(vb);
        if (!*ok) return 0;
        TTipoCampo t = a.campo >= 0 ? tipoDe(a) : tipoDe(b);
        if (ehNumero(t) || t == TTipoCampo::ftBoolean) {
            bool oa = false, ob = false;
            // Numbers and booleans compare as doubles, a boolean counting as 0 or 1. If either
            // side does not convert, for example text that is not a number, the comparison falls
            // through to the date and text rules.
            const double da = va.typeId() == QMetaType::Bool ? va.toBool() : va.toDouble(&oa);
            const double db = vb.typeId() == QMetaType::Bool ? vb.toBool() : vb.toDouble(&ob);
            if (va.typeId() == QMetaType::Bool) oa = true;
            if (vb.typeId() == QMetaType::Bool) ob = true;
            if (oa && ob) return da < db ? -1 : (da > db ? 1 : 0);
        }
        // A date, time or date-time type means at least one side is a field, and both values are
        // normalised to that column's type. A value that fails to convert falls back to a text
        // comparison.
        if (t == TTipoCampo::ftDate || t == TTipoCampo::ftDateTime || t == TTipoCampo::ftTime) {
            try {
                const TTipoCampo tc = colunas_[a.campo >= 0 ? a.campo : b.campo].tipo;
                const QVariant na = TCampo::NormalizaTipo(tc, va), nb = TCampo::NormalizaTipo(tc, vb);
                return ComparaValoresCampo(t, na, nb, ic);
            } catch (const Exception&) {
            }
        }
        const QString sa = TCampo::TextoDe(tipoDe(a), va), sb = TCampo::TextoDe(tipoDe(b), vb);
        // The text fallback compares the fields' text forms, folded first when letter case is
        // ignored.
        return ic ? dobra_.Texto(sa).compare(dobra_.Texto(sb)) : sa.compare(sb);
    };
    std::function<bool(const F::No&)> avalia = [&](const F::No& n) -> bool {
        switch (n.tipo) {
            case F::Tipo::Ou:
                for (const auto& f : n.filhos)
                    if (avalia(*f)) return true;
                return false;
            case F::Tipo::E:
                for (const auto& f : n.filhos)
                    if (!avalia(*f)) return false;
                return true;
            case F::Tipo::Nao: return !avalia(*n.filhos.front());
            // A negated node turns "is null" into "is not null".
            case F::Tipo::EhNulo: return ehNulo(valor(n.esq)) != n.negado;
            case F::Tipo::Like: {
                const QVariant v = valor(n.esq);
                // A null value matches neither like nor not like.
                if (ehNulo(v)) return false;
                if (n.soContem) {
                    const bool achou = v.typeId() == QMetaType::QString
                                           ? n.Contem(*static_cast<const QString*>(v.constData()))
                                           : n.Contem(textoDe(n.esq, v));
                    return achou != n.negado;
                }
                return n.Casa(textoDe(n.esq, v)) != n.negado;
            }
            case F::Tipo::In: {
                // A null left side gives false, even for not in. List items that are null never
                // match, and the first equal item decides the result.
                if (ehNulo(valor(n.esq))) return false;
                for (const auto& item : n.lista) {
                    bool ok = false;
                    if (compara(n.esq, item, &ok) == 0 && ok) return !n.negado;
                }
                return n.negado;
            }
            case F::Tipo::Comparacao: {
                bool ok = false;
                const int c = compara(n.esq, n.dir, &ok);
                // Any null operand makes every operator false, "<>" included.
                if (!ok) return false;
                if (n.op == QLatin1String("=")) return c == 0;
                if (n.op == QLatin1String("<>")) return c != 0;
                if (n.op == QLatin1String("<")) return c < 0;
                if (n.op == QLatin1String(">")) return c > 0;
                if (n.op == QLatin1String("<=")) return c <= 0;
                if (n.op == QLatin1String(">=")) return c >= 0;
                return false;
            }
        }
        return false;
    };
    return avalia(*raiz_);
}
