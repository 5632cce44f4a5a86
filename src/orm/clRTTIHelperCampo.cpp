// The reader's routines that take dataset fields: one reader (LeCampo) for the
// public routines and the mapper alike.
#include "orm/clRTTIHelper.h"

#include "orm/clFoto.h"
#include "orm/datahoratexto.h"
#include "plataforma/consulta.h"
#include "plataforma/excecao.h"

#include <limits>

namespace {

// Every character up to and including the space counts as blank, so control characters do too. The
// empty text is blank.
bool TextoVazio(const QString& t) {
    for (QChar c : t)
        if (c > QLatin1Char(' ')) return false;
    return true;
}

// Values of these kinds always have a non-blank text in the dataset, so the
// blank-text checks below need not write it.
bool TextoNuncaVazio(const QVariant& v) {
    // Text, byte and other kinds are not listed, so for them the blank-text check has to read the
    // field's text.
    switch (v.typeId()) {
        case QMetaType::Int: case QMetaType::LongLong: case QMetaType::Double: case QMetaType::Bool:
        case QMetaType::QDate: case QMetaType::QTime: case QMetaType::QDateTime:
            return true;
        default:
            return false;
    }
}

// A time of day as the fraction of a day. MySQL's TIME columns reach the
// dataset as text ("hh:mm:ss", the type spans more than one day), so text
// is read as a time before it is taken as a number.
double HoraDoCampo(const TCampo& f) {
    // Example: "12:00:00" gives 43200000 / 86400000 = 0.5. "25:00:00" fits neither layout, so the
    // field's float value is used instead.
    if (f.DataType() == TTipoCampo::ftString || f.DataType() == TTipoCampo::ftMemo) {
        const QString t = f.AsString().trimmed();
        QTime h = QTime::fromString(t, QStringLiteral("HH:mm:ss"));
        if (!h.isValid()) h = QTime::fromString(t, QStringLiteral("HH:mm:ss.zzz"));
        if (h.isValid()) return h.msecsSinceStartOfDay() / 86400000.0;
    }
    return f.AsFloat();
}

template <class T>
void defineNullable(void* end, bool presente, const T& valor) {
    *static_cast<Nullable<T>*>(end) = presente ? Nullable<T>(valor) : Nullable<T>();
}

// A Nullable from a field: NULL gives no value; dates through their text
// (TextoParaDataHora of the dataset's text, worked out without writing it).
void leNullable(TTipoValor base, const TCampo& f, void* end) {
    // The field is read only when it is not NULL. A NULL field leaves each kind with no value
    // instead of a default.
    const bool presente = !f.IsNull();
    switch (base) {
        case TTipoValor::Integer: defineNullable<qint32>(end, presente, presente ? f.AsInteger() : 0); break;
        case TTipoValor::Int64: defineNullable<qint64>(end, presente, presente ? f.AsLargeInt() : 0); break;
        case TTipoValor::String: defineNullable<QString>(end, presente, presente ? f.AsString() : QString()); break;
        case TTipoValor::Currency: defineNullable<Currency>(end, presente, presente ? f.AsCurrency() : Currency()); break;
        case TTipoValor::Double: defineNullable<double>(end, presente, presente ? f.AsFloat() : 0.0); break;
        // The && keeps the field unread when it is NULL.
        case TTipoValor::Boolean: defineNullable<bool>(end, presente, presente && f.AsBoolean()); break;
        case TTipoValor::TDateTime:
        case TTipoValor::TDate:
        case TTipoValor::TTime: {
            const double d = presente ? DataHoraPeloTexto(f.AsQVariant(), f.DataType()) : 0.0;
            if (base == TTipoValor::TDateTime) defineNullable<TDateTime>(end, presente, TDateTime(d));
            else if (base == TTipoValor::TDate) defineNullable<TDate>(end, presente, TDate(d));
            else defineNullable<TTime>(end, presente, TTime(d));
            break;
        }
        // Any other inner type leaves the property unchanged.
        default: break;
    }
}

}  // namespace

namespace {
// A value known to hold an int or a long long, read without conversion.
qlonglong InteiroDe(const QVariant& v) {
    // Precondition: `v` holds an int or a long long. Any other type id is read as a long long.
    return v.typeId() == QMetaType::Int ? *static_cast<const int*>(v.constData())
                                        : *static_cast<const qlonglong*>(v.constData());
}
}  // namespace

// The checks run in a fixed order: Nullable first, then FotoBytea, then Pfx, then the declared
// kind. A property with both FotoBytea and Pfx is therefore read as a picture.
void LeCampo(const TRegraLeitura& regra, const TPropriedade& p, const TCampo& f, TclEntidade& instancia) {
    void* end = p.Endereco(instancia);
    if (regra.Tipo == TTipoValor::Nullable) {
        leNullable(regra.Base, f, end);
        return;
    }
    if (regra.FotoBytea) {
        const QString foto = FotoParaBase64(f);
        // A text property is written directly; any other kind goes through SetValor with a text
        // Variant.
        if (regra.Tipo == TTipoValor::String) *static_cast<QString*>(end) = foto;
        else p.SetValor(instancia, Variant(foto));
        return;
    }
    if (regra.Pfx) {
        // Latin-1 maps each byte to one character, so each byte of the field is carried over as
        // one character.
        const QString texto = QString::fromLatin1(f.AsBytes());
        if (regra.Tipo == TTipoValor::String) *static_cast<QString*>(end) = texto;
        else p.SetValor(instancia, Variant(texto));
        return;
    }
    switch (regra.Tipo) {
        case TTipoValor::String: *static_cast<QString*>(end) = f.AsString(); break;
        // A Variant property takes the field's text, not its typed value.
        case TTipoValor::Variant: *static_cast<Variant*>(end) = Variant(f.AsString()); break;
        case TTipoValor::Integer: {
            // Whole numbers read back from their own text: the value itself,
            // 0 when it does not fit.
            const QVariant& v = f.ValorQt();
            if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
                // Example: a long long of 3000000000 is above 2147483647, the qint32 maximum, so
                // the property gets 0.
                const qlonglong n = InteiroDe(v);
                *static_cast<qint32*>(end) =
                    n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max()
                        ? static_cast<qint32>(n) : 0;
                break;
            }
            const QString t = f.AsString().trimmed();
            // Blank text keeps the property's value. Text that does not parse, such as "12a",
            // writes 0.
            if (!TextoVazio(t)) {
                bool ok = false;
                const qint32 n = t.toInt(&ok);
                *static_cast<qint32*>(end) = ok ? n : 0;
            }
            break;
        }
        case TTipoValor::Int64: {
            const QVariant& v = f.ValorQt();
            if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong) {
                *static_cast<qint64*>(end) = InteiroDe(v);
                break;
            }
            const QString t = f.AsString().trimmed();
            if (!TextoVazio(t)) {
                bool ok = false;
                const qint64 n = t.toLongLong(&ok);
                *static_cast<qint64*>(end) = ok ? n : 0;
            }
            break;
        }
        case TTipoValor::Boolean: {
            // "True"/"False" and a number's text, read the same way.
            const QVariant& v = f.ValorQt();
            // Only bool and int are taken typed. A long long goes through its text.
            if (v.typeId() == QMetaType::Bool || v.typeId() == QMetaType::Int) {
                *static_cast<bool*>(end) = v.typeId() == QMetaType::Bool ? v.toBool() : v.toInt() != 0;
                break;
            }
            const QString t = f.AsString();
            *static_cast<bool*>(end) =
                !(t.isEmpty() || t == QLatin1String("0") || t.compare(QLatin1String("FALSE"), Qt::CaseInsensitive) == 0);
            break;
        }
        case TTipoValor::Double:
        case TTipoValor::Currency:
        case TTipoValor::TDate:
        case TTipoValor::TTime:
        case TTipoValor::TDateTime: {
            // A NULL or blank field keeps the property's value. TextoNuncaVazio skips writing the
            // text for numeric, boolean and date values.
            if (f.IsNull() || (!TextoNuncaVazio(f.AsQVariant()) && TextoVazio(f.AsString()))) break;
            switch (regra.Tipo) {
                case TTipoValor::Double: *static_cast<double*>(end) = f.AsFloat(); break;
                case TTipoValor::Currency: *static_cast<Currency*>(end) = f.AsCurrency(); break;
                // TDate is built from the field's date value, while TDateTime takes the field's
                // float directly.
                case TTipoValor::TDate: *static_cast<TDate*>(end) = TDate(f.AsDateTime().valor); break;
                case TTipoValor::TTime: *static_cast<TTime*>(end) = TTime(HoraDoCampo(f)); break;
                default: *static_cast<TDateTime*>(end) = TDateTime(f.AsFloat()); break;
            }
            break;
        }
        case TTipoValor::Bytes:
            // A NULL field keeps the old bytes.
            if (!f.IsNull()) *static_cast<QByteArray*>(end) = f.AsBytes();
            break;
        // A TBlob is set from the field's bytes even when the field is NULL.
        case TTipoValor::Blob: static_cast<TBlob*>(end)->SetBytes(f.AsBytes()); break;
        default: break;
    }
}

void SetValorPropriedade(const TPropriedade& p, bool IsPg, const TCampo& campo, TclEntidade* instancia) {
    // The dispatch uses the name-based IsNullable test. SetNullableField then checks the type
    // description's flag and does nothing when that flag is off.
    if (IsNullable(p)) SetNullableField(p, campo, instancia);
    else SetValorField(p, IsPg, campo, instancia);
}

void SetNullableField(const TPropriedade& p, const TCampo& campo, TclEntidade* instancia) {
    if (!instancia || !p.Tipo().EhNullable()) return;
    leNullable(p.Tipo().Base(), campo, p.Endereco(*instancia));
}

void SetValorField(const TPropriedade& p, bool IsPg, const TCampo& campo, TclEntidade* instancia) {
    if (!instancia) return;
    TRegraLeitura r;
    r.Tipo = p.Tipo().Tipo();
    r.Base = p.Tipo().Base();
    // Nullable, object and list properties are left untouched. The rule is rebuilt on every call,
    // and Pfx applies only in PostgreSQL.
    if (r.Tipo == TTipoValor::Nullable || r.Tipo == TTipoValor::Objeto || r.Tipo == TTipoValor::Lista) return;
    r.FotoBytea = IsFotoBytea(p);
    r.Pfx = IsPg && IsPfxPg(p);
    LeCampo(r, p, campo, *instancia);
}
