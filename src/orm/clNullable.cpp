/*
 * Implements the strict Variant-to-value conversions, the Variant wrappers and the text forms
 * behind Nullable<T>. Each Para* conversion first checks that the Variant holds one of the listed
 * kinds, and throws "Invalid variant type conversion" when it does not. It then accepts only the
 * kinds that fit the target, and throws "Invalid class typecast" for the rest. Text and boolean
 * targets take only their own kind. Numeric targets also take floats, dates and currency. Text
 * forms follow the process's FormatSettings for the decimal separator and the date and time
 * formats.
 */
#include "orm/clNullable.h"

#include "orm/datahoratexto.h"
#include "plataforma/formatos.h"

#include <cmath>

namespace nullable_detalhe {
namespace {

using Tipo = Variant::Tipo;

[[noreturn]] void falhaTypecast() { throw EVariantTypeCastError(QStringLiteral("Invalid class typecast")); }
[[noreturn]] void falhaTipoVariant() { throw EVariantTypeCastError(QStringLiteral("Invalid variant type conversion")); }

bool ehSemSinal(Tipo t) { return t == Tipo::UInt8 || t == Tipo::UInt16 || t == Tipo::UInt32 || t == Tipo::UInt64; }

// Integer content of an integer Variant, as the 64 bits it holds.
quint64 bitsInteiros(const Variant& v) {
    // Unsigned kinds give their raw value, and signed kinds give their signed value reinterpreted
    // as 64 bits, so -1 becomes all ones; callers narrow or cast back.
    return ehSemSinal(v.tipo()) ? v.semSinalBruto() : static_cast<quint64>(v.inteiroBruto());
}

// Every kind our Variant knows has a typed counterpart; anything else is
// refused with the platform's text.
void confereConhecido(const Variant& v) {
    switch (v.tipo()) {
        case Tipo::Empty: case Tipo::Null: case Tipo::Texto: case Tipo::Booleano:
        case Tipo::Int8: case Tipo::Int16: case Tipo::Int32: case Tipo::Int64:
        case Tipo::UInt8: case Tipo::UInt16: case Tipo::UInt32: case Tipo::UInt64:
        case Tipo::Single: case Tipo::Double: case Tipo::Moeda: case Tipo::Data:
            return;
    }
    // Reached only when the switch did not return, that is, for a kind outside the listed ones.
    falhaTipoVariant();
}

QString semZerosExpoente(QString t) {
    // "1e+20" -> "1E20", "1e-05" -> "1E-5"
    const int e = t.indexOf(QLatin1Char('e'));
    if (e < 0) return t;
    QString mant = t.left(e);
    QString exp = t.mid(e + 1);
    bool neg = exp.startsWith(QLatin1Char('-'));
    if (exp.startsWith(QLatin1Char('+')) || neg) exp.remove(0, 1);
    while (exp.size() > 1 && exp.startsWith(QLatin1Char('0'))) exp.remove(0, 1);
    return mant + QLatin1Char('E') + (neg ? QStringLiteral("-") : QString()) + exp;
}

QString comSeparador(QString t) {
    const QChar sep = FormatSettings().DecimalSeparator;
    // QString::number always writes '.', so that is the only character swapped for the configured
    // separator.
    if (sep != QLatin1Char('.')) t.replace(QLatin1Char('.'), sep);
    return t;
}

}  // namespace

QString ParaTexto(const Variant& v) {
    confereConhecido(v);
    if (v.tipo() != Tipo::Texto) falhaTypecast();
    return v.textoBruto();
}

bool ParaBooleano(const Variant& v) {
    confereConhecido(v);
    if (v.tipo() != Tipo::Booleano) falhaTypecast();
    return v.booleanoBruto();
}

qint32 ParaInteger(const Variant& v) {
    confereConhecido(v);
    if (!v.EhInteiro()) falhaTypecast();
    // Keeps only the low 32 bits: an Int64 of 4294967297 gives 1, and a UInt32 of 4294967295 gives
    // -1.
    return static_cast<qint32>(static_cast<quint32>(bitsInteiros(v) & 0xFFFFFFFFu));
}

qint64 ParaInt64(const Variant& v) {
    confereConhecido(v);
    if (!v.EhInteiro()) falhaTypecast();
    return static_cast<qint64>(bitsInteiros(v));
}

double ParaNumero(const Variant& v) {
    confereConhecido(v);
    if (v.EhInteiro())
        return ehSemSinal(v.tipo()) ? static_cast<double>(v.semSinalBruto()) : static_cast<double>(v.inteiroBruto());
    switch (v.tipo()) {
        case Tipo::Single: case Tipo::Double: case Tipo::Data: return v.flutuanteBruto();
        // Moeda holds ten-thousandths in its raw integer, so a raw 12345 gives 1.2345.
        case Tipo::Moeda: return static_cast<double>(v.inteiroBruto()) / 10000.0;
        default: falhaTypecast();
    }
}

Currency ParaMoeda(const Variant& v) {
    confereConhecido(v);
    if (v.EhInteiro()) {
        const qint64 i = ehSemSinal(v.tipo()) ? static_cast<qint64>(v.semSinalBruto()) : v.inteiroBruto();
        // Integers count whole units, so 7 becomes 70000 ten-thousandths.
        return Currency::DeDezMilesimos(i * 10000);
    }
    switch (v.tipo()) {
        case Tipo::Single: case Tipo::Double: case Tipo::Data: return Currency::DeDouble(v.flutuanteBruto());
        case Tipo::Moeda: return Currency::DeDezMilesimos(v.inteiroBruto());
        default: falhaTypecast();
    }
}

Variant ParaVariant(const QString& v) { return Variant(v); }
Variant ParaVariant(bool v) { return Variant(v); }
Variant ParaVariant(qint32 v) { return Variant(v); }
Variant ParaVariant(qint64 v) { return Variant(v); }
Variant ParaVariant(double v) { return Variant(v); }
Variant ParaVariant(Currency v) { return Variant(v); }
// TDate and TTime pass their underlying double valor, not the wrapper type.
Variant ParaVariant(TDate v) { return Variant(v.valor); }
Variant ParaVariant(TTime v) { return Variant(v.valor); }
Variant ParaVariant(TDateTime v) { return Variant(v); }

QString Texto(const QString& v) { return v; }
// Fixed English words, not taken from the format settings.
QString Texto(bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); }
QString Texto(qint32 v) { return QString::number(v); }
QString Texto(qint64 v) { return QString::number(v); }
QString Texto(double v) { return comSeparador(semZerosExpoente(QString::number(v, 'g', 15))); }
QString Texto(Currency v) { return comSeparador(v.ParaTextoPonto()); }
QString Texto(TDate v) { return FormataDataHora(FormatSettings().ShortDateFormat, v.valor); }
QString Texto(TTime v) { return FormataDataHora(FormatSettings().LongTimeFormat, v.valor); }
QString Texto(TDateTime v) {
    QString t = FormataDataHora(FormatSettings().ShortDateFormat, v.valor);
    // The time is appended only when there is a fractional part: a valor of 45000.0 gives the date
    // alone, and 45000.5 gives the date, a space and the time.
    if (v.valor - std::trunc(v.valor) != 0.0)
        t += QLatin1Char(' ') + FormataDataHora(FormatSettings().LongTimeFormat, v.valor);
    return t;
}

void FalhaPonteiro() {
    throw Exception(QStringLiteral("Cannot assigned non-null pointer to nullable type."));
}

}  // namespace nullable_detalhe
