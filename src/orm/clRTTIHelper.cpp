/*
 * Answers mapping questions about one entity property from the attributes attached to it and from
 * its type description. Presence tests check whether an attribute class is attached, and dialect
 * rules combine those tests for PostgreSQL or MySQL. Name builders lower-case column, alias and
 * output names for statements and dataset fields. Type tests match the type's full name. Value
 * routines read and write property storage through its address, casting it to the Nullable or
 * plain type that the type description names, so each property's storage must be exactly that
 * type.
 */
#include "orm/clRTTIHelper.h"

#include "orm/datahoratexto.h"
#include "plataforma/excecao.h"

// Each presence test asks whether any attached attribute is of that class or derived from it.
bool IsCampo(const TPropriedade& p) { return TemAtributo<Campo>(p); }
bool IsPKPg(const TPropriedade& p) { return TemAtributo<PKPg>(p); }
bool IsPKMy(const TPropriedade& p) { return TemAtributo<PKMy>(p); }
bool IsFKPg(const TPropriedade& p) { return TemAtributo<FKPg>(p); }
bool IsFKMy(const TPropriedade& p) { return TemAtributo<FKMy>(p); }
bool IsIgnorePg(const TPropriedade& p) { return TemAtributo<IgnorePg>(p); }
bool IsIgnoreMy(const TPropriedade& p) { return TemAtributo<IgnoreMy>(p); }
bool IsCampoJoinPg(const TPropriedade& p) { return TemAtributo<CampoJoinPg>(p); }
bool IsCampoJoinMy(const TPropriedade& p) { return TemAtributo<CampoJoinMy>(p); }
bool IsAutoIncPG(const TPropriedade& p) { return TemAtributo<AutoIncPG>(p); }
bool IsAutoIncMy(const TPropriedade& p) { return TemAtributo<AutoIncMy>(p); }
bool IsVazioNull(const TPropriedade& p) { return TemAtributo<VazioNull>(p); }
bool IsDoubleZeroNull(const TPropriedade& p) { return TemAtributo<DoubleZeroNull>(p); }
bool IsBooleanFalseNull(const TPropriedade& p) { return TemAtributo<BooleanFalseNull>(p); }
bool IsFotoBytea(const TPropriedade& p) { return TemAtributo<FotoBytea>(p); }
bool IsPfxPg(const TPropriedade& p) { return TemAtributo<PfxPg>(p); }

namespace {
bool campoJoin(const TPropriedade& p, bool IsPg) { return IsPg ? IsCampoJoinPg(p) : IsCampoJoinMy(p); }
bool pk(const TPropriedade& p, bool IsPg) { return IsPg ? IsPKPg(p) : IsPKMy(p); }
bool autoInc(const TPropriedade& p, bool IsPg) { return IsPg ? IsAutoIncPG(p) : IsAutoIncMy(p); }

QString nomeTipo(const TPropriedade& p) { return p.Tipo().Nome(); }
// The name-based type tests below hold only for properties in the record group.
bool ehRegistro(const TPropriedade& p) { return p.Tipo().Grupo() == TGrupoTipo::Registro; }
}  // namespace

bool IsFK(const TPropriedade& p, bool IsPg) { return IsPg ? IsFKPg(p) : IsFKMy(p); }
bool IsIgnore(const TPropriedade& p, bool IsPg) { return IsPg ? IsIgnorePg(p) : IsIgnoreMy(p); }
bool IsMapeado(const TPropriedade& p, bool IsPg) { return !IsIgnore(p, IsPg); }

// Example: a property with AutoIncPG, read with IgnoreAutoInc true and IsPg true, is left out of
// the insert. With IgnoreAutoInc false it is kept, so an explicit id gets written. A primary key
// is never left out of an insert for being a key.
bool IsInsert(const TPropriedade& p, bool IgnoreAutoInc, bool IsPg) {
    return !IsIgnore(p, IsPg) && !campoJoin(p, IsPg) && !(IgnoreAutoInc && autoInc(p, IsPg));
}
// IsUpdate and IsChave split the same mapped, non-joined properties by the PK attribute of the
// dialect. For one dialect, a property is never both.
bool IsUpdate(const TPropriedade& p, bool IsPg) { return !pk(p, IsPg) && !IsIgnore(p, IsPg) && !campoJoin(p, IsPg); }
bool IsChave(const TPropriedade& p, bool IsPg) { return pk(p, IsPg) && !IsIgnore(p, IsPg) && !campoJoin(p, IsPg); }

QString GetNomePg(const TPropriedade& p) {
    // A Campo with an empty NamePg yields an empty name and does not fall back to the property
    // name.
    if (auto* c = GetAtributo<Campo>(p)) return c->NamePg().toLower();
    return p.Nome();
}
QString GetNomeMy(const TPropriedade& p) {
    if (auto* c = GetAtributo<Campo>(p)) return c->NameMy().toLower();
    return p.Nome();
}
QString GetAliasPg(const TPropriedade& p) {
    if (auto* c = GetAtributo<Campo>(p)) return c->AliasPg().toLower();
    return QString();
}
QString GetAliasMy(const TPropriedade& p) {
    if (auto* c = GetAtributo<Campo>(p)) return c->AliasMy().toLower();
    return QString();
}
QString GetAliasCampo(const TPropriedade& p) {
    // An AliasCampo counts only on a property that also has Campo.
    if (!IsCampo(p)) return QString();
    if (auto* a = GetAtributo<AliasCampo>(p)) return a->Alias().toLower();
    return QString();
}

// Example: Campo with NamePg "NOME" and AliasPg "V", plus AliasCampo "GARCOM", gives "v.nome as
// garcom". Lower-casing the whole result also covers a property name used without Campo.
QString GetCampoSelect(const TPropriedade& p, bool IsPg) {
    QString r = IsPg ? GetNomePg(p) : GetNomeMy(p);
    const QString alias = IsPg ? GetAliasPg(p) : GetAliasMy(p);
    if (!alias.isEmpty()) r = alias + QLatin1Char('.') + r;
    const QString saida = GetAliasCampo(p);
    if (!saida.isEmpty()) r += QStringLiteral(" as ") + saida;
    return r.toLower();
}

QString GetNomeCompleto(const TPropriedade& p, bool IsPg, bool ComAlias) {
    QString r = IsPg ? GetNomePg(p) : GetNomeMy(p);
    if (ComAlias) {
        const QString alias = IsPg ? GetAliasPg(p) : GetAliasMy(p);
        if (!alias.isEmpty()) r = alias + QLatin1Char('.') + r;
    }
    return r.toLower();
}

QString GetNomeField(const TPropriedade& p, bool IsPg) {
    const QString saida = GetAliasCampo(p);
    // The field is named by its output alias when there is one, because that is the column name
    // the select gives it.
    return (saida.isEmpty() ? (IsPg ? GetNomePg(p) : GetNomeMy(p)) : saida).toLower();
}

QString GetNomeLogico(const TPropriedade& p) {
    const QString saida = GetAliasCampo(p);
    // Without AliasCampo the PostgreSQL name is used even for MySQL, so lookups by logical name do
    // not depend on the dialect.
    return saida.isEmpty() ? GetNomePg(p) : saida;
}

const TPropriedade* BuscaPropriedade(const TInfoClasse& tipo, const QString& nome) {
    // Both sides are lower-cased, and the scan follows declaration order, so when two properties
    // share a logical name the first one is returned.
    const QString procurado = nome.toLower();
    for (const TPropriedade& p : tipo.Propriedades())
        if (GetNomeLogico(p).toLower() == procurado) return &p;
    return nullptr;
}

int GetTamanhoMaximo(const TPropriedade& p) {
    // A FormatField on a property without Campo still gives 0.
    if (!IsCampo(p)) return 0;
    auto* f = GetAtributo<FormatField>(p);
    return f ? f->MaxSize() : 0;
}
int GetPrecisao(const TPropriedade& p) {
    if (!IsCampo(p)) return 0;
    auto* f = GetAtributo<FormatField>(p);
    return f ? f->Precision() : 0;
}

bool IsNullable(const TPropriedade& p) {
    return ehRegistro(p) && nomeTipo(p).startsWith(QLatin1String("Nullable<"), Qt::CaseInsensitive);
}
bool IsBlob(const TPropriedade& p) {
    return ehRegistro(p) && nomeTipo(p).startsWith(QLatin1String("TBlob"), Qt::CaseInsensitive);
}
bool IsDate(const TPropriedade& p) {
    // "TDate" is also contained in "TDateTime", so a caller that must tell them apart has to test
    // IsDateTime before IsDate.
    return ehRegistro(p) && nomeTipo(p).contains(QLatin1String("TDate"), Qt::CaseInsensitive);
}
bool IsDateTime(const TPropriedade& p) {
    return ehRegistro(p) && nomeTipo(p).contains(QLatin1String("TDateTime"), Qt::CaseInsensitive);
}
bool IsTime(const TPropriedade& p) {
    return ehRegistro(p) && nomeTipo(p).contains(QLatin1String("TTime"), Qt::CaseInsensitive);
}

// Dates, times and Currency are grouped as floating values and Boolean as an enumeration. Any
// other base type, like a non-Nullable type, gives nothing.
std::optional<TGrupoTipo> TipoNullable(const TInfoTipo& tipo) {
    if (!tipo.EhNullable()) return std::nullopt;
    switch (tipo.Base()) {
        case TTipoValor::Integer: return TGrupoTipo::Inteiro;
        case TTipoValor::Int64: return TGrupoTipo::Inteiro64;
        case TTipoValor::String: return TGrupoTipo::Texto;
        case TTipoValor::TDateTime:
        case TTipoValor::TDate:
        case TTipoValor::TTime:
        case TTipoValor::Currency:
        case TTipoValor::Double: return TGrupoTipo::Flutuante;
        case TTipoValor::Boolean: return TGrupoTipo::Enumeracao;
        default: return std::nullopt;
    }
}

std::optional<TTipoValor> TipoBaseNullable(const TInfoTipo& tipo) {
    // The inner type is reported only for base types that TipoNullable recognises.
    if (!TipoNullable(tipo)) return std::nullopt;
    return tipo.Base();
}

namespace {
template <class T>
Variant valorNullable(const void* endereco) {
    // The address must point to a Nullable of exactly T.
    const auto* n = static_cast<const Nullable<T>*>(endereco);
    if (!n->FHasValue) return Variant::Null();
    // TDate and TTime are rebuilt as TDateTime from their stored number, so both leave as date
    // Variants.
    if constexpr (std::is_same_v<T, TDate> || std::is_same_v<T, TTime>) return Variant(TDateTime(n->FValue.valor));
    else return Variant(n->FValue);
}
}  // namespace

Variant ValorPropriedade(const TPropriedade& p, const TclEntidade* instancia) {
    // An absent instance gives an empty Variant, not Null.
    if (!instancia) return Variant();
    const TInfoTipo& t = p.Tipo();
    if (t.EhNullable()) {
        const void* e = p.Endereco(*instancia);
        // A base type outside this list gives an empty Variant even when the Nullable holds a
        // value.
        switch (t.Base()) {
            case TTipoValor::String: return valorNullable<QString>(e);
            case TTipoValor::Boolean: return valorNullable<bool>(e);
            case TTipoValor::Integer: return valorNullable<qint32>(e);
            case TTipoValor::Int64: return valorNullable<qint64>(e);
            case TTipoValor::Double: return valorNullable<double>(e);
            case TTipoValor::Currency: return valorNullable<Currency>(e);
            case TTipoValor::TDate: return valorNullable<TDate>(e);
            case TTipoValor::TTime: return valorNullable<TTime>(e);
            case TTipoValor::TDateTime: return valorNullable<TDateTime>(e);
            default: return Variant();
        }
    }
    switch (t.Tipo()) {
        case TTipoValor::Bytes:
        case TTipoValor::Blob:
        case TTipoValor::Objeto:
        case TTipoValor::Lista: return Variant();
        default: return p.GetValor(*instancia);
    }
}

Variant NullableParaVariant(const TPropriedade& p, const TclEntidade* instancia, const TInfoTipo& tipo) {
    if (!instancia || !tipo.EhNullable()) return Variant();
    // Unlike ValorPropriedade, the Nullable is not unwrapped here: GetValor returns the whole
    // property value.
    return p.GetValor(*instancia);
}

bool IsVazio(const TPropriedade& p, const TclEntidade* instancia) {
    const Variant v = ValorPropriedade(p, instancia);
    if (v.IsNull()) return true;
    // A Nullable is judged by the group of its inner type, and an unrecognised inner type falls to
    // Outro, which is never empty. Example: a Nullable<TDate> holding day 0 is in the floating
    // group, so 0.0 counts as empty.
    const TGrupoTipo grupo = p.Tipo().EhNullable() ? TipoNullable(p.Tipo()).value_or(TGrupoTipo::Outro) : p.Tipo().Grupo();
    switch (grupo) {
        case TGrupoTipo::Texto: return v.ParaTexto().isEmpty();
        case TGrupoTipo::Inteiro:
        // Comparing all 64 bits matters: 4294967296 truncated to 32 bits would read as 0 and count
        // as empty.
        case TGrupoTipo::Inteiro64: return v.ParaInt64() == 0;
        case TGrupoTipo::Flutuante: return v.ParaDouble() == 0.0;
        default: return false;
    }
}

bool IsNullableVazio(const TPropriedade& p, const TclEntidade* instancia) {
    // This combines the name-based IsNullable test with IsVazio, which uses the type description's
    // own Nullable flag.
    return IsNullable(p) && IsVazio(p, instancia);
}

void SetNullableVariant(const TPropriedade& p, TclEntidade* instancia, const TInfoTipo& tipo, const Variant& valor) {
    if (!instancia || !tipo.EhNullable()) return;
    // An empty or null Variant counts as absent for every base type.
    const bool presente = !valor.VazioOuNulo();
    void* e = p.Endereco(*instancia);
    switch (tipo.Base()) {
        case TTipoValor::Integer:
            *static_cast<Nullable<qint32>*>(e) = presente ? Nullable<qint32>(valor.ParaInt32()) : Nullable<qint32>(valor);
            return;
        case TTipoValor::Int64:
            *static_cast<Nullable<qint64>*>(e) = presente ? Nullable<qint64>(valor.ParaInt64()) : Nullable<qint64>(valor);
            return;
        // Text is the one kind passed to the Nullable's Variant constructor unchanged, whether
        // present or absent.
        case TTipoValor::String: *static_cast<Nullable<QString>*>(e) = Nullable<QString>(valor); return;
        case TTipoValor::Currency:
            *static_cast<Nullable<Currency>*>(e) = presente ? Nullable<Currency>(valor.ParaMoeda()) : Nullable<Currency>(valor);
            return;
        case TTipoValor::Double:
            *static_cast<Nullable<double>*>(e) = presente ? Nullable<double>(valor.ParaDouble()) : Nullable<double>(valor);
            return;
        case TTipoValor::Boolean:
            // Converted as a dataset field is read (1, "True", ...).
            *static_cast<Nullable<bool>*>(e) = presente ? Nullable<bool>(valor.ParaBooleano()) : Nullable<bool>();
            return;
        case TTipoValor::TDateTime:
        case TTipoValor::TDate:
        case TTipoValor::TTime: {
            // Through the value's text, as a dataset field is read: a date
            // Variant gives "dd/mm/yyyy[ hh:nn:ss]" and a time of day alone
            // (day 0) fits no layout, so it reads as 0.
            const double d = presente ? TextoParaDataHora(valor.ParaTexto()) : 0.0;
            // The same number `d` feeds all three date kinds; only the target Nullable type
            // differs.
            if (tipo.Base() == TTipoValor::TDateTime)
                *static_cast<Nullable<TDateTime>*>(e) = presente ? Nullable<TDateTime>(TDateTime(d)) : Nullable<TDateTime>();
            else if (tipo.Base() == TTipoValor::TDate)
                *static_cast<Nullable<TDate>*>(e) = presente ? Nullable<TDate>(TDate(d)) : Nullable<TDate>();
            else
                *static_cast<Nullable<TTime>*>(e) = presente ? Nullable<TTime>(TTime(d)) : Nullable<TTime>();
            return;
        }
        // A base type outside this list leaves the property unchanged.
        default: return;
    }
}
