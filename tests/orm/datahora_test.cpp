// Date-time text: writing in ISO and locale form, reading four layouts.
#include "orm/datahoratexto.h"
#include "plataforma/consulta.h"
#include "plataforma/datahora.h"
#include "plataforma/formatos.h"

#include <gtest/gtest.h>

namespace {
// Builds the numeric date-time; day 0 is 1899-12-30, as the 10.5/24 case shows.
double dh(int a, int m, int d, int h = 0, int n = 0, int s = 0) {
    return ParaDataHoraNumero(QDate(a, m, d), QTime(h, n, s));
}

class DataHoraTextoTest : public ::testing::Test {
protected:
    // The format settings are global, so each test starts from the defaults and restores the saved
    // ones afterwards.
    void SetUp() override { salvo_ = FormatSettings(); FormatSettings() = TFormatSettings(); }
    void TearDown() override { FormatSettings() = salvo_; }
    TFormatSettings salvo_;
};
}  // namespace

TEST_F(DataHoraTextoTest, Escrita) {
    // A whole day omits the time, and 0.0 gives an empty text in both forms. 10.5/24 = 0.4375 is
    // day 0 at 10:30.
    struct { double valor; const char* iso; const char* local; } casos[] = {
        {dh(2024, 5, 1, 14, 30), "2024-05-01 14:30:00", "01/05/2024 14:30:00"},
        {dh(2024, 5, 1), "2024-05-01", "01/05/2024"},
        {10.5 / 24.0, "1899-12-30 10:30:00", "30/12/1899 10:30:00"},
        {0.0, "", ""},
        {dh(1999, 12, 31, 23, 59, 59), "1999-12-31 23:59:59", "31/12/1999 23:59:59"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(DataHoraParaTexto(true, c.valor), c.iso);
        EXPECT_EQ(DataHoraParaTexto(false, c.valor), c.local);
    }
    // The locale's own formats and separators.
    FormatSettings().ShortDateFormat = QStringLiteral("mm/dd/yy");
    FormatSettings().DateSeparator = QLatin1Char('-');
    FormatSettings().TimeSeparator = QLatin1Char('.');
    EXPECT_EQ(DataHoraParaTexto(false, dh(2024, 5, 1, 8, 5, 3)), "05-01-24 08.05.03");
    EXPECT_EQ(DataHoraParaTexto(true, dh(2024, 5, 1, 8, 5, 3)), "2024-05-01 08.05.03");
}

TEST_F(DataHoraTextoTest, LeituraDosQuatroLeiautes) {
    // The layouts are: ISO with time (space or T), ISO date, local with time, and local date. A
    // time without seconds falls back to the date alone. An impossible date, a time alone, text
    // with unpadded digits and non-numeric text all give 0. Hour 24 keeps just the date.
    struct { const char* texto; double esperado; } casos[] = {
        {"2024-05-01 14:30:00", dh(2024, 5, 1, 14, 30)},
        {"2024-05-01T14:30:00", dh(2024, 5, 1, 14, 30)},
        {"2024-05-01 14:30:00.123+03", dh(2024, 5, 1, 14, 30)},  // rest ignored
        {"2024-05-01", dh(2024, 5, 1)},
        {"2024-05-01 14:30", dh(2024, 5, 1)},  // incomplete time: date layout
        {"01/05/2024 23:59:58", dh(2024, 5, 1, 23, 59, 58)},
        {"01/05/2024", dh(2024, 5, 1)},
        {"01.05.2024", dh(2024, 5, 1)},  // separators are not examined
        {"2024-02-30", 0.0},
        {"2024-05-01 24:00:00", dh(2024, 5, 1)},
        {"10:30:00", 0.0},
        {"", 0.0},
        {"abcd-ef-gh", 0.0},
        {"2024-5-1", 0.0},
    };
    for (const auto& c : casos) EXPECT_EQ(TextoParaDataHora(QString::fromLatin1(c.texto)), c.esperado) << c.texto;
}

TEST_F(DataHoraTextoTest, IdaEVoltaISO) {
    // Whole-second values survive writing and reading back exactly.
    for (double v : {dh(2024, 5, 1), dh(2024, 5, 1, 14, 30, 15), 10.5 / 24.0 + 0.0})
        EXPECT_DOUBLE_EQ(TextoParaDataHora(DataHoraParaTexto(true, v)), v);
}

// A dataset field's date or date-time value read straight gives what its
// text read back gives: whole seconds, 0 for a time alone on day 0, the text
// for everything else (years the text cannot hold, digits as separator).
TEST_F(DataHoraTextoTest, ValorDoCampoComoPeloTexto) {
    // The 999 ms are dropped, not rounded (see the check at the end).
    const QDateTime comMs(QDate(2024, 5, 1), QTime(14, 30, 15, 999));
    const QVariant valores[] = {
        QVariant(comMs),
        QVariant(QDateTime(QDate(2024, 5, 1), QTime(0, 0))),
        QVariant(QDateTime(QDate(2024, 5, 1), QTime(0, 0, 0, 1))),
        QVariant(QDateTime(QDate(2024, 5, 1), QTime(23, 59, 59, 999))),
        QVariant(QDateTime(QDate(1899, 12, 30), QTime(10, 30, 0, 500))),  // day 0: a time alone
        QVariant(QDateTime(QDate(1899, 12, 30), QTime(0, 0))),
        QVariant(QDateTime(QDate(1850, 3, 4), QTime(6, 7, 8, 900))),      // before the base day
        QVariant(QDateTime(QDate(1, 1, 1), QTime(1, 2, 3))),
        QVariant(QDateTime(QDate(10000, 1, 2), QTime(1, 2, 3))),          // five-digit year
        QVariant(QDateTime(QDate(-5, 1, 2), QTime(1, 2, 3))),
        QVariant(QDateTime(QDate(2024, 2, 29), QTime(12, 0), Qt::UTC)),
        QVariant(QDateTime()),
        QVariant(QDate(2024, 12, 25)),
        QVariant(QDate(999, 1, 1)),
        QVariant(QDate(12000, 1, 1)),
        QVariant(QTime(8, 9, 10)),
        QVariant(QStringLiteral("2024-05-01 14:30:15")),
        QVariant(QStringLiteral("01/05/2024")),
        QVariant(45000.75),
    };
    // A digit as date separator is included among the separators tried.
    const QChar separadores[] = {QLatin1Char('/'), QLatin1Char('-'), QLatin1Char('.'), QLatin1Char('1')};
    for (QChar s : separadores) {
        FormatSettings().DateSeparator = s;
        for (const QVariant& v : valores)
            for (TTipoCampo tipo : {TTipoCampo::ftDateTime, TTipoCampo::ftDate, TTipoCampo::ftCurrency}) {
                // The expected value is always computed by the text route, so every value, field
                // type and separator must agree with it.
                const double esperado = TextoParaDataHora(TCampo::TextoDe(tipo, v));
                EXPECT_EQ(DataHoraPeloTexto(v, tipo), esperado) << qPrintable(v.toString()) << " sep " << s.toLatin1();
            }
    }
    FormatSettings().DateSeparator = QLatin1Char('/');
    // 14:30:15.999 reads as 14:30:15.
    EXPECT_EQ(DataHoraPeloTexto(QVariant(comMs), TTipoCampo::ftDateTime), dh(2024, 5, 1, 14, 30, 15));
}
