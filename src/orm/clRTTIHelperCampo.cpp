// The reader's routines that take dataset fields.
#include "orm/clRTTIHelper.h"

#include "plataforma/consulta.h"
#include "plataforma/excecao.h"

namespace {

TConversorFoto conversorFoto = nullptr;

// Removes blanks and control characters at both ends.
QString apara(const QString& s) {
    qsizetype i = 0, f = s.size();
    while (i < f && s[i].unicode() <= 32) ++i;
    while (f > i && s[f - 1].unicode() <= 32) --f;
    return s.mid(i, f - i);
}

}  // namespace

void DefineConversorFoto(TConversorFoto conversor) { conversorFoto = conversor; }

void SetValorPropriedade(const TPropriedade& p, bool IsPg, const TCampo& campo, TclEntidade* instancia) {
    if (IsNullable(p)) SetNullableField(p, campo, instancia);
    else SetValorField(p, IsPg, campo, instancia);
}

void SetNullableField(const TPropriedade& p, const TCampo& campo, TclEntidade* instancia) {
    if (!instancia || !p.Tipo().EhNullable()) return;
    const Variant v = campo.AsVariant();
    // Text is taken as the field's text; every other kind as the Variant
    // (the same rules as when reading JSON).
    if (p.Tipo().Base() == TTipoValor::String && !v.VazioOuNulo()) {
        *static_cast<Nullable<QString>*>(p.Endereco(*instancia)) = Nullable<QString>(campo.AsString());
        return;
    }
    SetNullableVariant(p, instancia, p.Tipo(), v);
}

void SetValorField(const TPropriedade& p, bool IsPg, const TCampo& campo, TclEntidade* instancia) {
    if (!instancia) return;
    if (IsFotoBytea(p)) {
        if (!conversorFoto) throw Exception(QStringLiteral("Conversor de fotos não registrado"));
        p.SetValor(*instancia, Variant(conversorFoto(campo)));
        return;
    }
    if (IsPg && IsPfxPg(p)) {
        p.SetValor(*instancia, Variant(QString::fromLatin1(campo.AsBytes())));
        return;
    }
    void* e = p.Endereco(*instancia);
    switch (p.Tipo().Tipo()) {
        case TTipoValor::String: *static_cast<QString*>(e) = campo.AsString(); return;
        case TTipoValor::Variant: *static_cast<Variant*>(e) = Variant(campo.AsString()); return;
        case TTipoValor::Integer: {
            const QString t = apara(campo.AsString());
            if (t.isEmpty()) return;
            bool ok = false;
            const qint32 v = t.toInt(&ok);
            *static_cast<qint32*>(e) = ok ? v : 0;
            return;
        }
        case TTipoValor::Int64: {
            const QString t = apara(campo.AsString());
            if (t.isEmpty()) return;
            bool ok = false;
            const qint64 v = t.toLongLong(&ok);
            *static_cast<qint64*>(e) = ok ? v : 0;
            return;
        }
        case TTipoValor::Boolean: {
            const QString t = campo.AsString();
            *static_cast<bool*>(e) =
                !(t.isEmpty() || t == QLatin1String("0") || t.toUpper() == QLatin1String("FALSE"));
            return;
        }
        case TTipoValor::Double:
        case TTipoValor::Currency:
        case TTipoValor::TDate:
        case TTipoValor::TTime:
        case TTipoValor::TDateTime: {
            if (apara(campo.AsString()).isEmpty()) return;
            switch (p.Tipo().Tipo()) {
                case TTipoValor::Double: *static_cast<double*>(e) = campo.AsFloat(); break;
                case TTipoValor::Currency: *static_cast<Currency*>(e) = campo.AsCurrency(); break;
                case TTipoValor::TDate: *static_cast<TDate*>(e) = TDate(campo.AsDateTime().valor); break;
                case TTipoValor::TTime: *static_cast<TTime*>(e) = TTime(campo.AsDateTime().valor); break;
                default: *static_cast<TDateTime*>(e) = campo.AsDateTime(); break;
            }
            return;
        }
        case TTipoValor::Bytes:
            if (!campo.IsNull()) *static_cast<QByteArray*>(e) = campo.AsBytes();
            return;
        case TTipoValor::Nullable:
        case TTipoValor::Objeto:
        case TTipoValor::Lista: return;
    }
}
