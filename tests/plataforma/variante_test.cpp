/*
 * Tests Variant's strict conversions between text, numbers, money and dates, and the Portuguese
 * messages raised when a conversion fails. The same messages are checked when they come directly
 * from a Variant and when they come through a TCampo's Normaliza. For a field, the message adds
 * its caption, or its name when it has none, and its kind. Each failing case is sorted by
 * exception class: values that do not fit raise one class, and values that are invalid or null
 * raise the other.
 */
#include "plataforma/campoconsulta.h"
#include "plataforma/excecao.h"
#include "plataforma/variante.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>

TEST(Variant, ConversoesEstritas) {
    EXPECT_EQ(Variant(QStringLiteral("42")).ParaInt32(), 42);
    // An empty Variant reads as 0, while Null throws: empty and null are kept apart.
    EXPECT_EQ(Variant().ParaInt32(), 0);
    EXPECT_THROW(Variant::Null().ParaInt32(), EVariantTypeCastError);
    try {
        Variant(QStringLiteral("abc")).ParaInt64();
        FAIL();
    } catch (const EVariantTypeCastError& e) {
        EXPECT_EQ(e.Message(), "O valor \"abc\" não é válido para o tipo número inteiro.");
    }
    // Both the comma and the dot are accepted as the decimal separator.
    EXPECT_DOUBLE_EQ(Variant(QStringLiteral("12,5")).ParaDouble(), 12.5);
    EXPECT_DOUBLE_EQ(Variant(QStringLiteral("12.5")).ParaDouble(), 12.5);
    EXPECT_EQ(Variant(2.5).ParaInt64(), 2);  // ties to even
    EXPECT_EQ(Variant(3.5).ParaInt64(), 4);
    // Money is held in ten-thousandths: 1.23456 is rounded to 12346.
    EXPECT_EQ(Variant(Currency::DeDouble(1.23456)).ParaMoeda().dezMilesimos, 12346);
    EXPECT_EQ(Variant(qint64(1) << 40).ParaInt64(), qint64(1) << 40);
    // 2^40 fits in 64 bits but not in 32, so only the narrower conversion throws.
    EXPECT_THROW(Variant(qint64(1) << 40).ParaInt32(), EVariantError);
}

TEST(Variant, DataHoraIdaEVolta) {
    QDateTime dt(QDate(2025, 12, 10), QTime(14, 30, 5));
    double n = ParaDataHoraNumero(dt);
    EXPECT_EQ(ParaQDateTime(n), dt);
    // The date number counts days, and 31/12/1899 is day 1.
    EXPECT_DOUBLE_EQ(ParaDataHoraNumero(QDate(1899, 12, 31)), 1.0);
    Variant v = Variant::DeQVariant(QVariant(dt));
    EXPECT_EQ(v.tipo(), Variant::Tipo::Data);
    // Text form is day/month/year followed by the time to the second.
    EXPECT_EQ(v.ParaTexto(), "10/12/2025 14:30:05");
    EXPECT_EQ(v.ParaQVariant().toDateTime(), dt);
}

// A conversion that fails tells the operator, in Portuguese, which value did
// not fit or did not read as the kind asked for and, through a field, which
// field: out of range raises EValorNaoCabe (an EVariantError), a value of the
// wrong kind or a null one EValorInvalido (an EVariantTypeCastError).
TEST(Variant, MensagensDeConversao) {
    // The field is named "campo"; with a null caption the message falls back to that name, as in
    // the 5000000000 case.
    const auto campo = [](TTipoCampo tipo, const char* rotulo) {
        auto c = std::make_shared<TCampo>(nullptr, QStringLiteral("campo"));
        c->SetDataType(tipo);
        if (rotulo) c->SetDisplayLabel(QString::fromUtf8(rotulo));
        return c;
    };
    // Wraps the field write in a std::function, so field cases share the table with direct
    // conversions. It captures by value, so the table keeps no reference to locals.
    const auto grava = [&](TTipoCampo tipo, const char* rotulo, QVariant valor) {
        return std::function<void()>([=] { campo(tipo, rotulo)->Normaliza(valor); });
    };
    struct Caso {
        std::function<void()> converte;
        // true when EValorNaoCabe is expected, false when EValorInvalido is expected.
        bool naoCabe;
        const char* mensagem;
    };
    // Examples: 1 << 40 is shown as 1099511627776, " 9e20 " appears trimmed in its message, and
    // the 60-character text is cut short with an ellipsis.
    const Caso casos[] = {
        {[] { Variant(QStringLiteral("12345678901234")).ParaInt32(); }, true,
         "O valor 12345678901234 não cabe no tipo número inteiro."},
        {[] { Variant(qint64(1) << 40).ParaInt32(); }, true, "O valor 1099511627776 não cabe no tipo número inteiro."},
        {[] { Variant(QStringLiteral("-99999999999999999999")).ParaInt64(); }, true,
         "O valor -99999999999999999999 não cabe no tipo número inteiro."},
        {[] { Variant(1e30).ParaInt64(); }, true, "O valor 1E+30 não cabe no tipo número inteiro."},
        {[] { Variant(1e30).ParaMoeda(); }, true, "O valor 1E+30 não cabe no tipo valor monetário."},
        {[] { Variant(QStringLiteral(" 9e20 ")).ParaMoeda(); }, true, "O valor 9e20 não cabe no tipo valor monetário."},
        {[] { Variant(std::numeric_limits<qint64>::max()).ParaMoeda(); }, true,
         "O valor 9223372036854775807 não cabe no tipo valor monetário."},
        {[] { Currency::DeDouble(-1e300); }, true, "O valor -1E+300 não cabe no tipo valor monetário."},
        {[] { Variant(QStringLiteral("12a")).ParaInt32(); }, false,
         "O valor \"12a\" não é válido para o tipo número inteiro."},
        {[] { Variant(QString()).ParaInt32(); }, false, "O valor \"\" não é válido para o tipo número inteiro."},
        {[] { Variant::Null().ParaInt32(); }, false, "Um valor nulo não é válido para o tipo número inteiro."},
        {[] { Variant::Null().ParaDouble(); }, false, "Um valor nulo não é válido para o tipo número."},
        {[] { Variant(QStringLiteral("talvez")).ParaBooleano(); }, false,
         "O valor \"talvez\" não é válido para o tipo verdadeiro ou falso."},
        {[] { Variant(QStringLiteral("31/02/2025")).ParaDataHora(); }, false,
         "O valor \"31/02/2025\" não é válido para o tipo data e hora."},
        {[] { Variant(true).ParaDataHora(); }, false, "O valor verdadeiro não é válido para o tipo data e hora."},
        {[] { Variant(QString(60, QLatin1Char('x'))).ParaDouble(); }, false,
         "O valor \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx…\" não é válido para o tipo número."},
        // Through a field: its caption (or its name) and its kind.
        {grava(TTipoCampo::ftInteger, "Código IBGE", QStringLiteral("12345678901234")), true,
         "O valor 12345678901234 não cabe no campo Código IBGE (número inteiro)."},
        {grava(TTipoCampo::ftInteger, "Código IBGE", QStringLiteral("41A")), false,
         "O valor \"41A\" não é válido para o campo Código IBGE (número inteiro)."},
        {grava(TTipoCampo::ftInteger, nullptr, qlonglong(5000000000)), true,
         "O valor 5000000000 não cabe no campo campo (número inteiro)."},
        {grava(TTipoCampo::ftLargeint, "Código", QStringLiteral("99999999999999999999")), true,
         "O valor 99999999999999999999 não cabe no campo Código (número inteiro)."},
        {grava(TTipoCampo::ftFloat, "Área", QStringLiteral("muito")), false,
         "O valor \"muito\" não é válido para o campo Área (número)."},
        {grava(TTipoCampo::ftDate, "Nascimento", QStringLiteral("31/02/2025")), false,
         "O valor \"31/02/2025\" não é válido para o campo Nascimento (data)."},
        {grava(TTipoCampo::ftTime, "Entrada", QStringLiteral("25:00:00")), false,
         "O valor \"25:00:00\" não é válido para o campo Entrada (hora)."},
        {grava(TTipoCampo::ftBoolean, "Exterior", QStringLiteral("talvez")), false,
         "O valor \"talvez\" não é válido para o campo Exterior (verdadeiro ou falso)."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        // An exception of any other class is not caught here, so gtest reports the whole test as
        // failed.
        try {
            c.converte();
            ADD_FAILURE() << "no error";
        } catch (const EValorNaoCabe& e) {
            // The class caught must match the case's flag, and the message must match exactly.
            EXPECT_TRUE(c.naoCabe);
            EXPECT_EQ(e.Message().toStdString(), c.mensagem);
        } catch (const EValorInvalido& e) {
            EXPECT_FALSE(c.naoCabe);
            EXPECT_EQ(e.Message().toStdString(), c.mensagem);
        }
    }
}
