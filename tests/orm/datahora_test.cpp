// Date-time text: writing in ISO and locale form, reading four layouts.
#include "orm/datahoratexto.h"
#include "plataforma/datahora.h"
#include "plataforma/formatos.h"

#include <gtest/gtest.h>

namespace {
double dh(int a, int m, int d, int h = 0, int n = 0, int s = 0) {
    return ParaDataHoraNumero(QDate(a, m, d), QTime(h, n, s));
}

class DataHoraTextoTest : public ::testing::Test {
protected:
    void SetUp() override { salvo_ = FormatSettings(); FormatSettings() = TFormatSettings(); }
    void TearDown() override { FormatSettings() = salvo_; }
    TFormatSettings salvo_;
};
}  // namespace

TEST_F(DataHoraTextoTest, Escrita) {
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
    for (double v : {dh(2024, 5, 1), dh(2024, 5, 1, 14, 30, 15), 10.5 / 24.0 + 0.0})
        EXPECT_DOUBLE_EQ(TextoParaDataHora(DataHoraParaTexto(true, v)), v);
}
