#include "plataforma/excecao.h"
#include "plataforma/variante.h"

#include <gtest/gtest.h>

TEST(Variant, ConversoesEstritas) {
    EXPECT_EQ(Variant(QStringLiteral("42")).ParaInt32(), 42);
    EXPECT_EQ(Variant().ParaInt32(), 0);
    EXPECT_THROW(Variant::Null().ParaInt32(), EVariantTypeCastError);
    try {
        Variant(QStringLiteral("abc")).ParaInt64();
        FAIL();
    } catch (const EVariantTypeCastError& e) {
        EXPECT_EQ(e.Message(), "Could not convert variant of type (UnicodeString) into type (Int64)");
    }
    EXPECT_DOUBLE_EQ(Variant(QStringLiteral("12,5")).ParaDouble(), 12.5);
    EXPECT_DOUBLE_EQ(Variant(QStringLiteral("12.5")).ParaDouble(), 12.5);
    EXPECT_EQ(Variant(2.5).ParaInt64(), 2);  // ties to even
    EXPECT_EQ(Variant(3.5).ParaInt64(), 4);
    EXPECT_EQ(Variant(Currency::DeDouble(1.23456)).ParaMoeda().dezMilesimos, 12346);
    EXPECT_EQ(Variant(qint64(1) << 40).ParaInt64(), qint64(1) << 40);
    EXPECT_THROW(Variant(qint64(1) << 40).ParaInt32(), EVariantError);
}

TEST(Variant, DataHoraIdaEVolta) {
    QDateTime dt(QDate(2025, 12, 10), QTime(14, 30, 5));
    double n = ParaDataHoraNumero(dt);
    EXPECT_EQ(ParaQDateTime(n), dt);
    EXPECT_DOUBLE_EQ(ParaDataHoraNumero(QDate(1899, 12, 31)), 1.0);
    Variant v = Variant::DeQVariant(QVariant(dt));
    EXPECT_EQ(v.tipo(), Variant::Tipo::Data);
    EXPECT_EQ(v.ParaTexto(), "10/12/2025 14:30:05");
    EXPECT_EQ(v.ParaQVariant().toDateTime(), dt);
}
