// What the link does with each received text.
#include "catraca/requisicao.h"

#include <gtest/gtest.h>

#include <optional>

TEST(Requisicao, DecisionForEachText) {
    struct Caso {
        QString texto;
        std::optional<QString> codigo;  // nothing: no answer
        bool negado = false;            // denied without a lookup
    } casos[] = {
        {QStringLiteral("01+REON+00+0]000123]01/01/2024]1]"), QStringLiteral("123")},
        {QStringLiteral("01+REON+000+0]000123]01/01/2024]1]"), QStringLiteral("123")},
        // The first two characters are not looked at.
        {QStringLiteral("Zz+REON+00+0]45]"), QStringLiteral("45")},
        {QStringLiteral("01+REON+00+0]000]"), QStringLiteral("0")},
        {QStringLiteral("01+REON+00+0]5"), QStringLiteral("5")},
        // Only the marker's prefix counts.
        {QStringLiteral("01+REON+00+01]7]"), QStringLiteral("7")},
        // Blanks are kept: the lookup uses the untrimmed code.
        {QStringLiteral("01+REON+00+0] 12]"), QStringLiteral(" 12")},
        {QStringLiteral("01+REON+00+0]0012 ]"), QStringLiteral("12 ")},
        // Quotes, backslashes and SQL are just characters of the code.
        {QStringLiteral("01+REON+00+0]1' OR '1'='1; --\\]"), QStringLiteral("1' OR '1'='1; --\\")},
        // A control character anywhere in the code: denied, never looked up
        // (a NUL would be dropped on the way and "119" NUL "12322" read as
        // "11912322").
        {QStringLiteral("01+REON+00+0]119") + QChar(0) + QStringLiteral("12322]"),
         QStringLiteral("119") + QChar(0) + QStringLiteral("12322"), true},
        {QStringLiteral("01+REON+00+0]12\t]"), QStringLiteral("12\t"), true},
        {QStringLiteral("01+REON+00+0]\r12]"), QStringLiteral("\r12"), true},
        {QStringLiteral("01+REON+00+0]00") + QChar(0x1F) + QStringLiteral("5]"), QChar(0x1F) + QStringLiteral("5"),
         true},
        {QStringLiteral("01+REON+00+0]12\x7F]"), QStringLiteral("12\x7F"), true},
        {QStringLiteral("01+REON+00+0]12") + QChar(0x85) + QStringLiteral("]"),
         QStringLiteral("12") + QChar(0x85), true},
        // Characters above the controls are looked up as they are.
        {QStringLiteral("01+REON+00+0]12") + QChar(0xA0) + QStringLiteral("]"), QStringLiteral("12") + QChar(0xA0)},
        {QStringLiteral("01+REON+00+0]12~]"), QStringLiteral("12~")},
        {QStringLiteral("01+REON+00+0]]"), std::nullopt},
        {QStringLiteral("01+REON+00+0]   ]"), std::nullopt},
        {QStringLiteral("01+REON+00+0]\t\r\x01]"), std::nullopt},
        {QStringLiteral("01+REON+00+0"), std::nullopt},
        {QStringLiteral("01+REON+00+0123"), std::nullopt},
        {QStringLiteral("01+reon+00+0]123]"), std::nullopt},
        {QStringLiteral("1+REON+00+0]123]"), std::nullopt},
        {QStringLiteral("01+REON+0]123]"), std::nullopt},
        {QStringLiteral("01+REON+00+6]5]Acesso liberado]"), std::nullopt},
        {QStringLiteral("01+REON+00+"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const Caso& c : casos) {
        const TratamentoTexto t = TrataTextoRecebido(c.texto);
        EXPECT_EQ(t.linhasLog, QStringList({c.texto, QString()})) << c.texto.toStdString();
        EXPECT_EQ(t.codigo, c.codigo) << c.texto.toStdString();
        EXPECT_EQ(t.negado, c.negado) << c.texto.toStdString();
    }
}

TEST(Requisicao, SecondFieldAtBrackets) {
    EXPECT_EQ(ObterCodigoAcesso(QStringLiteral("a]b]c")), QStringLiteral("b"));
    EXPECT_EQ(ObterCodigoAcesso(QStringLiteral("a]]c")), QString());
    EXPECT_EQ(ObterCodigoAcesso(QStringLiteral("]x")), QStringLiteral("x"));
    EXPECT_EQ(ObterCodigoAcesso(QStringLiteral("sem campo")), QString());
}

TEST(Requisicao, LeadingZerosKeepLastCharacter) {
    const std::pair<const char*, const char*> casos[] = {
        {"", ""}, {"0", "0"}, {"000", "0"}, {"00123", "123"}, {"100", "100"}, {"0 1", " 1"}, {"00a0", "a0"},
    };
    for (const auto& [entrada, saida] : casos)
        EXPECT_EQ(RemoveZerosEsquerda(QString::fromLatin1(entrada)), QString::fromLatin1(saida)) << entrada;
}

TEST(Requisicao, BlankIsCodesUpTo32) {
    EXPECT_TRUE(SoBrancos(QString()));
    EXPECT_TRUE(SoBrancos(QStringLiteral(" \t\x1F ")));
    EXPECT_FALSE(SoBrancos(QStringLiteral(" 0 ")));
    EXPECT_FALSE(SoBrancos(QString(QChar(0xA0))));  // no-break space is not a blank here
}
