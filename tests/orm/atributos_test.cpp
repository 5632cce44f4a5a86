// Mapping attributes: constructor rules.
#include "orm/clAtributo.h"

#include <gtest/gtest.h>

// The four cases show the MySQL alias taking the PostgreSQL alias only when it is omitted. An
// explicit empty PostgreSQL alias does not stop an explicit MySQL one, and with no aliases both
// are empty.
TEST(AtributosTest, CampoCopiaAliasPgParaMyQuandoVazio) {
    struct { Campo c; const char* aliasPg; const char* aliasMy; } casos[] = {
        {Campo("a", "b", "p"), "p", "p"},
        {Campo("a", "b", "p", "q"), "p", "q"},
        {Campo("a", "b", "", "q"), "", "q"},
        {Campo("a", "b"), "", ""},
    };
    for (const auto& k : casos) {
        EXPECT_EQ(k.c.AliasPg(), k.aliasPg);
        EXPECT_EQ(k.c.AliasMy(), k.aliasMy);
    }
    Campo c("NomePG", "NomeMY");
    EXPECT_EQ(c.NamePg(), "NomePG");  // stored unchanged
    EXPECT_EQ(c.NameMy(), "NomeMY");
}

TEST(AtributosTest, FormatFieldTresConstrutores) {
    // The numeric mask has MaxSize minus Precision zeros, then a point, then Precision zeros: 10,2
    // gives 8+"."+2. With precision 0 the point still ends the mask.
    FormatField tamanho(10, 2);
    EXPECT_EQ(tamanho.MaxSize(), 10);
    EXPECT_EQ(tamanho.Precision(), 2);
    EXPECT_EQ(tamanho.MinSize(), 0);
    EXPECT_EQ(tamanho.GetNumericMask(), "00000000.00");
    EXPECT_EQ(FormatField(5, 0).GetNumericMask(), "00000.");

    FormatField mascara("##.##");
    EXPECT_EQ(mascara.Mask(), "##.##");
    EXPECT_EQ(mascara.MaxSize(), 0);

    // A single-element list sets both minimum and maximum. For {2, 5, 9} the minimum comes from 2
    // and the maximum from 9.
    FormatField um(std::vector<int>{7});
    EXPECT_EQ(um.MinSize(), 7);
    EXPECT_EQ(um.MaxSize(), 7);
    EXPECT_EQ(um.Precision(), 0);
    FormatField faixa(std::vector<int>{2, 5, 9});
    EXPECT_EQ(faixa.MinSize(), 2);
    EXPECT_EQ(faixa.MaxSize(), 9);
}

TEST(AtributosTest, TabelaERelacionamentos) {
    Tabela t("Mesa", "", "M");
    EXPECT_EQ(t.NamePg(), "Mesa");
    EXPECT_TRUE(t.NameMy().isEmpty());
    EXPECT_EQ(t.Alias(), "M");
    // Join text is kept exactly, including leading and trailing spaces and letter case.
    EXPECT_EQ(RelacionamentoPg(" left JOIN x").Join(), " left JOIN x");
    EXPECT_EQ(RelacionamentoMy(" join y ").Join(), " join y ");
}
