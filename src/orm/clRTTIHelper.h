#pragma once
// Property attribute reader: every mapping question about one property of an
// entity (or about the entity type), answered from the description tables of
// orm/rtti.h. Free functions without state. "IsPg" is the dialect: true for
// PostgreSQL, false for MySQL.
//
//   const TInfoClasse& c = TMesa::Info();
//   const TPropriedade* p = BuscaPropriedade(c, "GARCOM");   // by logical name
//   GetCampoSelect(*p, true);        // "v.nome as garcom"
//   GetNomeField(*p, true);          // "garcom"
//   IsInsert(*p, false, true);       // false: a joined column
//   IsVazio(*p, &mesa);              // "" counts as empty
//   SetValorPropriedade(*p, true, campo, &mesa);   // dataset field -> property
//
// Texts read from the database are stored as read: the reading routines do
// not escape them (the statement writer escapes every text it puts into SQL,
// so a text read and written back stays the same).
#include "orm/clAtributo.h"
#include "orm/clEntidade.h"
#include "orm/rtti.h"
#include "plataforma/variante.h"

#include <QString>
#include <optional>

class TCampo;

// ---- attribute lookup: the first attribute of class T (or derived from it),
// in attachment order ----------------------------------------------------------
template <class T>
const T* GetAtributo(const TPropriedade& p) {
    for (const auto& a : p.Atributos())
        if (auto* t = dynamic_cast<const T*>(a.get())) return t;
    return nullptr;
}
template <class T>
bool TemAtributo(const TPropriedade& p) { return GetAtributo<T>(p) != nullptr; }

template <class T>
const T* GetAtributoTipo(const TInfoClasse& tipo) {
    for (const auto& a : tipo.Atributos())
        if (auto* t = dynamic_cast<const T*>(a.get())) return t;
    return nullptr;
}
template <class T>
bool TemAtributoTipo(const TInfoClasse& tipo) { return GetAtributoTipo<T>(tipo) != nullptr; }

// ---- presence tests -----------------------------------------------------------
bool IsCampo(const TPropriedade& p);
bool IsPKPg(const TPropriedade& p);
bool IsPKMy(const TPropriedade& p);
bool IsFKPg(const TPropriedade& p);
bool IsFKMy(const TPropriedade& p);
bool IsIgnorePg(const TPropriedade& p);
bool IsIgnoreMy(const TPropriedade& p);
bool IsCampoJoinPg(const TPropriedade& p);
bool IsCampoJoinMy(const TPropriedade& p);
bool IsAutoIncPG(const TPropriedade& p);
bool IsAutoIncMy(const TPropriedade& p);
bool IsVazioNull(const TPropriedade& p);
bool IsDoubleZeroNull(const TPropriedade& p);
bool IsBooleanFalseNull(const TPropriedade& p);
bool IsFotoBytea(const TPropriedade& p);
bool IsPfxPg(const TPropriedade& p);

// ---- dialect rules --------------------------------------------------------------
bool IsFK(const TPropriedade& p, bool IsPg);
bool IsIgnore(const TPropriedade& p, bool IsPg);
bool IsMapeado(const TPropriedade& p, bool IsPg);   // no Ignore of the dialect
// No Ignore and no CampoJoin of the dialect, and not (IgnoreAutoInc and an
// AutoInc of the dialect).
bool IsInsert(const TPropriedade& p, bool IgnoreAutoInc, bool IsPg);
bool IsUpdate(const TPropriedade& p, bool IsPg);    // no PK, Ignore, CampoJoin
bool IsChave(const TPropriedade& p, bool IsPg);     // PK, no Ignore, no CampoJoin

// ---- names ----------------------------------------------------------------------
// Campo.NamePg lower-cased (also when empty); without Campo the property's
// own name, unchanged.
QString GetNomePg(const TPropriedade& p);
QString GetNomeMy(const TPropriedade& p);
// Campo's table alias lower-cased; empty without Campo.
QString GetAliasPg(const TPropriedade& p);
QString GetAliasMy(const TPropriedade& p);
// AliasCampo lower-cased when the property has both Campo and AliasCampo.
QString GetAliasCampo(const TPropriedade& p);
// "alias.name[ as output]" lower-cased.
QString GetCampoSelect(const TPropriedade& p, bool IsPg);
// "alias.name" (alias only when asked and present) lower-cased.
QString GetNomeCompleto(const TPropriedade& p, bool IsPg, bool ComAlias);
// Name of the dataset field holding the column: GetAliasCampo, else the
// dialect's column name; lower-cased.
QString GetNomeField(const TPropriedade& p, bool IsPg);
// Logical name: GetAliasCampo, else GetNomePg.
QString GetNomeLogico(const TPropriedade& p);
// The first property whose logical name equals `nome` ignoring case; nullptr
// when none does.
const TPropriedade* BuscaPropriedade(const TInfoClasse& tipo, const QString& nome);

// FormatField.MaxSize / Precision; 0 without both Campo and FormatField.
int GetTamanhoMaximo(const TPropriedade& p);
int GetPrecisao(const TPropriedade& p);

// ---- type tests (by the type's full name, ignoring case; only records) ----------
bool IsNullable(const TPropriedade& p);  // "Nullable<..."
bool IsBlob(const TPropriedade& p);      // "TBlob..."
bool IsDate(const TPropriedade& p);      // contains "TDate" (TDateTime too)
bool IsDateTime(const TPropriedade& p);  // contains "TDateTime"
bool IsTime(const TPropriedade& p);      // contains "TTime"
// Kind under which a Nullable's value is formatted, and the type inside;
// nothing for any other type.
std::optional<TGrupoTipo> TipoNullable(const TInfoTipo& tipo);
std::optional<TTipoValor> TipoBaseNullable(const TInfoTipo& tipo);

// ---- values ---------------------------------------------------------------------
// The property's value; a Nullable unwrapped (its value, or Null when it
// holds none; dates as date Variants). Empty when the instance is absent, and
// for Objeto, Lista and Bytes properties (which have no Variant form).
Variant ValorPropriedade(const TPropriedade& p, const TclEntidade* instancia);
// The Nullable property's ToVariant.
Variant NullableParaVariant(const TPropriedade& p, const TclEntidade* instancia, const TInfoTipo& tipo);
// Null; empty text; integer 0; floating 0.0 (the zero date too). Boolean and
// every other kind are never empty. 64-bit integers are compared whole.
bool IsVazio(const TPropriedade& p, const TclEntidade* instancia);
bool IsNullableVazio(const TPropriedade& p, const TclEntidade* instancia);

// Field -> property: SetNullableField for a Nullable, SetValorField otherwise.
void SetValorPropriedade(const TPropriedade& p, bool IsPg, const TCampo& campo, TclEntidade* instancia);
// Nullable property from a dataset field (NULL gives no value; dates through
// their text, so a time of day alone holds 0).
void SetNullableField(const TPropriedade& p, const TCampo& campo, TclEntidade* instancia);
// Any other property from a dataset field; the property keeps its value when
// the field gives nothing for its kind (a blank integer, for instance). A
// FotoBytea column gives its picture as Base64 JPEG text (empty on any
// failure); a TBlob takes the field's bytes.
void SetValorField(const TPropriedade& p, bool IsPg, const TCampo& campo, TclEntidade* instancia);
// Nullable property from a Variant (used when reading JSON); the same rules
// as SetNullableField, dates through the Variant's text.
void SetNullableVariant(const TPropriedade& p, TclEntidade* instancia, const TInfoTipo& tipo, const Variant& valor);

// The one reader of dataset fields into properties, behind the routines above
// and the mapper (which passes what it read from the attributes once per
// class). `pfx`: PfxPg in PostgreSQL.
struct TRegraLeitura {
    TTipoValor Tipo = TTipoValor::Variant;  // declared kind
    TTipoValor Base = TTipoValor::Variant;  // kind inside a Nullable
    bool FotoBytea = false;
    bool Pfx = false;
};
void LeCampo(const TRegraLeitura& regra, const TPropriedade& p, const TCampo& f, TclEntidade& instancia);
