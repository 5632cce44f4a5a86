/*
 * Holds the conversions of the Variant value type to text, 64- and 32-bit integers, double,
 * boolean, currency, date-time and QVariant, and back from QVariant. The tag tipo_ chooses the
 * payload: texto_ for text, u_.i for signed integers and Moeda (a count of ten-thousandths), u_.u
 * for unsigned integers, u_.d for Single, Double and Data. Text is read and written with the
 * separators of the one shared FormatSettings object. An unreadable value raises EValorInvalido,
 * and one outside the target's range raises EValorNaoCabe.
 */
#include "plataforma/variante.h"

#include "plataforma/excecao.h"
#include "plataforma/formatos.h"

#include <QLocale>
#include <optional>
#include <cmath>
#include <limits>

// Built on first use and shared by the whole process; every conversion below reads its separators
// at call time.
TFormatSettings& FormatSettings() {
    static TFormatSettings f;
    return f;
}

namespace {

// Number text read with the system decimal separator or ".", blanks around
// allowed; nullopt when it is not a number.
std::optional<double> lerNumero(const QString& t) {
    QString s = t.trimmed();
    if (s.isEmpty()) return std::nullopt;
    const QChar sep = FormatSettings().DecimalSeparator;
    // With ',' as separator "1,5" becomes "1.5" and reads as 1.5; a text already using '.' is read
    // as is, since only the system separator is replaced.
    if (sep != QLatin1Char('.')) s.replace(sep, QLatin1Char('.'));
    bool ok = false;
    double d = s.toDouble(&ok);
    // Also rejects infinities and NaN, so callers always get a finite value.
    if (!ok || !std::isfinite(d)) return std::nullopt;
    return d;
}

// The text was read as a date and time. A local time in a daylight-saving
// gap makes an invalid QDateTime that still holds the fields read, so its
// validity is not the test.
bool temDataEHora(const QDateTime& dt) { return dt.date().isValid() && dt.time().isValid(); }

// Decimal integer first, then hexadecimal after a leading '$': "$1F" gives 31 and "12" gives 12;
// blanks around are ignored, and a fraction such as "2.5" gives nullopt.
std::optional<qint64> lerInteiro(const QString& t) {
    QString s = t.trimmed();
    bool ok = false;
    qint64 v = s.toLongLong(&ok, 10);
    if (ok) return v;
    if (s.startsWith(QLatin1Char('$'))) {
        v = s.mid(1).toLongLong(&ok, 16);
        if (ok) return v;
    }
    return std::nullopt;
}

// Banker's rounding, as the platform rounds floating values to integers;
// nullopt when the result is out of a 64-bit integer's range.
std::optional<qint64> arredondaBanqueiro(double d) {
    double r = std::nearbyint(d);  // default rounding mode: to nearest, ties to even
    // nearbyint(2.5) is 2 and nearbyint(3.5) is 4. The 9.2e18 bound sits just under 2^63 (about
    // 9.223e18), so the cast below cannot overflow.
    if (!std::isfinite(r) || std::fabs(r) > 9.2e18) return std::nullopt;
    return static_cast<qint64>(r);
}

// Longest text a message quotes whole.
constexpr qsizetype TextoMaximoMensagem = 40;

QString numeroParaTexto(double d) {
    // Shortest text that reads back as the same double, with the system
    // decimal separator.
    QString t = QString::number(d, 'g', 15);
    // Fifteen significant digits first: 0.1 gives "0.1". When that text reads back as another
    // double, 17 digits are used, so 0.1+0.2 gives "0.30000000000000004" rather than "0.3".
    if (t.toDouble() != d) t = QString::number(d, 'g', 17);
    if (t.contains(QLatin1Char('e'))) {
        t.replace(QLatin1String("e+"), QLatin1String("E+")).replace(QLatin1String("e-"), QLatin1String("E-"));
    }
    if (FormatSettings().DecimalSeparator != QLatin1Char('.'))
        t.replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
    return t;
}

// Writes a date number as day, month and four-digit year with the system date separator, and
// hours, minutes and seconds with the time separator when there is a fraction; a zero integer part
// gives the time alone.
QString dataParaTexto(double d) {
    QDate dia;
    QTime tempo;
    ParaDataEHora(d, dia, tempo);
    const auto& f = FormatSettings();
    QString data = QStringLiteral("%1%2%3%4%5")
                       .arg(dia.day(), 2, 10, QLatin1Char('0'))
                       .arg(f.DateSeparator)
                       .arg(dia.month(), 2, 10, QLatin1Char('0'))
                       .arg(f.DateSeparator)
                       .arg(dia.year(), 4, 10, QLatin1Char('0'));
    double fracao = d - std::trunc(d);
    if (fracao == 0.0) return data;
    QString hora = QStringLiteral("%1%2%3%4%5")
                       .arg(tempo.hour(), 2, 10, QLatin1Char('0'))
                       .arg(f.TimeSeparator)
                       .arg(tempo.minute(), 2, 10, QLatin1Char('0'))
                       .arg(f.TimeSeparator)
                       .arg(tempo.second(), 2, 10, QLatin1Char('0'));
    if (std::trunc(d) == 0.0) return hora;
    return data + QLatin1Char(' ') + hora;
}

}  // namespace

// True for the eight signed and unsigned integer tags only; Moeda, though stored in u_.i, is not
// one, which ParaMoeda relies on.
bool Variant::EhInteiro() const {
    switch (tipo_) {
        case Tipo::Int8: case Tipo::Int16: case Tipo::Int32: case Tipo::Int64:
        case Tipo::UInt8: case Tipo::UInt16: case Tipo::UInt32: case Tipo::UInt64:
            return true;
        default:
            return false;
    }
}

QString Variant::DescricaoTipo(Tipo t) {
    switch (t) {
        case Tipo::Empty: case Tipo::Null: return QStringLiteral("vazio");
        case Tipo::Texto: return QStringLiteral("texto");
        case Tipo::Booleano: return QStringLiteral("verdadeiro ou falso");
        case Tipo::Int8: case Tipo::Int16: case Tipo::Int32: case Tipo::Int64:
        case Tipo::UInt8: case Tipo::UInt16: case Tipo::UInt32: case Tipo::UInt64:
            return QStringLiteral("número inteiro");
        case Tipo::Single: case Tipo::Double: return QStringLiteral("número");
        case Tipo::Moeda: return QStringLiteral("valor monetário");
        case Tipo::Data: return QStringLiteral("data e hora");
    }
    return QString();
}

// How a value is quoted in a message: empty for Empty and Null, Portuguese words for booleans,
// quoted text for text, and ParaTexto for everything else.
QString Variant::TextoParaMensagem() const {
    switch (tipo_) {
        case Tipo::Empty: case Tipo::Null: return QString();
        case Tipo::Booleano: return u_.b ? QStringLiteral("verdadeiro") : QStringLiteral("falso");
        case Tipo::Texto: {
            // A number typed as text reads as the number; any other text is
            // quoted, so that blanks and an empty text show.
            const QString t = texto_.trimmed();
            // " 12 " shows as 12 and "$1F" as $1F; a numeric text longer than 40 characters is
            // quoted like any other.
            if (!t.isEmpty() && t.size() <= TextoMaximoMensagem && (lerInteiro(t) || lerNumero(t))) return t;
            // A text over 40 characters is cut to its first 40 plus an ellipsis character; the
            // untrimmed text is used, so leading blanks show inside the quotes.
            const QString corte = texto_.size() > TextoMaximoMensagem
                                      ? texto_.left(TextoMaximoMensagem) + QChar(0x2026)
                                      : texto_;
            return QLatin1Char('"') + corte + QLatin1Char('"');
        }
        default: return ParaTexto();
    }
}

QString MensagemValorNaoCabe(const TFalhaConversao& f) {
    const QString onde = f.campo.isEmpty() ? QStringLiteral("no tipo %1").arg(f.tipo)
                                           : QStringLiteral("no campo %1 (%2)").arg(f.campo, f.tipo);
    return QStringLiteral("O valor %1 não cabe %2.").arg(f.valor, onde);
}

QString MensagemValorInvalido(const TFalhaConversao& f) {
    const QString onde = f.campo.isEmpty() ? QStringLiteral("para o tipo %1").arg(f.tipo)
                                           : QStringLiteral("para o campo %1 (%2)").arg(f.campo, f.tipo);
    if (f.nulo) return QStringLiteral("Um valor nulo não é válido %1.").arg(onde);
    return QStringLiteral("O valor %1 não é válido %2.").arg(f.valor, onde);
}

// Always throws EValorInvalido, flagging the value as null when the tag is Null; the switches
// below rely on it never returning, so that a case does not run into the next.
void Variant::falhaConversao(Tipo destino) const {
    throw EValorInvalido(TFalhaConversao{TextoParaMensagem(), tipo_ == Tipo::Null, DescricaoTipo(destino), QString()});
}

void Variant::naoCabe(Tipo destino) const {
    throw EValorNaoCabe(TFalhaConversao{TextoParaMensagem(), false, DescricaoTipo(destino), QString()});
}

// Text for display and storage: booleans as "True"/"False", numbers and currency with the system
// decimal separator, dates through dataParaTexto; Empty and Null give an empty text.
QString Variant::ParaTexto() const {
    switch (tipo_) {
        case Tipo::Empty:
        case Tipo::Null: return QString();
        case Tipo::Texto: return texto_;
        case Tipo::Booleano: return u_.b ? QStringLiteral("True") : QStringLiteral("False");
        case Tipo::Int8: case Tipo::Int16: case Tipo::Int32: case Tipo::Int64:
            return QString::number(u_.i);
        case Tipo::UInt8: case Tipo::UInt16: case Tipo::UInt32: case Tipo::UInt64:
            return QString::number(u_.u);
        // A Single is narrowed to float first, so the digits written are those of its float value.
        case Tipo::Single: return numeroParaTexto(static_cast<float>(u_.d));
        case Tipo::Double: return numeroParaTexto(u_.d);
        case Tipo::Moeda: {
            QString t = Currency::DeDezMilesimos(u_.i).ParaTextoPonto();
            if (FormatSettings().DecimalSeparator != QLatin1Char('.'))
                t.replace(QLatin1Char('.'), FormatSettings().DecimalSeparator);
            return t;
        }
        case Tipo::Data: return dataParaTexto(u_.d);
    }
    return QString();
}

// Signed 64-bit integer by tag: Empty is 0, true is -1, unsigned values are cast, and doubles,
// dates and currency are rounded half to even.
qint64 Variant::ParaInt64() const {
    switch (tipo_) {
        case Tipo::Empty: return 0;
        case Tipo::Null: falhaConversao(Tipo::Int64);
        case Tipo::Texto: {
            // Integer text is taken exactly; other number text is rounded, so "2.5" gives 2 and
            // "3.5" gives 4, while "1e19" is a number that does not fit and raises EValorNaoCabe.
            if (auto v = lerInteiro(texto_)) return *v;
            if (auto d = lerNumero(texto_)) {
                if (auto v = arredondaBanqueiro(*d)) return *v;
                naoCabe(Tipo::Int64);
            }
            falhaConversao(Tipo::Int64);
        }
        case Tipo::Booleano: return u_.b ? -1 : 0;
        case Tipo::Int8: case Tipo::Int16: case Tipo::Int32: case Tipo::Int64: return u_.i;
        case Tipo::UInt8: case Tipo::UInt16: case Tipo::UInt32: case Tipo::UInt64:
            return static_cast<qint64>(u_.u);
        case Tipo::Single: case Tipo::Double: case Tipo::Data:
            if (auto v = arredondaBanqueiro(u_.d)) return *v;
            naoCabe(Tipo::Int64);
        case Tipo::Moeda:
            // Ten-thousandths go back to units before rounding: 25000 is 2.5 and gives 2, and
            // 35000 gives 4.
            if (auto v = arredondaBanqueiro(static_cast<double>(u_.i) / 10000.0)) return *v;
            naoCabe(Tipo::Int64);
    }
    falhaConversao(Tipo::Int64);
}

// Null and unreadable text raise EValorInvalido before ParaInt64 runs; the 64-bit result is then
// range-checked, so 3000000000 raises EValorNaoCabe while -2147483648 fits.
qint32 Variant::ParaInt32() const {
    if (tipo_ == Tipo::Null) falhaConversao(Tipo::Int32);
    if (tipo_ == Tipo::Texto && !lerInteiro(texto_) && !lerNumero(texto_)) falhaConversao(Tipo::Int32);
    const qint64 v = ParaInt64();
    if (v < std::numeric_limits<qint32>::min() || v > std::numeric_limits<qint32>::max()) naoCabe(Tipo::Int32);
    return static_cast<qint32>(v);
}

// Double by tag: text is read with lerNumero only, so a '$' hexadecimal text accepted by ParaInt64
// is invalid here; a date gives its raw date number and currency its units.
double Variant::ParaDouble() const {
    switch (tipo_) {
        case Tipo::Empty: return 0.0;
        case Tipo::Null: falhaConversao(Tipo::Double);
        case Tipo::Texto: {
            if (auto d = lerNumero(texto_)) return *d;
            falhaConversao(Tipo::Double);
        }
        case Tipo::Booleano: return u_.b ? -1.0 : 0.0;
        case Tipo::Int8: case Tipo::Int16: case Tipo::Int32: case Tipo::Int64:
            return static_cast<double>(u_.i);
        case Tipo::UInt8: case Tipo::UInt16: case Tipo::UInt32: case Tipo::UInt64:
            return static_cast<double>(u_.u);
        case Tipo::Single: case Tipo::Double: case Tipo::Data: return u_.d;
        case Tipo::Moeda: return static_cast<double>(u_.i) / 10000.0;
    }
    falhaConversao(Tipo::Double);
}

// Text is "true" or "false" in any letter case, or else a number that is true when nonzero, so
// "0,0" with ',' is false; other tags are true when their payload is nonzero.
bool Variant::ParaBooleano() const {
    switch (tipo_) {
        case Tipo::Empty: return false;
        case Tipo::Null: falhaConversao(Tipo::Booleano);
        case Tipo::Texto: {
            const QString t = texto_.trimmed();
            if (t.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
            if (t.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
            if (auto d = lerNumero(t)) return *d != 0.0;
            falhaConversao(Tipo::Booleano);
        }
        case Tipo::Booleano: return u_.b;
        case Tipo::Int8: case Tipo::Int16: case Tipo::Int32: case Tipo::Int64:
        case Tipo::Moeda: return u_.i != 0;
        case Tipo::UInt8: case Tipo::UInt16: case Tipo::UInt32: case Tipo::UInt64: return u_.u != 0;
        case Tipo::Single: case Tipo::Double: case Tipo::Data: return u_.d != 0.0;
    }
    falhaConversao(Tipo::Booleano);
}

// Currency is returned as stored; Null and text that is not a number are invalid before any
// conversion.
Currency Variant::ParaMoeda() const {
    if (tipo_ == Tipo::Moeda) return Currency::DeDezMilesimos(u_.i);
    if (tipo_ == Tipo::Null) falhaConversao(Tipo::Moeda);
    if (tipo_ == Tipo::Texto && !lerNumero(texto_)) falhaConversao(Tipo::Moeda);
    // Integers are scaled to ten-thousandths after a range check against the int64 limits divided
    // by 10000: 5 becomes 50000, while anything above 922337203685477 does not fit.
    if (EhInteiro()) {
        const qint64 v = ParaInt64();
        if (v > std::numeric_limits<qint64>::max() / 10000 || v < std::numeric_limits<qint64>::min() / 10000)
            naoCabe(Tipo::Moeda);
        return Currency::DeDezMilesimos(v * 10000);
    }
    // Other values, number text included, go through ParaDouble and Currency::DeDouble; an
    // EValorNaoCabe from there is raised again naming the currency type.
    try {
        return Currency::DeDouble(ParaDouble());
    } catch (const EValorNaoCabe&) {
        naoCabe(Tipo::Moeda);  // named as this value was given (a text as typed)
    }
}

// Date-time by tag: Empty is the zero date number, text is parsed, booleans are invalid, and any
// numeric tag gives its double as a date number.
TDateTime Variant::ParaDataHora() const {
    switch (tipo_) {
        case Tipo::Empty: return TDateTime(0.0);
        case Tipo::Null: falhaConversao(Tipo::Data);
        case Tipo::Texto: {
            // dd/mm/yyyy[ hh:nn[:ss]] with the system separators, or ISO.
            // A date alone is read as a date: as a local date-time its
            // midnight would move to the day's first hour where a
            // daylight-saving change skips midnight.
            const QString t = texto_.trimmed();
            const auto& f = FormatSettings();
            const QString sd(f.DateSeparator), sh(f.TimeSeparator);
            // The system's separators in the first four, fixed ones in ISO.
            const QString formatos[] = {
                QStringLiteral("dd%1MM%1yyyy hh%2mm%2ss").arg(sd, sh), QStringLiteral("dd%1MM%1yyyy hh%2mm").arg(sd, sh),
                QStringLiteral("dd%1MM%1yyyy").arg(sd), QStringLiteral("d%1M%1yyyy").arg(sd),
                QStringLiteral("yyyy-MM-dd hh:mm:ss"), QStringLiteral("yyyy-MM-ddThh:mm:ss"), QStringLiteral("yyyy-MM-dd")};
            // Formats are tried in order and the first that reads wins; with '/' and ':',
            // "25/12/2024 10:30" fails the first and matches the second.
            for (const QString& fmt : formatos) {
                if (!fmt.contains(QLatin1String("hh"))) {
                    const QDate d = QDate::fromString(t, fmt);
                    if (d.isValid()) return TDateTime(ParaDataHoraNumero(d));
                    continue;
                }
                const QDateTime dt = QDateTime::fromString(t, fmt);
                if (temDataEHora(dt)) return TDateTime(ParaDataHoraNumero(dt));
            }
            // A time alone becomes a fraction of a day: "06:00:00" is 21600000 ms, giving 0.25.
            QTime tm = QTime::fromString(t, QStringLiteral("hh%1mm%1ss").arg(f.TimeSeparator));
            if (tm.isValid()) return TDateTime(tm.msecsSinceStartOfDay() / 86400000.0);
            falhaConversao(Tipo::Data);
        }
        case Tipo::Booleano: falhaConversao(Tipo::Data);
        default: return TDateTime(ParaDouble());
    }
}

// Equal only with the same tag and payload: an Int32 5 and an Int64 5 differ, as do the text "5"
// and the number 5; Empty equals Empty and Null equals Null.
bool Variant::operator==(const Variant& o) const {
    if (tipo_ != o.tipo_) return false;
    switch (tipo_) {
        case Tipo::Empty: case Tipo::Null: return true;
        case Tipo::Texto: return texto_ == o.texto_;
        case Tipo::Booleano: return u_.b == o.u_.b;
        case Tipo::UInt8: case Tipo::UInt16: case Tipo::UInt32: case Tipo::UInt64: return u_.u == o.u_.u;
        case Tipo::Single: case Tipo::Double: case Tipo::Data: return u_.d == o.u_.d;
        default: return u_.i == o.u_.i;
    }
}

// Empty and Null both give an invalid QVariant, so DeQVariant turns either back into Null; Moeda
// becomes a double of units, 25000 giving 2.5.
QVariant Variant::ParaQVariant() const {
    switch (tipo_) {
        case Tipo::Empty: return QVariant();
        case Tipo::Null: return QVariant();
        case Tipo::Texto: return QVariant(texto_);
        case Tipo::Booleano: return QVariant(u_.b);
        case Tipo::Int8: case Tipo::Int16: case Tipo::Int32: return QVariant(static_cast<int>(u_.i));
        case Tipo::Int64: return QVariant(static_cast<qlonglong>(u_.i));
        case Tipo::UInt8: case Tipo::UInt16: case Tipo::UInt32: return QVariant(static_cast<uint>(u_.u));
        case Tipo::UInt64: return QVariant(static_cast<qulonglong>(u_.u));
        case Tipo::Single: return QVariant(static_cast<float>(u_.d));
        case Tipo::Double: return QVariant(u_.d);
        case Tipo::Moeda: return QVariant(static_cast<double>(u_.i) / 10000.0);
        case Tipo::Data: return QVariant(ParaQDateTime(u_.d));
    }
    return QVariant();
}

// Invalid or null gives Null, Long and ULong always take the 64-bit tags, a QTime becomes a
// fraction of a day, bytes are read as Latin-1 text and any other type becomes its toString text.
Variant Variant::DeQVariant(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return Variant::Null();
    switch (v.typeId()) {
        case QMetaType::Bool: return Variant(v.toBool());
        case QMetaType::Char: case QMetaType::SChar: return Variant(static_cast<qint8>(v.toInt()));
        case QMetaType::Short: return Variant(static_cast<qint16>(v.toInt()));
        case QMetaType::Int: return Variant(static_cast<qint32>(v.toInt()));
        case QMetaType::Long: case QMetaType::LongLong: return Variant(static_cast<qint64>(v.toLongLong()));
        case QMetaType::UChar: return Variant(static_cast<quint8>(v.toUInt()));
        case QMetaType::UShort: return Variant(static_cast<quint16>(v.toUInt()));
        case QMetaType::UInt: return Variant(static_cast<quint32>(v.toUInt()));
        case QMetaType::ULong: case QMetaType::ULongLong: return Variant(static_cast<quint64>(v.toULongLong()));
        case QMetaType::Float: return Variant(v.toFloat());
        case QMetaType::Double: return Variant(v.toDouble());
        case QMetaType::QDateTime: return Variant(TDateTime(ParaDataHoraNumero(v.toDateTime())));
        case QMetaType::QDate: return Variant(TDateTime(ParaDataHoraNumero(v.toDate())));
        case QMetaType::QTime: return Variant(TDateTime(v.toTime().msecsSinceStartOfDay() / 86400000.0));
        case QMetaType::QByteArray: return Variant(QString::fromLatin1(v.toByteArray()));
        default: return Variant(v.toString());
    }
}
