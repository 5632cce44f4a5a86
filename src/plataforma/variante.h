#pragma once
// Variant: the closed tagged value in which the mapping layer and the datasets
// carry column and parameter values. Conversions are strict: a value that is
// not of the kind asked for raises EValorInvalido, one out of the kind's
// range EValorNaoCabe, each with a message the operator can read.
#include "plataforma/datahora.h"
#include "plataforma/excecao.h"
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

    // The kind as the messages name it ("número inteiro", "número", "valor
    // monetário", "data e hora", "verdadeiro ou falso", "texto").
    static QString DescricaoTipo(Tipo t);
    // The value as a message shows it: numbers and dates as they read,
    // other text between double quotes (a long one cut short).
    QString TextoParaMensagem() const;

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
    [[noreturn]] void naoCabe(Tipo destino) const;

    Tipo tipo_ = Tipo::Empty;
    union {
        qint64 i;
        quint64 u;
        double d;
        bool b;
    } u_{0};
    QString texto_;
};

// What a failed conversion tells the operator: the value, the kind it was
// asked as and, when the caller knows it, the field.
struct TFalhaConversao {
    QString valor;  // as TextoParaMensagem shows it; empty for a null value
    bool nulo = false;
    QString tipo;   // "número inteiro", ...
    QString campo;  // the field's caption; empty when not known
};
// "O valor 12345678901234 não cabe no campo Código IBGE (número inteiro)." or,
// without a field, "... não cabe no tipo número inteiro."
QString MensagemValorNaoCabe(const TFalhaConversao& f);
// "O valor "abc" não é válido para o campo Código IBGE (número inteiro)." or,
// without a field, "... não é válido para o tipo número inteiro."; a null
// value: "Um valor nulo não é válido para ...".
QString MensagemValorInvalido(const TFalhaConversao& f);

// A value out of the range of the kind asked for.
class EValorNaoCabe : public EVariantError {
public:
    explicit EValorNaoCabe(TFalhaConversao f) : EVariantError(MensagemValorNaoCabe(f)), falha_(std::move(f)) {}
    const TFalhaConversao& Falha() const { return falha_; }

private:
    TFalhaConversao falha_;
};

// A value that does not read as the kind asked for (null included).
class EValorInvalido : public EVariantTypeCastError {
public:
    explicit EValorInvalido(TFalhaConversao f)
        : EVariantTypeCastError(MensagemValorInvalido(f)), falha_(std::move(f)) {}
    const TFalhaConversao& Falha() const { return falha_; }

private:
    TFalhaConversao falha_;
};
