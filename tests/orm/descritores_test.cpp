// Condition descriptors: the condition text of every comparison kind in both
// dialects, and the literals of hostile text values.
#include "orm/clCampoValor.h"
#include "orm/clLiteralSQL.h"

#include <gtest/gtest.h>

namespace {

// Field "nome" with alias "m"; TamanhoMaximo 10 sets where text literals are cut.
TInfoCampo Nome() {
    TInfoCampo c;
    c.Nome = "nome";
    c.Alias = "m";
    c.TamanhoMaximo = 10;
    return c;
}

struct CasoWhere {
    TCVWhere tipo;
    TCampoValor valor;
    const char* pg;
    const char* my;
};

// The name is given in upper case, and the check below expects it stored as "nome".
TCampoValor Txt(const QString& v, TCVWhere w) { return NovoCampoValor("NOME", v, w); }

TEST(Descritores, DezesseisTiposDeComparacaoNosDoisDialetos) {
    // PostgreSQL wraps case-blind kinds in upper() and remove_acento, while MySQL uses a plain
    // like. The digits-only kinds strip non-digits with '[^0-9]*' and the 'g' flag on PostgreSQL
    // and '[^0-9]+' on MySQL. Quotes inside an in-list are doubled.
    const std::vector<CasoWhere> casos = {
        {twIgual, Txt("abc", twIgual), "m.nome = 'abc'", "m.nome = 'abc'"},
        {twDiferente, Txt("abc", twDiferente), "m.nome <> 'abc'", "m.nome <> 'abc'"},
        {twMenor, Txt("abc", twMenor), "m.nome < 'abc'", "m.nome < 'abc'"},
        {twMaior, Txt("abc", twMaior), "m.nome > 'abc'", "m.nome > 'abc'"},
        {twMenorIgual, Txt("abc", twMenorIgual), "m.nome <= 'abc'", "m.nome <= 'abc'"},
        {twMaiorIgual, Txt("abc", twMaiorIgual), "m.nome >= 'abc'", "m.nome >= 'abc'"},
        {twLikeSemAcento, Txt("abc", twLikeSemAcento), " upper(remove_acento(m.nome)) like upper(remove_acento('abc')) ",
         "m.nome like 'abc'"},
        {twLikeAll, Txt("abc", twLikeAll), "upper(m.nome) like upper(cast('%abc%' as text))", "m.nome like '%abc%'"},
        {twLikeAllSemAcento, Txt("abc", twLikeAllSemAcento),
         " upper(remove_acento(m.nome)) like upper(remove_acento('%abc%'))",
         "m.nome like '%abc%'"},
        {twLikeAllOnlyNumber, Txt("12", twLikeAllOnlyNumber),
         "regexp_replace(m.nome, '[^0-9]*', '','g') ilike '%12%'",
         "regexp_replace(m.nome, '[^0-9]+', '') like '%12%'"},
        {twLikeEndOnlyNumber, Txt("12", twLikeEndOnlyNumber), "regexp_replace(m.nome, '[^0-9]*', '','g') ilike '12%'",
         "regexp_replace(m.nome, '[^0-9]+', '') like '12%'"},
        {twLikeEnd, Txt("abc", twLikeEnd), "upper(m.nome) like upper(cast('abc%' as text))", "m.nome like 'abc%'"},
        {twIn, NovoCampoValor("nome", QStringList{"a", "O'B"}, twIn), "m.nome in ('a', 'O''B')",
         "m.nome in ('a', 'O''B')"},
        {twNotIn, NovoCampoValor("nome", QList<qint32>{1, -2}, twNotIn), "m.nome not in (1, -2)",
         "m.nome not in (1, -2)"},
        {twNull, NovoCampoValorNulo("nome"), "m.nome is null", "m.nome is null"},
        {twNotNull, NovoCampoValorNaoNulo("nome"), "m.nome is not null", "m.nome is not null"},
    };
    // Guards that all sixteen comparison kinds are listed.
    ASSERT_EQ(casos.size(), 16u);
    for (const auto& c : casos) {
        EXPECT_EQ(c.valor.Nome, "nome");
        EXPECT_EQ(c.valor.GetWhere(true, Nome(), true), c.pg) << "PostgreSQL, tipo " << int(c.tipo);
        EXPECT_EQ(c.valor.GetWhere(false, Nome(), true), c.my) << "MySQL, tipo " << int(c.tipo);
    }
    // With the last flag false the alias prefix is left out, and an empty in-list gives "in ()".
    EXPECT_EQ(Txt("abc", twIgual).GetWhere(true, Nome(), false), "nome = 'abc'");
    EXPECT_EQ(NovoCampoValor("nome", QStringList{}, twIn).GetWhere(true, Nome(), true), "m.nome in ()");
}

// Text values from outside: quotes doubled, backslashes literal on
// PostgreSQL and doubled on MySQL, NUL dropped, the cut made before escaping.
TEST(Descritores, TextosHostisNaoMudamOComando) {
    struct Caso {
        QString valor;
        const char* pg;
        const char* my;
    };
    // The injection text is first cut to 10 characters ("'; drop ta") and only then has its quote
    // doubled. "123456789\\xyz" is cut to nine digits plus the backslash, which MySQL then
    // doubles.
    const std::vector<Caso> casos = {
        {"O'Brien", "m.nome = 'O''Brien'", "m.nome = 'O''Brien'"},
        {"a\\'b", "m.nome = 'a\\''b'", "m.nome = 'a\\\\''b'"},
        {"123456789\\xyz", "m.nome = '123456789\\'", "m.nome = '123456789\\\\'"},
        {QString("ab") + QChar(0) + "cd", "m.nome = 'abcd'", "m.nome = 'abcd'"},
        {"'; drop table mesa; --", "m.nome = '''; drop ta'", "m.nome = '''; drop ta'"},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(Txt(c.valor, twIgual).GetWhere(true, Nome(), true), c.pg);
        EXPECT_EQ(Txt(c.valor, twIgual).GetWhere(false, Nome(), true), c.my);
    }
    // Inside a LIKE pattern the backslash is an ordinary character too.
    EXPECT_EQ(Txt("a\\b", twLikeAll).GetWhere(true, Nome(), true), "upper(m.nome) like upper(cast('%a\\\\b%' as text))");
    EXPECT_EQ(Txt("a\\b", twLikeAll).GetWhere(false, Nome(), true), "m.nome like '%a\\\\\\\\b%'");
    TInfoCampo semLimite = Nome();
    // A maximum of 0 means no cut, so all 14 characters stay.
    semLimite.TamanhoMaximo = 0;
    EXPECT_EQ(Txt("12345678901234", twIgual).GetWhere(true, semLimite, true), "m.nome = '12345678901234'");
}

TEST(Descritores, LiteraisPorTipo) {
    // Each field flag changes the literal. FK turns 0 into null, Precisao 2 pads 1.5 to 1.50,
    // DoubleZeroNull turns 0.0 into null, BooleanFalseNull turns false into null, and VazioNull
    // turns an empty text into null.
    TInfoCampo fk;
    fk.Nome = "codpedido";
    fk.Alias = "m";
    fk.FK = true;
    TInfoCampo dec = fk;
    dec.FK = false;
    dec.Precisao = 2;
    TInfoCampo zeroNulo = dec;
    zeroNulo.Precisao = 0;
    zeroNulo.DoubleZeroNull = true;
    TInfoCampo falsoNulo = dec;
    falsoNulo.BooleanFalseNull = true;
    TInfoCampo vazioNulo = dec;
    vazioNulo.VazioNull = true;
    // AsTime 0.5 is half a day, so '12:00:00'. meiaNoite is left unset and formats as null.
    TCampoValor hora("x", TCVTTime, twIgual);
    hora.AsTime = 0.5;
    TCampoValor meiaNoite("x", TCVTTime, twIgual);
    struct Caso {
        TCampoValor v;
        TInfoCampo c;
        bool pg;
        const char* esperado;
    };
    // Booleans are true/false on PostgreSQL and 1/0 on MySQL. Date 45356 formats as '2024-03-05',
    // and 45356.75 adds 18:00.
    const std::vector<Caso> casos = {
        {NovoCampoValor("x", 0, twIgual), fk, true, "null"},
        {NovoCampoValor("x", 7, twIgual), fk, true, "7"},
        {NovoCampoValor("x", 1.5, twIgual), dec, true, "1.50"},
        {NovoCampoValor("x", 1.5, twIgual), zeroNulo, true, "1.5"},
        {NovoCampoValor("x", 0.0, twIgual), zeroNulo, true, "null"},
        {NovoCampoValor("x", TDate(45356), twIgual), dec, true, "'2024-03-05'"},
        {NovoCampoValor("x", TDate(0), twIgual), dec, true, "null"},
        {NovoCampoValor("x", TDateTime(45356.75), twIgual), dec, false, "'2024-03-05 18:00:00'"},
        {hora, dec, true, "'12:00:00'"},
        {meiaNoite, dec, true, "null"},
        {NovoCampoValor("x", true, twIgual), dec, true, "true"},
        {NovoCampoValor("x", true, twIgual), dec, false, "1"},
        {NovoCampoValor("x", false, twIgual), dec, true, "false"},
        {NovoCampoValor("x", false, twIgual), dec, false, "0"},
        {NovoCampoValor("x", false, twIgual), falsoNulo, false, "null"},
        {NovoCampoValor("x", QString(), twIgual), vazioNulo, true, "null"},
    };
    for (const auto& c : casos) EXPECT_EQ(c.v.FormataValor(c.pg, c.c, true), c.esperado);
    // A null FK value is still written with "=", not "is null".
    EXPECT_EQ(NovoCampoValor("x", 0, twIgual).GetWhere(true, fk, true), "m.codpedido = null");
    EXPECT_EQ(NovoCampoValor("x", 3, twIgual).GetSetValues(false, fk, false), "codpedido = 3");
}

TEST(Descritores, CorteNaoDeixaMeioParDeSubstituicao) {
    // A cut at 3 would split the emoji's two units, so the whole pair is dropped.
    const QString emoji = QString::fromUtf8("ab\xF0\x9F\x98\x80");  // "ab" + one emoji (two UTF-16 units)
    EXPECT_EQ(literal_sql::Corta(emoji, 3), "ab");
    // A quote becomes a space; a backslash is kept for PostgreSQL and doubled for MySQL; length 0
    // means no cut.
    EXPECT_EQ(literal_sql::TextoMapeador("a'b\\c", 0, true), "a b\\c");
    EXPECT_EQ(literal_sql::TextoMapeador("a'b\\c", 0, false), "a b\\\\c");
    // cut first, then escape: the cut never splits a doubled backslash
    EXPECT_EQ(literal_sql::TextoMapeador("123456789\\", 10, false), "123456789\\\\");
}

// With the session's fold, both sides of a case-blind kind go through it;
// its two texts are parameters like the value, written once for both sides,
// and MariaDB keeps its collation's like.
TEST(Descritores, CaixaIgnoradaPelaDobraDaSessao) {
    TDobraCaixa dobra;
    dobra.de = QString::fromUtf8("ãé");
    dobra.para = QString::fromUtf8("ÃÉ");
    const QString f = "translate(upper(%1), cast(:cv1 as text), cast(:cv2 as text))";
    struct Caso {
        TCVWhere tipo;
        QString pg;
        QString valor;
    };
    const std::vector<Caso> casos = {
        {twLikeAll, f.arg("m.nome") + " like " + f.arg("cast(:cv3 as text)"), QString::fromUtf8("%são%")},
        {twLikeEnd, f.arg("m.nome") + " like " + f.arg("cast(:cv3 as text)"), QString::fromUtf8("são%")},
        {twLikeSemAcento, " " + f.arg("remove_acento(m.nome)") + " like " + f.arg("remove_acento(:cv3)") + " ",
         QString::fromUtf8("são")},
        {twLikeAllSemAcento, " " + f.arg("remove_acento(m.nome)") + " like " + f.arg("remove_acento(:cv3)"),
         QString::fromUtf8("%são%")},
    };
    for (const auto& c : casos) {
        // A fresh container per case, and the expected parameter names start at cv1 each time. cv1
        // and cv2 hold the fold's texts, and cv3 holds the value with the kind's % added.
        TValoresVinculados valores;
        EXPECT_EQ(Txt(QString::fromUtf8("são"), c.tipo).GetWhereVinculado(true, Nome(), true, valores, dobra), c.pg)
            << int(c.tipo);
        const TValoresVinculados esperados = {{"cv1", dobra.de}, {"cv2", dobra.para}, {"cv3", c.valor}};
        EXPECT_EQ(valores, esperados) << int(c.tipo);
        TValoresVinculados my;
        // MySQL ignores the fold and emits no upper().
        EXPECT_FALSE(Txt(QString::fromUtf8("são"), c.tipo).GetWhereVinculado(false, Nome(), true, my, dobra).contains("upper"));
    }
    // the shown text writes the fold's texts in
    EXPECT_EQ(Txt("a", twLikeEnd).GetWhere(true, Nome(), true, dobra),
              QString::fromUtf8("translate(upper(m.nome), cast('ãé' as text), cast('ÃÉ' as text)) like "
                                "translate(upper(cast('a%' as text)), cast('ãé' as text), cast('ÃÉ' as text))"));
}

}  // namespace
