/*
 * Checks three text helpers. SQL escaping turns each apostrophe into a space and doubles each
 * backslash. CortaTexto keeps the first n characters, or none for n of zero or less. AparaTexto
 * strips blanks and control characters from both ends.
 */
#include "utilitarios/textos.h"

#include <gtest/gtest.h>

TEST(Textos, EscapaTextoSQL) {
    const struct {
        QString entrada, saida;
    } casos[] = {
        {"O'Brien\\x", "O Brien\\\\x"},
        {"''", "  "},
        {"a\\\\b", "a\\\\\\\\b"},
        {"sem nada", "sem nada"},
        {"", ""},
    };
    for (const auto& c : casos) EXPECT_EQ(EscapaTextoSQL(c.entrada), c.saida) << c.entrada.toStdString();
}

TEST(Textos, CortaTexto) {
    EXPECT_EQ(CortaTexto("abcd", 10), "abcd");
    EXPECT_EQ(CortaTexto("abcdefghijkl", 10), "abcdefghij");
    EXPECT_EQ(CortaTexto("ação", 2), "aç");
    EXPECT_EQ(CortaTexto("abc", 0), "");
    EXPECT_EQ(CortaTexto("abc", -1), "");
}

TEST(Textos, AparaTextoTiraBrancosEControles) {
    EXPECT_EQ(AparaTexto(" \t\r\n\x01 a b \x1f "), "a b");
    EXPECT_EQ(AparaTexto(QString(QChar(0xA0)) + "x"), QString(QChar(0xA0)) + "x");  // above the blank: kept
    EXPECT_EQ(AparaTexto("   "), "");
}
