#pragma once
// Nullable<T>: a value of T plus a flag telling whether a value is present.
// Used for entity properties whose column may hold SQL NULL. Instantiated for
// T = QString, bool, qint32, qint64, double, Currency, TDate, TTime, TDateTime.
//
//   Nullable<qint32> n;            // empty: GetHasValue() false, value 0
//   n = 5;                         // present
//   n = Variant::Null();           // empty again (Empty Variant too)
//   n = nullptr;                   // empty (the "set to NULL" idiom)
//   Variant v = n;                 // ToVariant(): Null when empty
//   qint32 x = n;                  // GetValue(): the default when empty
//
// Conversion from a Variant is strict (no parsing of text, no formatting of
// numbers): an unaccepted content raises EVariantTypeCastError "Invalid class
// typecast" and leaves the target as it was. Details in clNullable.cpp.
//
// FValue and FHasValue are public on purpose: the attribute reader reads them
// by name, and an empty value always carries T's default in FValue.
#include "plataforma/datahora.h"
#include "plataforma/excecao.h"
#include "plataforma/moeda.h"
#include "plataforma/variante.h"

#include <QString>
#include <cstddef>
#include <type_traits>

namespace nullable_detalhe {
// Strict Variant to T conversions (raise on contents not accepted for T).
QString ParaTexto(const Variant& v);
bool ParaBooleano(const Variant& v);
qint32 ParaInteger(const Variant& v);
qint64 ParaInt64(const Variant& v);
double ParaNumero(const Variant& v);
Currency ParaMoeda(const Variant& v);

template <class T>
T DeVariant(const Variant& v) {
    if constexpr (std::is_same_v<T, QString>) return ParaTexto(v);
    else if constexpr (std::is_same_v<T, bool>) return ParaBooleano(v);
    else if constexpr (std::is_same_v<T, qint32>) return ParaInteger(v);
    else if constexpr (std::is_same_v<T, qint64>) return ParaInt64(v);
    else if constexpr (std::is_same_v<T, Currency>) return ParaMoeda(v);
    else if constexpr (std::is_same_v<T, double>) return ParaNumero(v);
    else return T(ParaNumero(v));  // TDate, TTime, TDateTime
}

Variant ParaVariant(const QString& v);
Variant ParaVariant(bool v);
Variant ParaVariant(qint32 v);
Variant ParaVariant(qint64 v);
Variant ParaVariant(double v);
Variant ParaVariant(Currency v);
Variant ParaVariant(TDate v);      // double Variant
Variant ParaVariant(TTime v);      // double Variant
Variant ParaVariant(TDateTime v);  // date Variant

// Text forms with the process's format settings (FormatSettings()).
QString Texto(const QString& v);
QString Texto(bool v);
QString Texto(qint32 v);
QString Texto(qint64 v);
QString Texto(double v);
QString Texto(Currency v);
QString Texto(TDate v);
QString Texto(TTime v);
QString Texto(TDateTime v);

inline bool Iguais(const QString& a, const QString& b) { return a == b; }
inline bool Iguais(bool a, bool b) { return a == b; }
inline bool Iguais(qint32 a, qint32 b) { return a == b; }
inline bool Iguais(qint64 a, qint64 b) { return a == b; }
inline bool Iguais(double a, double b) { return a == b; }
inline bool Iguais(Currency a, Currency b) { return a == b; }
inline bool Iguais(TDate a, TDate b) { return a.valor == b.valor; }
inline bool Iguais(TTime a, TTime b) { return a.valor == b.valor; }
inline bool Iguais(TDateTime a, TDateTime b) { return a.valor == b.valor; }

[[noreturn]] void FalhaPonteiro();
}  // namespace nullable_detalhe

template <class T>
class Nullable {
public:
    T FValue{};
    bool FHasValue = false;

    Nullable() = default;
    Nullable(const T& value) : FValue(value), FHasValue(true) {}
    // Null or Empty give an empty value; anything else is converted strictly.
    Nullable(const Variant& value) {
        if (!VariantVazio(value)) {
            FValue = nullable_detalhe::DeVariant<T>(value);
            FHasValue = true;
        }
    }
    // nullptr empties (a template, so that the literal 0 stays a number).
    template <class N, std::enable_if_t<std::is_same_v<N, std::nullptr_t>, int> = 0>
    Nullable(N) {}
    // Any non-null pointer is refused.
    template <class P>
    Nullable(P* p) {
        if (p) nullable_detalhe::FalhaPonteiro();
    }
    // A text literal is a text, not a pointer.
    template <class U = T, std::enable_if_t<std::is_same_v<U, QString>, int> = 0>
    Nullable(const char* s) : FValue(QString::fromUtf8(s)), FHasValue(true) {}

    static Nullable Create(const T& value) { return Nullable(value); }
    static Nullable Create(const Variant& value) { return Nullable(value); }

    const T& GetValue() const { return FValue; }
    bool GetHasValue() const { return FHasValue; }
    void Clear() {
        FHasValue = false;
        FValue = T{};
    }
    static bool VariantVazio(const Variant& v) { return v.VazioOuNulo(); }
    T GetValueOrDefault() const { return FHasValue ? FValue : T{}; }
    T GetValueOrDefault(const T& defaultValue) const { return FHasValue ? FValue : defaultValue; }

    bool Equals(const Nullable& other) const {
        if (FHasValue && other.FHasValue) return nullable_detalhe::Iguais(FValue, other.FValue);
        return FHasValue == other.FHasValue;
    }
    QString ToString() const {
        return FHasValue ? nullable_detalhe::Texto(FValue) : QStringLiteral("Null");
    }
    Variant ToVariant() const { return FHasValue ? nullable_detalhe::ParaVariant(FValue) : Variant::Null(); }

    operator const T&() const { return FValue; }
    operator Variant() const { return ToVariant(); }

    friend bool operator==(const Nullable& a, const Nullable& b) { return a.Equals(b); }
    friend bool operator==(const Nullable& a, const T& b) { return a.Equals(Nullable(b)); }
};

// Type names as the attribute reader and the JSON layer know them
// ("Nullable<System.TDateTime>", ...).
template <class T> struct NomeNullable;
template <> struct NomeNullable<QString> { static constexpr const char* nome = "Nullable<System.string>"; };
template <> struct NomeNullable<bool> { static constexpr const char* nome = "Nullable<System.Boolean>"; };
template <> struct NomeNullable<qint32> { static constexpr const char* nome = "Nullable<System.Integer>"; };
template <> struct NomeNullable<qint64> { static constexpr const char* nome = "Nullable<System.Int64>"; };
template <> struct NomeNullable<double> { static constexpr const char* nome = "Nullable<System.Double>"; };
template <> struct NomeNullable<Currency> { static constexpr const char* nome = "Nullable<System.Currency>"; };
template <> struct NomeNullable<TDate> { static constexpr const char* nome = "Nullable<System.TDate>"; };
template <> struct NomeNullable<TTime> { static constexpr const char* nome = "Nullable<System.TTime>"; };
template <> struct NomeNullable<TDateTime> { static constexpr const char* nome = "Nullable<System.TDateTime>"; };
