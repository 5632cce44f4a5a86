/*
 * Reads and writes entity fields through property descriptors and names their types. A
 * TPropriedade asks its accessor for the field's untyped address in an entity, casts it by the
 * property's TTipoValor and converts through Variant; Nullable fields are dispatched again on
 * their base type by the two helpers in the anonymous namespace. Bytes, blobs, objects, lists and
 * unmapped Nullable bases end in EVariantTypeCastError. TInfoTipo maps each kind to a group and a
 * display name, and TInfoClasse finds a property by name.
 */
#include "orm/rtti.h"

#include "orm/clEntidade.h"
#include "plataforma/excecao.h"

namespace {

// [[noreturn]] lets the switch functions below end in a call to it without a return statement.
[[noreturn]] void falhaTipoVariant() {
    throw EVariantTypeCastError(QStringLiteral("Invalid variant type conversion"));
}

// p must point to a Nullable of exactly the type named by base, since the cast from void* is not
// checked. Bases with no case here, such as Variant or Bytes, throw.
Variant nullableParaVariant(TTipoValor base, const void* p) {
    switch (base) {
        case TTipoValor::String: return static_cast<const Nullable<QString>*>(p)->ToVariant();
        case TTipoValor::Boolean: return static_cast<const Nullable<bool>*>(p)->ToVariant();
        case TTipoValor::Integer: return static_cast<const Nullable<qint32>*>(p)->ToVariant();
        case TTipoValor::Int64: return static_cast<const Nullable<qint64>*>(p)->ToVariant();
        case TTipoValor::Double: return static_cast<const Nullable<double>*>(p)->ToVariant();
        case TTipoValor::Currency: return static_cast<const Nullable<Currency>*>(p)->ToVariant();
        case TTipoValor::TDate: return static_cast<const Nullable<TDate>*>(p)->ToVariant();
        case TTipoValor::TTime: return static_cast<const Nullable<TTime>*>(p)->ToVariant();
        case TTipoValor::TDateTime: return static_cast<const Nullable<TDateTime>*>(p)->ToVariant();
        default: falhaTipoVariant();
    }
}

// Replaces the whole Nullable with one built from the Variant, under the same address rule as
// nullableParaVariant.
void variantParaNullable(TTipoValor base, void* p, const Variant& v) {
    switch (base) {
        case TTipoValor::String: *static_cast<Nullable<QString>*>(p) = Nullable<QString>(v); return;
        case TTipoValor::Boolean: *static_cast<Nullable<bool>*>(p) = Nullable<bool>(v); return;
        case TTipoValor::Integer: *static_cast<Nullable<qint32>*>(p) = Nullable<qint32>(v); return;
        case TTipoValor::Int64: *static_cast<Nullable<qint64>*>(p) = Nullable<qint64>(v); return;
        case TTipoValor::Double: *static_cast<Nullable<double>*>(p) = Nullable<double>(v); return;
        case TTipoValor::Currency: *static_cast<Nullable<Currency>*>(p) = Nullable<Currency>(v); return;
        case TTipoValor::TDate: *static_cast<Nullable<TDate>*>(p) = Nullable<TDate>(v); return;
        case TTipoValor::TTime: *static_cast<Nullable<TTime>*>(p) = Nullable<TTime>(v); return;
        case TTipoValor::TDateTime: *static_cast<Nullable<TDateTime>*>(p) = Nullable<TDateTime>(v); return;
        default: falhaTipoVariant();
    }
}

}  // namespace

// Boolean falls in Enumeracao, and dates and times share Flutuante with Double and Currency; a
// value outside the enumerators gets Outro.
TGrupoTipo TInfoTipo::GrupoDe(TTipoValor t) {
    switch (t) {
        case TTipoValor::String: return TGrupoTipo::Texto;
        case TTipoValor::Variant: return TGrupoTipo::Variante;
        case TTipoValor::Integer: return TGrupoTipo::Inteiro;
        case TTipoValor::Int64: return TGrupoTipo::Inteiro64;
        case TTipoValor::Double:
        case TTipoValor::Currency:
        case TTipoValor::TDate:
        case TTipoValor::TTime:
        case TTipoValor::TDateTime: return TGrupoTipo::Flutuante;
        case TTipoValor::Boolean: return TGrupoTipo::Enumeracao;
        case TTipoValor::Nullable:
        case TTipoValor::Blob: return TGrupoTipo::Registro;
        case TTipoValor::Bytes: return TGrupoTipo::ArrayDinamico;
        case TTipoValor::Objeto:
        case TTipoValor::Lista: return TGrupoTipo::Outro;
    }
    return TGrupoTipo::Outro;
}

// A value outside the enumerators gives an empty name.
QString TInfoTipo::NomeDe(TTipoValor t) {
    switch (t) {
        case TTipoValor::String: return QStringLiteral("string");
        case TTipoValor::Boolean: return QStringLiteral("Boolean");
        case TTipoValor::Integer: return QStringLiteral("Integer");
        case TTipoValor::Int64: return QStringLiteral("Int64");
        case TTipoValor::Double: return QStringLiteral("Double");
        case TTipoValor::Currency: return QStringLiteral("Currency");
        case TTipoValor::TDate: return QStringLiteral("TDate");
        case TTipoValor::TTime: return QStringLiteral("TTime");
        case TTipoValor::TDateTime: return QStringLiteral("TDateTime");
        case TTipoValor::Variant: return QStringLiteral("Variant");
        case TTipoValor::Bytes: return QStringLiteral("TBytes");
        case TTipoValor::Blob: return QStringLiteral("TBlob");
        case TTipoValor::Nullable: return QStringLiteral("Nullable");
        case TTipoValor::Objeto: return QStringLiteral("TObject");
        case TTipoValor::Lista: return QStringLiteral("TObjectList");
    }
    return QString();
}

QString TInfoTipo::Nome() const {
    switch (tipo_) {
        // The base name goes inside: a Nullable over Integer is "Nullable<System.Integer>", over
        // String "Nullable<System.string>".
        case TTipoValor::Nullable: return QStringLiteral("Nullable<System.%1>").arg(NomeDe(base_));
        // Object and list kinds take their name from Classe().
        case TTipoValor::Objeto: return Classe()->Nome();
        case TTipoValor::Lista: return QStringLiteral("TObjectList<%1>").arg(Classe()->Nome());
        default: return NomeDe(tipo_);
    }
}

Variant TPropriedade::GetValor(const TclEntidade& e) const {
    // The casts below rely on tipo_ describing the field's real C++ type at this address.
    const void* p = acessor_->Endereco(e);
    switch (tipo_.Tipo()) {
        case TTipoValor::String: return Variant(*static_cast<const QString*>(p));
        case TTipoValor::Boolean: return Variant(*static_cast<const bool*>(p));
        case TTipoValor::Integer: return Variant(*static_cast<const qint32*>(p));
        case TTipoValor::Int64: return Variant(*static_cast<const qint64*>(p));
        case TTipoValor::Double: return Variant(*static_cast<const double*>(p));
        case TTipoValor::Currency: return Variant(*static_cast<const Currency*>(p));
        // TDate and TTime are widened into a TDateTime through their valor, so the Variant carries
        // a date-time.
        case TTipoValor::TDate: return Variant(TDateTime(static_cast<const TDate*>(p)->valor));
        case TTipoValor::TTime: return Variant(TDateTime(static_cast<const TTime*>(p)->valor));
        case TTipoValor::TDateTime: return Variant(*static_cast<const TDateTime*>(p));
        case TTipoValor::Variant: return *static_cast<const Variant*>(p);
        case TTipoValor::Nullable: return nullableParaVariant(tipo_.Base(), p);
        // These kinds have no Variant form and fall through to the throw, as does any value
        // outside the enumerators.
        case TTipoValor::Bytes:
        case TTipoValor::Blob:
        case TTipoValor::Objeto:
        case TTipoValor::Lista: break;
    }
    falhaTipoVariant();
}

void TPropriedade::SetValor(TclEntidade& e, const Variant& v) const {
    // Same address rule as GetValor; each conversion is the Variant's own, so its failures come
    // from Variant.
    void* p = acessor_->Endereco(e);
    switch (tipo_.Tipo()) {
        case TTipoValor::String: *static_cast<QString*>(p) = v.ParaTexto(); return;
        case TTipoValor::Boolean: *static_cast<bool*>(p) = v.ParaBooleano(); return;
        case TTipoValor::Integer: *static_cast<qint32*>(p) = v.ParaInt32(); return;
        case TTipoValor::Int64: *static_cast<qint64*>(p) = v.ParaInt64(); return;
        case TTipoValor::Double: *static_cast<double*>(p) = v.ParaDouble(); return;
        case TTipoValor::Currency: *static_cast<Currency*>(p) = v.ParaMoeda(); return;
        // Rebuilt from the date-time's valor, mirroring how GetValor widened them.
        case TTipoValor::TDate: *static_cast<TDate*>(p) = TDate(v.ParaDataHora().valor); return;
        case TTipoValor::TTime: *static_cast<TTime*>(p) = TTime(v.ParaDataHora().valor); return;
        case TTipoValor::TDateTime: *static_cast<TDateTime*>(p) = v.ParaDataHora(); return;
        case TTipoValor::Variant: *static_cast<Variant*>(p) = v; return;
        case TTipoValor::Nullable: variantParaNullable(tipo_.Base(), p, v); return;
        case TTipoValor::Bytes:
        case TTipoValor::Blob:
        case TTipoValor::Objeto:
        case TTipoValor::Lista: break;
    }
    falhaTipoVariant();
}

const TPropriedade* TInfoClasse::Propriedade(const QString& nome) const {
    // Exact, case-sensitive comparison; with duplicate names the first wins, and nullptr means no
    // such property.
    for (const TPropriedade& p : propriedades_)
        if (p.Nome() == nome) return &p;
    return nullptr;
}

// Same exception type as falhaTipoVariant, with its own message.
void rtti_detalhe::FalhaClasse() {
    throw EVariantTypeCastError(QStringLiteral("Invalid class typecast"));
}
