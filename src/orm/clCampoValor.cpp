/*
 * Turns a TCampoValor (lower-cased column name, typed value, comparison kind) into SQL text for
 * PostgreSQL or MySQL. FormataValor writes the value as a literal and applies the column's null
 * rules (FK, VazioNull, DoubleZeroNull, BooleanFalseNull). Condicao builds a WHERE condition or
 * SET assignment around that value. One TEscritaValor decides whether each value is written into
 * the text or appended to a list of named parameters cv1, cv2 and so on. Case-insensitive kinds in
 * PostgreSQL wrap both sides with the TDobraCaixa folding. The NovoCampoValor overloads pick the
 * value type from the C++ argument type.
 */
#include "orm/clCampoValor.h"

#include "orm/clLiteralSQL.h"
#include "plataforma/condicaotexto.h"

#include <cmath>

using namespace literal_sql;

// The name is stored lower-cased, whatever case the caller used.
TCampoValor::TCampoValor(const QString& aNome, TCVType aTipo, TCVWhere aTipoWhere)
    : Nome(aNome.toLower()), Tipo(aTipo), TipoWhere(aTipoWhere) {}

// aspas affects only TCVTString; dates, times and array items are quoted either way.
QString TCampoValor::FormataValor(bool IsPG, const TInfoCampo& aCampo, bool aspas) const {
    const QString nulo = QStringLiteral("null");
    switch (Tipo) {
        case TCVTInteger:
            // An FK column writes 0 as null, so AsInteger 0 gives "null" while 5 gives "5".
            if (aCampo.FK && AsInteger == 0) return nulo;
            return QString::number(AsInteger);
        case TCVTFloat:
            if (AsFloat == 0.0 && aCampo.DoubleZeroNull) return nulo;
            // With a precision, that many decimals are written, otherwise general form; both use a
            // dot as the separator.
            if (aCampo.Precisao > 0) return FormataFixo(AsFloat, aCampo.Precisao, QLatin1Char('.'));
            return FormataGeral(AsFloat, QLatin1Char('.'));
        case TCVTDate:
            // A date of 0 means no date and is written as null; the same holds for date-times
            // below.
            if (AsDate == 0.0) return nulo;
            return QLatin1Char('\'') + FormataData(AsDate, TPadraoData::DataIso) + QLatin1Char('\'');
        case TCVTDateTime:
            if (AsDateTime == 0.0) return nulo;
            return QLatin1Char('\'') + FormataData(AsDateTime, TPadraoData::DataHoraIso) + QLatin1Char('\'');
        case TCVTTime: {
            // midnight (a time part of 0) counts as no time
            if (AsTime - std::trunc(AsTime) == 0.0) return nulo;
            // Only the fractional part is tested, so 2.0 is written as null while 2.25 is written
            // as a quoted time.
            return QLatin1Char('\'') + FormataData(AsTime, TPadraoData::Hora) + QLatin1Char('\'');
        }
        case TCVTBoolean:
            // PostgreSQL gets true/false, MySQL gets 1/0.
            if (AsBoolean) return IsPG ? QStringLiteral("true") : QStringLiteral("1");
            // Only false becomes null; true is still written.
            if (aCampo.BooleanFalseNull) return nulo;
            return IsPG ? QStringLiteral("false") : QStringLiteral("0");
        case TCVTString: {
            // The emptiness test runs on the original text, before cutting to TamanhoMaximo.
            if (aCampo.VazioNull && AsString.isEmpty()) return nulo;
            const QString t = Corta(SemNul(AsString), aCampo.TamanhoMaximo);
            return aspas ? Aspas(t, IsPG) : t;
        }
        // Written as a parenthesised IN list, each item quoted, such as ('a', 'b'); an empty list
        // gives "()".
        case TCVTArrayString: {
            QStringList partes;
            partes.reserve(AsArrayString.size());
            for (const auto& s : AsArrayString) partes << Aspas(s, IsPG);
            return QLatin1Char('(') + partes.join(QLatin1String(", ")) + QLatin1Char(')');
        }
        case TCVTArrayInteger: {
            QStringList partes;
            partes.reserve(AsArrayInteger.size());
            for (qint32 v : AsArrayInteger) partes << QString::number(v);
            return QLatin1Char('(') + partes.join(QLatin1String(", ")) + QLatin1Char(')');
        }
        case TCVTNull:
            return nulo;
    }
    // Reached only for a type outside the enumeration, and gives empty text.
    return QString();
}

namespace {
// How a condition's values are written: as literals in the text, or as
// parameters whose values travel apart.
class TEscritaValor {
public:
    // A null list means literal output; a list means bound output.
    explicit TEscritaValor(TValoresVinculados* valores) : valores_(valores) {}
    // The value x as a quoted text literal, or a parameter holding x.
    QString Texto(const QString& x, bool IsPG) const {
        if (!valores_) return Aspas(x, IsPG);
        return Parametro(x);
    }
    // A literal the formatter wrote (`literal`), whose value is `valor`:
    // "null" stays in the text, anything else becomes a parameter.
    QString Literal(const QString& literal, const QString& valor) const {
        // "null" stays in the text, because binding it would pass the four-letter text as the
        // value.
        if (!valores_ || literal == QLatin1String("null")) return literal;
        return Parametro(valor);
    }
    bool Vinculado() const { return valores_ != nullptr; }

private:
    // Named from the list's current size, so names follow append order across every condition
    // sharing the list: a list already holding 2 values gives ":cv3".
    QString Parametro(const QString& valor) const {
        const QString nome = QStringLiteral("cv") + QString::number(valores_->size() + 1);
        valores_->append({nome, valor});
        return QLatin1Char(':') + nome;
    }
    TValoresVinculados* valores_;
};

// The quoted literal of a date, time or date-time without its quotes.
QString SemAspas(const QString& literal) {
    // A bound date value needs no quotes, so "'x'" becomes "x"; anything not wrapped in quotes is
    // returned unchanged.
    if (literal.size() >= 2 && literal.startsWith(QLatin1Char('\'')) && literal.endsWith(QLatin1Char('\'')))
        return literal.mid(1, literal.size() - 2);
    return literal;
}

QString Condicao(const TCampoValor& cv, bool IsPG, const TInfoCampo& aCampo, bool AliasTable,
                 const TEscritaValor& w, const TDobraCaixa& dobra) {
    // C is the column, qualified with its table alias when AliasTable is set.
    const QString C = aCampo.NomeCompleto(AliasTable);
    // R is the unquoted value text. L is the full literal, or its bound form.
    auto R = [&] { return cv.FormataValor(IsPG, aCampo, false); };
    auto L = [&]() -> QString {
        const QString lit = cv.FormataValor(IsPG, aCampo, true);
        if (!w.Vinculado()) return lit;
        switch (cv.Tipo) {
            case TCVTArrayString:
            case TCVTArrayInteger: {
                QStringList partes;
                if (cv.Tipo == TCVTArrayString)
                    for (const auto& s : cv.AsArrayString) partes << w.Texto(s, IsPG);
                else
                    for (qint32 v : cv.AsArrayInteger) partes << w.Texto(QString::number(v), IsPG);
                return QLatin1Char('(') + partes.join(QLatin1String(", ")) + QLatin1Char(')');
            }
            case TCVTDate:
            case TCVTDateTime:
            case TCVTTime: return w.Literal(lit, SemAspas(lit));
            // Other types are bound with their unquoted text; null stays in the text through
            // Literal.
            default: return w.Literal(lit, R());
        }
    };
    auto Q = [&](const QString& x) { return w.Texto(x, IsPG); };
    // The value inside a LIKE pattern: a backslash there would escape the
    // next character (or end the pattern badly), so it is doubled first.
    auto Rp = [&] { return EscapaPadraoLike(R()); };
    auto Lp = [&] {
        // A string that VazioNull does not turn into null becomes a LIKE-escaped quoted pattern
        // with no added wildcards; other values fall back to L.
        if (cv.Tipo == TCVTString && !(aCampo.VazioNull && cv.AsString.isEmpty())) return Q(Rp());
        return L();
    };
    // Letter case ignored (PostgreSQL): both sides folded by the session's
    // rule; its two texts are written once and serve both sides.
    QString sqlDe, sqlPara;
    auto textosDobra = [&] {
        // The two fold texts are bound only once, although F wraps both sides. With Traduz false,
        // nothing is added and SqlCom gets empty texts.
        if (dobra.Traduz() && sqlDe.isEmpty()) {
            sqlDe = Q(dobra.de);
            sqlPara = Q(dobra.para);
        }
    };
    auto F = [&](const QString& x) {
        textosDobra();
        return dobra.SqlCom(x, sqlDe, sqlPara);
    };
    auto texto = [](const QString& x) { return QLatin1String("cast(") + x + QLatin1String(" as text)"); };
    const QString pct = QStringLiteral("%");
    switch (cv.TipoWhere) {
        case twIgual: return C + QLatin1String(" = ") + L();
        case twDiferente: return C + QLatin1String(" <> ") + L();
        case twMenor: return C + QLatin1String(" < ") + L();
        case twMaior: return C + QLatin1String(" > ") + L();
        case twMenorIgual: return C + QLatin1String(" <= ") + L();
        case twMaiorIgual: return C + QLatin1String(" >= ") + L();
        // MariaDB: the column's collation already ignores letter case.
        case twLikeSemAcento:
            if (IsPG) {
                // The column is folded first, so the fold texts get lower parameter numbers than
                // the value: starting from an empty list they are cv1 and cv2, and the pattern is
                // cv3.
                const QString coluna = F(QLatin1String("remove_acento(") + C + QLatin1Char(')'));
                return QLatin1Char(' ') + coluna + QLatin1String(" like ") +
                       F(QLatin1String("remove_acento(") + Lp() + QLatin1Char(')')) + QLatin1Char(' ');
            }
            return C + QLatin1String(" like ") + Lp();
        case twLikeAll: {
            // MariaDB: the column's collation already ignores letter case.
            TDobraCaixa doDialeto = dobra;
            doDialeto.mysql = !IsPG;
            // Binding the fold texts before Q keeps the same parameter order as the other folded
            // kinds; in MySQL they stay empty.
            if (IsPG) textosDobra();
            return SqlContemCom(doDialeto, C, Q(PadraoContem(R())), sqlDe, sqlPara);
        }
        case twLikeAllSemAcento:
            if (IsPG) {
                const QString coluna = F(QLatin1String("remove_acento(") + C + QLatin1Char(')'));
                return QLatin1Char(' ') + coluna + QLatin1String(" like ") +
                       F(QLatin1String("remove_acento(") + Q(PadraoContem(R())) + QLatin1Char(')'));
            }
            return C + QLatin1String(" like ") + Q(PadraoContem(R()));
        case twLikeAllOnlyNumber:
        case twLikeEndOnlyNumber: {
            // Value 12 gives "%12%" for twLikeAllOnlyNumber and "12%" for twLikeEndOnlyNumber,
            // after LIKE-escaping.
            const QString padrao = cv.TipoWhere == twLikeAllOnlyNumber ? pct + Rp() + pct : Rp() + pct;
            // Every non-digit removed. PostgreSQL replaces every match only
            // with the 'g' flag. The MySQL and MariaDB function takes three
            // arguments and replaces every match by itself, but MariaDB stops
            // at the first empty match, so its pattern must not match empty.
            // The function's own arguments are part of the statement, never
            // parameters. Only digits are left of the column, so letter case
            // means nothing here.
            return QLatin1String("regexp_replace(") + C + QLatin1String(", ") +
                   Aspas(IsPG ? QStringLiteral("[^0-9]*") : QStringLiteral("[^0-9]+"), IsPG) +
                   QLatin1String(", ") + Aspas(QString(), IsPG) +
                   (IsPG ? QLatin1String(",") + Aspas(QStringLiteral("g"), IsPG) : QString()) +
                   (IsPG ? QLatin1String(") ilike ") : QLatin1String(") like ")) + Q(padrao);
        }
        case twLikeEnd:
            if (IsPG) {
                // The column is folded before the pattern is bound, so the fold texts come first.
                // The bound pattern is cast to text before folding.
                const QString coluna = F(C);
                return coluna + QLatin1String(" like ") + F(texto(Q(Rp() + pct)));
            }
            return C + QLatin1String(" like ") + Q(Rp() + pct);
        // With bound output, the list items become separate parameters through L.
        case twIn: return C + QLatin1String(" in ") + L();
        case twNotIn: return C + QLatin1String(" not in ") + L();
        // Null tests never write or bind the value.
        case twNull: return C + QLatin1String(" is null");
        case twNotNull: return C + QLatin1String(" is not null");
    }
    return QString();
}
}  // namespace

QString TCampoValor::GetWhere(bool IsPG, const TInfoCampo& aCampo, bool AliasTable, const TDobraCaixa& dobra) const {
    // Literal output: every value is written into the text.
    return Condicao(*this, IsPG, aCampo, AliasTable, TEscritaValor(nullptr), dobra);
}

QString TCampoValor::GetWhereVinculado(bool IsPG, const TInfoCampo& aCampo, bool AliasTable,
                                       TValoresVinculados& valores, const TDobraCaixa& dobra) const {
    // Appends to valores in the order the condition reads its values; callers must keep that list
    // for execution.
    return Condicao(*this, IsPG, aCampo, AliasTable, TEscritaValor(&valores), dobra);
}

bool TCampoValor::IgnoraCaixa() const {
    // These are the kinds whose PostgreSQL condition goes through the folding (F or SqlContemCom);
    // the digit-only kinds are not among them.
    return TipoWhere == twLikeSemAcento || TipoWhere == twLikeAll || TipoWhere == twLikeAllSemAcento ||
           TipoWhere == twLikeEnd;
}

QString TCampoValor::GetSetValuesVinculado(bool IsPG, const TInfoCampo& aCampo, bool AliasTable,
                                           TValoresVinculados& valores) const {
    // The assignment is the equality's text: column, " = ", value.
    TCampoValor igual = *this;
    // A copy is set to twIgual and given an empty TDobraCaixa, so the assignment is "column =
    // :cvN" with no folding.
    igual.TipoWhere = twIgual;
    return Condicao(igual, IsPG, aCampo, AliasTable, TEscritaValor(&valores), TDobraCaixa());
}

QString TCampoValor::GetSetValues(bool IsPG, const TInfoCampo& aCampo, bool AliasTable) const {
    // Literal form, built directly from FormataValor with quotes.
    return aCampo.NomeCompleto(AliasTable) + QLatin1String(" = ") + FormataValor(IsPG, aCampo, true);
}

namespace {
TCampoValor Novo(const QString& n, TCVType t, TCVWhere w) { return TCampoValor(n, t, w); }
}  // namespace

TCampoValor NovoCampoValor(const QString& aNome, const QString& aValor, TCVWhere aTipoWhere) {
    auto c = Novo(aNome, TCVTString, aTipoWhere);
    c.AsString = aValor;
    return c;
}
TCampoValor NovoCampoValor(const QString& aNome, const char* aValor, TCVWhere aTipoWhere) {
    return NovoCampoValor(aNome, QString::fromUtf8(aValor), aTipoWhere);
}
TCampoValor NovoCampoValor(const QString& aNome, qint32 aValor, TCVWhere aTipoWhere) {
    auto c = Novo(aNome, TCVTInteger, aTipoWhere);
    c.AsInteger = aValor;
    return c;
}
TCampoValor NovoCampoValor(const QString& aNome, double aValor, TCVWhere aTipoWhere) {
    auto c = Novo(aNome, TCVTFloat, aTipoWhere);
    c.AsFloat = aValor;
    return c;
}
TCampoValor NovoCampoValor(const QString& aNome, TDate aValor, TCVWhere aTipoWhere) {
    auto c = Novo(aNome, TCVTDate, aTipoWhere);
    // Only the numeric value of the date is kept, which FormataValor tests against 0.
    c.AsDate = aValor.valor;
    return c;
}
TCampoValor NovoCampoValor(const QString& aNome, TDateTime aValor, TCVWhere aTipoWhere) {
    auto c = Novo(aNome, TCVTDateTime, aTipoWhere);
    c.AsDateTime = aValor.valor;
    return c;
}
TCampoValor NovoCampoValor(const QString& aNome, bool aValor, TCVWhere aTipoWhere) {
    auto c = Novo(aNome, TCVTBoolean, aTipoWhere);
    c.AsBoolean = aValor;
    return c;
}
TCampoValor NovoCampoValor(const QString& aNome, const QList<qint32>& aValor, TCVWhere aTipoWhere) {
    auto c = Novo(aNome, TCVTArrayInteger, aTipoWhere);
    c.AsArrayInteger = aValor;
    return c;
}
TCampoValor NovoCampoValor(const QString& aNome, const QStringList& aValor, TCVWhere aTipoWhere) {
    auto c = Novo(aNome, TCVTArrayString, aTipoWhere);
    c.AsArrayString = aValor;
    return c;
}
// TCVTNull with twNull or twNotNull gives "is null" or "is not null"; no value is involved.
TCampoValor NovoCampoValorNulo(const QString& aNome) { return Novo(aNome, TCVTNull, twNull); }
TCampoValor NovoCampoValorNaoNulo(const QString& aNome) { return Novo(aNome, TCVTNull, twNotNull); }
