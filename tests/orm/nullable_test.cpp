// Nullable values: the strict Variant conversion table, the text and Variant
// forms, equality and the null-pointer idiom.
#include "orm/clNullable.h"
#include "plataforma/formatos.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

namespace {

// Result of building Nullable<T> from a Variant over a value that already
// holds `anterior`: its ToString, or "!" and the error text (after checking
// that the previous value survived the failure).
template <class T>
QString constroi(const T& anterior, const Variant& v) {
    // Starts from a present value so a failed assignment can be checked for leaving both value and
    // flag as they were; on failure the result is ! followed by the exception message, otherwise
    // ToString.
    Nullable<T> n(anterior);
    try {
        n = v;
    } catch (const Exception& e) {
        EXPECT_TRUE(n.GetHasValue());
        EXPECT_TRUE(n.Equals(Nullable<T>(anterior)));
        return QStringLiteral("!") + e.Message();
    }
    return n.ToString();
}

struct Caso {
    const char* tipo;
    Variant entrada;
    const char* esperado;  // ToString, or "!" + error text
};

QString aplica(const Caso& c) {
    const QString t = QString::fromLatin1(c.tipo);
    // Each type name picks the matching T and a non-null starting value; a name with no branch
    // records a test failure and returns an empty string.
    if (t == "string") return constroi<QString>(QStringLiteral("antes"), c.entrada);
    if (t == "Boolean") return constroi<bool>(true, c.entrada);
    if (t == "Integer") return constroi<qint32>(77, c.entrada);
    if (t == "Int64") return constroi<qint64>(77, c.entrada);
    if (t == "Double") return constroi<double>(77.0, c.entrada);
    // 770000 ten-thousandths is 77, matching the other starting values.
    if (t == "Currency") return constroi<Currency>(Currency::DeDezMilesimos(770000), c.entrada);
    if (t == "TDate") return constroi<TDate>(TDate(1.0), c.entrada);
    if (t == "TTime") return constroi<TTime>(TTime(0.25), c.entrada);
    if (t == "TDateTime") return constroi<TDateTime>(TDateTime(1.25), c.entrada);
    ADD_FAILURE() << c.tipo;
    return {};
}

class NullableTest : public ::testing::Test {
protected:
    // Saves the process-wide format settings and installs the defaults, so expected texts such as
    // 1234,5 and 01/05/2024 rest on TFormatSettings() alone; TearDown restores the saved settings
    // so the test that changes them leaves no trace.
    void SetUp() override { salvo_ = FormatSettings(); FormatSettings() = TFormatSettings(); }
    void TearDown() override { FormatSettings() = salvo_; }
    TFormatSettings salvo_;
};

// Expected text for a rejected conversion: the ! marker plus the exception message.
const char* const kTypecast = "!Invalid class typecast";

}  // namespace

TEST_F(NullableTest, ConversaoDeVariantSegueATabelaEstrita) {
    const double meioDia2024 = 45413.5;  // 2024-05-01 12:00
    // Integer keeps the low 32 bits: quint32 4294967295 becomes -1, 2^32 + 1 becomes 1, and
    // 0xFFFFFFFF00000002 becomes 2. Currency rounds 1.23456 to 1,2346. A date Variant converts to
    // Double as its day number, 45413,5.
    const Caso casos[] = {
        // Null and Empty empty every type.
        {"string", Variant::Null(), "Null"},
        {"Integer", Variant(), "Null"},
        {"TDateTime", Variant::Null(), "Null"},
        // string: text only.
        {"string", Variant("5"), "5"},
        {"string", Variant(""), ""},
        {"string", Variant(qint32(5)), kTypecast},
        {"string", Variant(true), kTypecast},
        // Boolean: Boolean only.
        {"Boolean", Variant(false), "False"},
        {"Boolean", Variant(qint32(1)), kTypecast},
        {"Boolean", Variant("True"), kTypecast},
        // Integer: every integer kind, keeping the low 32 bits.
        {"Integer", Variant(qint8(-3)), "-3"},
        {"Integer", Variant(quint16(65535)), "65535"},
        {"Integer", Variant(quint32(4294967295u)), "-1"},
        {"Integer", Variant(qint64((qint64(1) << 32) + 1)), "1"},
        {"Integer", Variant(quint64(0xFFFFFFFF00000002ull)), "2"},
        {"Integer", Variant(2.0), kTypecast},
        {"Integer", Variant("5"), kTypecast},
        {"Integer", Variant(Currency::DeDezMilesimos(10000)), kTypecast},
        {"Integer", Variant(true), kTypecast},
        // Int64: every integer kind, whole.
        {"Int64", Variant(qint64(9007199254740993)), "9007199254740993"},
        {"Int64", Variant(quint32(4294967295u)), "4294967295"},
        {"Int64", Variant(qint32(-7)), "-7"},
        {"Int64", Variant(2.5), kTypecast},
        // Double and the date types: any number, a date as its number.
        {"Double", Variant(qint32(2)), "2"},
        {"Double", Variant(1234.5), "1234,5"},
        {"Double", Variant(float(0.5f)), "0,5"},
        {"Double", Variant(Currency::DeDezMilesimos(12345)), "1,2345"},
        {"Double", Variant(TDateTime(meioDia2024)), "45413,5"},
        {"Double", Variant(1e20), "1E20"},
        {"Double", Variant("2"), kTypecast},
        {"Double", Variant(true), kTypecast},
        {"TDate", Variant(TDateTime(45413.0)), "01/05/2024"},
        {"TDate", Variant(qint32(45413)), "01/05/2024"},
        {"TTime", Variant(0.4375), "10:30:00"},
        {"TDateTime", Variant(TDateTime(45413.0)), "01/05/2024"},
        {"TDateTime", Variant(45413.0 + 14.5 / 24.0), "01/05/2024 14:30:00"},
        {"TDateTime", Variant("01/05/2024"), kTypecast},
        // Currency: to the nearest ten-thousandth.
        {"Currency", Variant(1.23456), "1,2346"},
        {"Currency", Variant(qint32(3)), "3"},
        {"Currency", Variant(quint64(5)), "5"},
        {"Currency", Variant(Currency::DeDezMilesimos(125000)), "12,5"},
        {"Currency", Variant("3"), kTypecast},
    };
    // The failure message names the type and the input's text.
    for (const Caso& c : casos)
        EXPECT_EQ(aplica(c), QString::fromUtf8(c.esperado)) << c.tipo << " from " << c.entrada.ParaTexto().toStdString();
}

TEST_F(NullableTest, ValorPadraoEVazio) {
    Nullable<qint32> n;
    EXPECT_FALSE(n.GetHasValue());
    // A null value still reads as the default T, 0.
    EXPECT_EQ(n.GetValue(), 0);
    EXPECT_EQ(n.ToString(), "Null");
    EXPECT_TRUE(n.ToVariant().IsNull());
    EXPECT_EQ(n.GetValueOrDefault(9), 9);
    qint32 comoT = n;  // no check of the flag
    EXPECT_EQ(comoT, 0);

    n = 5;
    EXPECT_EQ(n.GetValueOrDefault(9), 5);
    n.Clear();
    EXPECT_FALSE(n.GetHasValue());
    // Clear also resets the stored value to 0, not only the flag.
    EXPECT_EQ(n.FValue, 0);

    Nullable<QString> s = "abc";
    s = Variant::Null();
    EXPECT_FALSE(s.GetHasValue());
    EXPECT_TRUE(s.FValue.isEmpty());
}

TEST_F(NullableTest, ParaVariantPorTipo) {
    EXPECT_EQ(Nullable<QString>("x").ToVariant().tipo(), Variant::Tipo::Texto);
    EXPECT_EQ(Nullable<bool>(false).ToVariant().tipo(), Variant::Tipo::Booleano);
    EXPECT_EQ(Nullable<qint32>(1).ToVariant().tipo(), Variant::Tipo::Int32);
    EXPECT_EQ(Nullable<qint64>(1).ToVariant().tipo(), Variant::Tipo::Int64);
    EXPECT_EQ(Nullable<double>(1.0).ToVariant().tipo(), Variant::Tipo::Double);
    EXPECT_EQ(Nullable<Currency>(Currency()).ToVariant().tipo(), Variant::Tipo::Moeda);
    // Date and time give numbers; only the date-time gives a date Variant.
    const Variant data = Nullable<TDate>(Variant(TDateTime(45413.5))).ToVariant();
    // A TDate built from a date Variant keeps the fraction .5, since the stored number is not cut
    // to whole days, and its ToVariant is a Double.
    EXPECT_EQ(data.tipo(), Variant::Tipo::Double);
    EXPECT_EQ(data.ParaDouble(), 45413.5);
    EXPECT_EQ(Nullable<TTime>(TTime(0.5)).ToVariant().tipo(), Variant::Tipo::Double);
    const Variant dh = Nullable<TDateTime>(TDateTime(45413.5));  // implicit
    EXPECT_EQ(dh.tipo(), Variant::Tipo::Data);
}

TEST_F(NullableTest, Igualdade) {
    EXPECT_TRUE(Nullable<qint32>() == Nullable<qint32>());
    // A null never equals a present value, even the type's default.
    EXPECT_FALSE(Nullable<qint32>() == Nullable<qint32>(0));
    EXPECT_FALSE(Nullable<QString>() == Nullable<QString>(QString()));
    EXPECT_FALSE(Nullable<bool>() == Nullable<bool>(false));
    EXPECT_TRUE(Nullable<QString>("a") != Nullable<QString>("A"));
    // Doubles compare exactly, so 0.1 + 0.2 and 0.3 differ.
    EXPECT_TRUE(Nullable<double>(0.1 + 0.2) != Nullable<double>(0.3));
    // A Nullable compares equal to a bare T holding the same value.
    EXPECT_TRUE(Nullable<Currency>(Currency::DeDezMilesimos(5)) == Currency::DeDezMilesimos(5));
    EXPECT_TRUE(Nullable<qint64>(3) == qint64(3));
}

TEST_F(NullableTest, PonteiroNuloEsvaziaOutroFalha) {
    Nullable<double> n = 2.5;
    int x = 0;
    try {
        // Assigning a non-null pointer throws and leaves the previous 2.5 in place; only nullptr
        // empties the value, also zeroing FValue.
        n = &x;
        FAIL() << "sem erro";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Cannot assigned non-null pointer to nullable type.");
    }
    EXPECT_TRUE(n.GetHasValue());
    EXPECT_EQ(n.GetValue(), 2.5);
    n = nullptr;
    EXPECT_FALSE(n.GetHasValue());
    EXPECT_EQ(n.FValue, 0.0);
    Nullable<double> zero = 0;  // the literal 0 is a number
    EXPECT_TRUE(zero.GetHasValue());
}

TEST_F(NullableTest, TextoSegueOsAjustesDoProcesso) {
    // With ShortDateFormat yyyy/mm/dd and DateSeparator -, the slash in the format is printed as
    // the separator, giving 2024-05-01. Booleans print True whatever these settings are.
    FormatSettings().DecimalSeparator = QLatin1Char('.');
    FormatSettings().ShortDateFormat = QStringLiteral("yyyy/mm/dd");
    FormatSettings().DateSeparator = QLatin1Char('-');
    EXPECT_EQ(Nullable<double>(2.5).ToString(), "2.5");
    EXPECT_EQ(Nullable<TDate>(TDate(45413.0)).ToString(), "2024-05-01");
    EXPECT_EQ(Nullable<bool>(true).ToString(), "True");
}
