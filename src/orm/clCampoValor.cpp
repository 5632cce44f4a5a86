#include "orm/clCampoValor.h"

#include "orm/clLiteralSQL.h"

#include <cmath>

using namespace literal_sql;

TCampoValor::TCampoValor(const QString& aNome, TCVType aTipo, TCVWhere aTipoWhere)
    : Nome(aNome.toLower()), Tipo(aTipo), TipoWhere(aTipoWhere) {}

QString TCampoValor::FormataValor(bool IsPG, const TInfoCampo& aCampo, bool aspas) const {
    const QString nulo = QStringLiteral("null");
    switch (Tipo) {
        case TCVTInteger:
            if (aCampo.FK && AsInteger == 0) return nulo;
            return QString::number(AsInteger);
        case TCVTFloat:
            if (AsFloat == 0.0 && aCampo.DoubleZeroNull) return nulo;
            if (aCampo.Precisao > 0) return FormataFixo(AsFloat, aCampo.Precisao, QLatin1Char('.'));
            return FormataGeral(AsFloat, QLatin1Char('.'));
        case TCVTDate:
            if (AsDate == 0.0) return nulo;
            return QLatin1Char('\'') + FormataData(AsDate, TPadraoData::DataIso) + QLatin1Char('\'');
        case TCVTDateTime:
            if (AsDateTime == 0.0) return nulo;
            return QLatin1Char('\'') + FormataData(AsDateTime, TPadraoData::DataHoraIso) + QLatin1Char('\'');
        case TCVTTime: {
            // midnight (a time part of 0) counts as no time
            if (AsTime - std::trunc(AsTime) == 0.0) return nulo;
            return QLatin1Char('\'') + FormataData(AsTime, TPadraoData::Hora) + QLatin1Char('\'');
        }
        case TCVTBoolean:
            if (AsBoolean) return IsPG ? QStringLiteral("true") : QStringLiteral("1");
            if (aCampo.BooleanFalseNull) return nulo;
            return IsPG ? QStringLiteral("false") : QStringLiteral("0");
        case TCVTString: {
            if (aCampo.VazioNull && AsString.isEmpty()) return nulo;
            const QString t = Corta(SemNul(AsString), aCampo.TamanhoMaximo);
            return aspas ? Aspas(t, IsPG) : t;
        }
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
    return QString();
}

QString TCampoValor::GetWhere(bool IsPG, const TInfoCampo& aCampo, bool AliasTable) const {
    const QString C = aCampo.NomeCompleto(AliasTable);
    auto L = [&] { return FormataValor(IsPG, aCampo, true); };
    auto R = [&] { return FormataValor(IsPG, aCampo, false); };
    auto Q = [&](const QString& x) { return Aspas(x, IsPG); };
    // The value inside a LIKE pattern: a backslash there would escape the
    // next character (or end the pattern badly), so it is doubled first.
    auto Rp = [&] { return EscapaPadraoLike(R()); };
    auto Lp = [&] {
        if (Tipo == TCVTString && !(aCampo.VazioNull && AsString.isEmpty())) return Q(Rp());
        return L();
    };
    const QString pct = QStringLiteral("%");
    switch (TipoWhere) {
        case twIgual: return C + QLatin1String(" = ") + L();
        case twDiferente: return C + QLatin1String(" <> ") + L();
        case twMenor: return C + QLatin1String(" < ") + L();
        case twMaior: return C + QLatin1String(" > ") + L();
        case twMenorIgual: return C + QLatin1String(" <= ") + L();
        case twMaiorIgual: return C + QLatin1String(" >= ") + L();
        case twLikeSemAcento:
            if (IsPG)
                return QLatin1String(" remove_acento(") + C + QLatin1String(") ilike remove_acento(") + Lp() +
                       QLatin1String(") ");
            return C + QLatin1String(" like ") + Lp();
        case twLikeAll:
            return C + (IsPG ? QLatin1String(" ilike ") : QLatin1String(" like ")) + Q(pct + Rp() + pct);
        case twLikeAllSemAcento:
            if (IsPG)
                return QLatin1String(" remove_acento(") + C + QLatin1String(") ilike remove_acento(") +
                       Q(pct + Rp() + pct) + QLatin1String(")");
            return C + QLatin1String(" like ") + Q(pct + Rp() + pct);
        case twLikeAllOnlyNumber:
        case twLikeEndOnlyNumber: {
            const QString padrao = TipoWhere == twLikeAllOnlyNumber ? pct + Rp() + pct : Rp() + pct;
            // Every non-digit removed. PostgreSQL replaces every match only
            // with the 'g' flag. The MySQL and MariaDB function takes three
            // arguments and replaces every match by itself, but MariaDB stops
            // at the first empty match, so its pattern must not match empty.
            return QLatin1String("regexp_replace(") + C + QLatin1String(", ") +
                   Q(IsPG ? QStringLiteral("[^0-9]*") : QStringLiteral("[^0-9]+")) +
                   QLatin1String(", ") + Q(QString()) +
                   (IsPG ? QLatin1String(",") + Q(QStringLiteral("g")) : QString()) +
                   (IsPG ? QLatin1String(") ilike ") : QLatin1String(") like ")) + Q(padrao);
        }
        case twLikeEnd:
            return C + (IsPG ? QLatin1String(" ilike ") : QLatin1String(" like ")) + Q(Rp() + pct);
        case twIn: return C + QLatin1String(" in ") + L();
        case twNotIn: return C + QLatin1String(" not in ") + L();
        case twNull: return C + QLatin1String(" is null");
        case twNotNull: return C + QLatin1String(" is not null");
    }
    return QString();
}

QString TCampoValor::GetSetValues(bool IsPG, const TInfoCampo& aCampo, bool AliasTable) const {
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
TCampoValor NovoCampoValorNulo(const QString& aNome) { return Novo(aNome, TCVTNull, twNull); }
TCampoValor NovoCampoValorNaoNulo(const QString& aNome) { return Novo(aNome, TCVTNull, twNotNull); }
