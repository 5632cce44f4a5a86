// Editing of the SELECT text and parameter parsing: top level only.
#include "plataforma/textosql.h"

#include <gtest/gtest.h>

using namespace TextoSQL;

TEST(ConsultaTextoSQL, ParametrosIgnoramCastsAspasEComentarios) {
    const QString sql =
        "select a::int, ':falso' as t, \"col:x\", $$ :dentro $$ from t -- :comentario\n"
        "where a = :um and b = :Dois /* :bloco */ and c = :um and d = E'\\':nao'";
    EXPECT_EQ(NomesParametros(sql), (QStringList{"um", "Dois"}));
    QStringList ordem;
    const QString pos = ParaPosicional(sql, &ordem);
    EXPECT_EQ(ordem, (QStringList{"um", "Dois", "um"}));
    EXPECT_TRUE(pos.contains("a::int"));
    EXPECT_TRUE(pos.contains("':falso'"));
    EXPECT_TRUE(pos.contains("E'\\':nao'"));
    EXPECT_FALSE(pos.contains(":comentario"));
    EXPECT_EQ(pos.count('?'), 3);
}

TEST(ConsultaTextoSQL, EdicaoDoWhereEOrderBy) {
    struct Caso {
        const char* sql;
        const char* semWhere;
        const char* comCondicao;  // AddWhere("x = 1")
        const char* comOrdem;     // SetOrderBy("m.nome asc ")
    };
    const Caso casos[] = {
        {"select * from t",
         "select * from t",
         "select * from t where x = 1",
         "select * from t order by m.nome asc "},
        {"select * from t where a = 1 order by b",
         "select * from t order by b",
         "select * from t where a = 1 and x = 1 order by b",
         "select * from t where a = 1 order by m.nome asc "},
        // subquery with its own WHERE and ORDER BY, text with keywords
        {"select (select max(v) from u where u.id = t.id order by 1) as m, 'where x order by' as s "
         "from t inner join c on c.id = t.id where t.a = 'group by' group by 1 limit 5",
         "select (select max(v) from u where u.id = t.id order by 1) as m, 'where x order by' as s "
         "from t inner join c on c.id = t.id group by 1 limit 5",
         "select (select max(v) from u where u.id = t.id order by 1) as m, 'where x order by' as s "
         "from t inner join c on c.id = t.id where t.a = 'group by' and x = 1 group by 1 limit 5",
         "select (select max(v) from u where u.id = t.id order by 1) as m, 'where x order by' as s "
         "from t inner join c on c.id = t.id where t.a = 'group by' group by 1 order by m.nome asc  limit 5"},
        // an OR at the top of the existing condition keeps its meaning
        {"select * from t where a = 1 or b = 2",
         "select * from t",
         "select * from t where (a = 1 or b = 2) and x = 1",
         "select * from t where a = 1 or b = 2 order by m.nome asc "},
        // comment at the end does not swallow the new clause
        {"select * from t -- fim",
         "select * from t -- fim",
         "select * from t where x = 1 -- fim",
         "select * from t order by m.nome asc  -- fim"},
        // CTE bodies are not the top level
        {"with w as (select * from u where k = 2) select * from w where z = 3",
         "with w as (select * from u where k = 2) select * from w",
         "with w as (select * from u where k = 2) select * from w where z = 3 and x = 1",
         "with w as (select * from u where k = 2) select * from w where z = 3 order by m.nome asc "},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(RemoveWhere(c.sql), QString(c.semWhere));
        EXPECT_EQ(AdicionaWhere(c.sql, "x = 1"), QString(c.comCondicao));
        EXPECT_EQ(DefineOrderBy(c.sql, "m.nome asc "), QString(c.comOrdem));
    }
    EXPECT_EQ(DefineOrderBy("select * from t order by a desc limit 3", ""), "select * from t limit 3");
    EXPECT_EQ(AdicionaWhere("select * from t where a = 1", "b = 1 or c = 2"),
              "select * from t where a = 1 and (b = 1 or c = 2)");
}

TEST(ConsultaTextoSQL, PrimeiraTabelaDoFrom) {
    EXPECT_EQ(PrimeiraTabela("select e.x from emitente e inner join cidade c on 1=1").tabela, "emitente");
    EXPECT_EQ(PrimeiraTabela("select e.x from emitente e inner join cidade c on 1=1").alias, "e");
    EXPECT_EQ(PrimeiraTabela("select * from configuracao c1, configuracao2 c2").tabela, "configuracao");
    EXPECT_EQ(PrimeiraTabela("select * from public.mesa where 1=1").tabela, "public.mesa");
    EXPECT_EQ(PrimeiraTabela("select * from mesa where 1=1").alias, "");
    EXPECT_EQ(PrimeiraTabela("select * from (select 1) x").tabela, "");
    EXPECT_EQ(PrimeiraTabela("select 1").tabela, "");
}

// The first table is read from the start of the text only; what comes before
// and around it decides as it does for the whole statement.
TEST(ConsultaTextoSQL, PrimeiraTabelaNosCasosDeBorda) {
    struct {
        const char* sql;
        const char* tabela;
        const char* alias;
    } casos[] = {
        {"select E'from x' as a from mesa m", "mesa", "m"},          // E'...' is one quoted part
        {"select e 'from' from mesa", "mesa", ""},                    // e, then a quoted alias
        {"select a where b from mesa m", "", ""},                     // WHERE before FROM
        {"select 1 union select x from mesa m", "", ""},              // FROM only in a later part
        {"select 1; select x from mesa m", "", ""},
        {"begin; select x from mesa m", "mesa", "m"},                 // the first SELECT anywhere
        {"select x from mesa; m", "mesa", ""},                        // alias past the statement end
        {"select x from mesa as ; m", "mesa", ""},
        {"select x from public . \"Mesa\" as \"M\"", "public.Mesa", "M"},
        {"select (select 1 from t) from mesa -- m\n join", "mesa", ""},
        {"select x /* from t */ from mesa mm", "mesa", "mm"},
        {"select x from", "", ""},
    };
    for (const auto& c : casos) {
        const TabelaFrom t = PrimeiraTabela(QString::fromUtf8(c.sql));
        EXPECT_EQ(t.tabela, QString::fromUtf8(c.tabela)) << c.sql;
        EXPECT_EQ(t.alias, QString::fromUtf8(c.alias)) << c.sql;
    }
}

// Texts that start alike, read one after the other: each gets its own first
// table, also where the earlier reading stopped just at the difference.
TEST(ConsultaTextoSQL, PrimeiraTabelaDeTextosParecidos) {
    struct {
        const char* sql;
        const char* tabela;
        const char* alias;
    } casos[] = {
        {"select * from mesa m where a = 1", "mesa", "m"},
        {"select * from mesa m where a = 2", "mesa", "m"},
        {"select * from mesa m2 where a = 1", "mesa", "m2"},
        {"select * from mesa", "mesa", ""},
        {"select * from mesa x", "mesa", "x"},
        {"select * from mesa.x", "mesa.x", ""},
        {"select * from mesa -- m\n", "mesa", ""},
        {"select * from mesa -- m\n k", "mesa", "k"},
        {"select * from mesa 'x", "mesa", ""},
        {"select * from mesa 'x' y", "mesa", ""},
        {"select * from mesa e'x' y", "mesa", ""},
        {"select * from mesa e y", "mesa", "e"},
    };
    for (const auto& c : casos) {
        const TabelaFrom t = PrimeiraTabela(QString::fromUtf8(c.sql));
        EXPECT_EQ(t.tabela, QString::fromUtf8(c.tabela)) << c.sql;
        EXPECT_EQ(t.alias, QString::fromUtf8(c.alias)) << c.sql;
    }
}

// The expressions of the items of the SELECT's column list, aliases (with or
// without AS) left out, and words that end an expression kept.
TEST(ConsultaTextoSQL, ExpressoesDosItensDoSelect) {
    struct {
        const char* sql;
        QStringList expressoes;
    } casos[] = {
        {"select m.codmunicipio, m.nome, e.nome as estado from municipio m join estado e on 1=1",
         {"m.codmunicipio", "m.nome", "e.nome"}},
        {"select m.nome cidade, count(*) total, 'x' \"Rótulo\", 2 dois from municipio m",
         {"m.nome", "count(*)", "'x'", "2"}},
        {"select distinct on (e.nome, m.nome) e.nome, coalesce(m.nome, e.nome) from municipio m",
         {"e.nome", "coalesce(m.nome, e.nome)"}},
        {"select distinct nome from estado union select nome as x from municipio", {"nome"}},
        {"select m.nome is null, case when a then 1 end, m.nome::text from municipio m",
         {"m.nome is null", "case when a then 1 end", "m.nome::text"}},
        {"select (select max(nome) from estado) as maior, nome", {"(select max(nome) from estado)", "nome"}},
        {"update estado set nome = 'x'", {}},
    };
    for (const auto& c : casos) EXPECT_EQ(ExpressoesSelect(QString::fromUtf8(c.sql)), c.expressoes) << c.sql;
}
