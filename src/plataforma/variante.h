#pragma once
// Variant: the closed tagged value in which the mapping layer and the datasets
// carry column and parameter values. Conversions are strict and raise the
// platform's error texts ("Could not convert variant of type (X) into type
// (Y)", "Invalid variant type conversion").
#include "plataforma/datahora.h"
#include "plataforma/moeda.h"

#include <QString>
#include <QVariant>
#include <variant>

class Variant {
public:
    enum class Tipo : quint8 {
        Empty, Null, Texto, Booleano,
        Int8, Int16, Int32, Int64, UInt8, UInt16, UInt32, UInt64,
        Single, Double, Moeda, Data
    };

    Variant() = default;  // Empty
    static Variant Null() { Variant v; v.tipo_ = Tipo::Null; return v; }
    Variant(const QString& s) : tipo_(Tipo::Texto), texto_(s) {}
    Variant(const char* s) : tipo_(Tipo::Texto), texto_(QString::fromUtf8(s)) {}
    Variant(bool b) : tipo_(Tipo::Booleano) { u_.b = b; }
    Variant(qint8 v) : tipo_(Tipo::Int8) { u_.i = v; }
    Variant(qint16 v) : tipo_(Tipo::Int16) { u_.i = v; }
    Variant(qint32 v) : tipo_(Tipo::Int32) { u_.i = v; }
    Variant(qint64 v) : tipo_(Tipo::Int64) { u_.i = v; }
    Variant(long v) : tipo_(Tipo::Int64) { u_.i = static_cast<qint64>(v); }
    Variant(quint8 v) : tipo_(Tipo::UInt8) { u_.u = v; }
    Variant(quint16 v) : tipo_(Tipo::UInt16) { u_.u = v; }
    Variant(quint32 v) : tipo_(Tipo::UInt32) { u_.u = v; }
    Variant(quint64 v) : tipo_(Tipo::UInt64) { u_.u = v; }
    Variant(unsigned long v) : tipo_(Tipo::UInt64) { u_.u = static_cast<quint64>(v); }
    Variant(float v) : tipo_(Tipo::Single) { u_.d = v; }
    Variant(double v) : tipo_(Tipo::Double) { u_.d = v; }
    Variant(Currency c) : tipo_(Tipo::Moeda) { u_.i = c.dezMilesimos; }
    Variant(TDateTime d) : tipo_(Tipo::Data) { u_.d = d.valor; }

    Tipo tipo() const { return tipo_; }
    bool IsEmpty() const { return tipo_ == Tipo::Empty; }
    bool IsNull() const { return tipo_ == Tipo::Null; }
    bool VazioOuNulo() const { return tipo_ == Tipo::Empty || tipo_ == Tipo::Null; }
    bool EhTexto() const { return tipo_ == Tipo::Texto; }
    bool EhInteiro() const;
    bool EhFlutuante() const { return tipo_ == Tipo::Single || tipo_ == Tipo::Double; }
    bool EhNumerico() const { return EhInteiro() || EhFlutuante() || tipo_ == Tipo::Moeda; }

    // Name of the kind as the platform's messages write it ("Null", "String",
    // "Integer", "Double", "Currency", "Date", "Boolean", ...).
    static QString NomeTipo(Tipo t);

    // Conversions with the platform's rules: Empty reads as 0, "" or false;
    // Null raises; text is parsed (numbers with the system decimal separator
    // or "."; Booleans "True"/"False" in any case, or a number).
    QString ParaTexto() const;   // Null and Empty give ""; never raises
    qint32 ParaInt32() const;
    qint64 ParaInt64() const;
    double ParaDouble() const;
    bool ParaBooleano() const;
    Currency ParaMoeda() const;
    TDateTime ParaDataHora() const;

    // Raw access without conversion (only valid for the matching kind).
    qint64 inteiroBruto() const { return u_.i; }
    quint64 semSinalBruto() const { return u_.u; }
    double flutuanteBruto() const { return u_.d; }
    bool booleanoBruto() const { return u_.b; }
    const QString& textoBruto() const { return texto_; }

    // Same kind and same value (Empty == Empty, Null == Null).
    bool operator==(const Variant& o) const;
    bool operator!=(const Variant& o) const { return !(*this == o); }

    // Qt SQL boundary.
    QVariant ParaQVariant() const;
    static Variant DeQVariant(const QVariant& v);

private:
    [[noreturn]] void falhaConversao(Tipo destino) const;

    Tipo tipo_ = Tipo::Empty;
    union {
        qint64 i;
        quint64 u;
        double d;
        bool b;
    } u_{0};
    QString texto_;
};
