#include "atualizacao/divisorscript.h"

#include <gtest/gtest.h>

TEST(DivideScriptSQL, SeparaSoOndeOServidorSepararia) {
    struct Caso {
        const char* script;
        QStringList esperado;
    };
    const Caso casos[] = {
        {"", {}},
        {" ;; \n ; ", {}},
        {"select 1; select 2", {"select 1", "select 2"}},
        {"insert into t values ('a;b''c;');", {"insert into t values ('a;b''c;')"}},
        {"select E'it\\'s; ok'; select 2", {"select E'it\\'s; ok'", "select 2"}},
        {"select e'\\\\'; select 3", {"select e'\\\\'", "select 3"}},
        // without the E prefix a backslash is an ordinary character
        {"select 'c:\\'; select 4", {"select 'c:\\'", "select 4"}},
        {"select 1 as \"a;\"\"b\"; select 5", {"select 1 as \"a;\"\"b\"", "select 5"}},
        {"select 1 -- fim; ainda comentario\n; select 6", {"select 1 -- fim; ainda comentario", "select 6"}},
        {"select /* a; /* aninhado; */ b; */ 1; select 7", {"select /* a; /* aninhado; */ b; */ 1", "select 7"}},
        {"-- so comentario;\n/* outro; */ ;select 8", {"select 8"}},
        {"create function f() returns int as $$ begin return 1; end; $$ language plpgsql; select 9",
         {"create function f() returns int as $$ begin return 1; end; $$ language plpgsql", "select 9"}},
        {"do $corpo$ begin perform 1; raise notice '$$;'; end $corpo$; select 10",
         {"do $corpo$ begin perform 1; raise notice '$$;'; end $corpo$", "select 10"}},
        // positional parameters and "$" inside identifiers are no quotes
        {"prepare p as select $1; select a$b from t", {"prepare p as select $1", "select a$b from t"}},
        {"select 'sem fim; select 11", {"select 'sem fim; select 11"}},
        {"alter table x add y int;\r\nalter table x add z int;", {"alter table x add y int", "alter table x add z int"}},
        // quote characters inside comments, comment marks inside quotes and identifiers
        {"select 1 -- it's; here\n; select 12", {"select 1 -- it's; here", "select 12"}},
        {"select /* o \"x; e 'y; */ 1; select 13", {"select /* o \"x; e 'y; */ 1", "select 13"}},
        {"select '--;', '/*;' ; select 14", {"select '--;', '/*;'", "select 14"}},
        {"select 1 as \"-- x; /*\"; select 15", {"select 1 as \"-- x; /*\"", "select 15"}},
        {"select E'a''b;\\\\'; select 16", {"select E'a''b;\\\\'", "select 16"}},
        // a word ending in E before a quote is no escape prefix
        {"select case when true then 'a' else'b\\'; end; select 17",
         {"select case when true then 'a' else'b\\'", "end", "select 17"}},
        // tags with digits, a different tag inside, quotes and comments inside the body
        {"do $a1$ begin perform $$;$$; -- ' ;\n end $a1$; select 18",
         {"do $a1$ begin perform $$;$$; -- ' ;\n end $a1$", "select 18"}},
    };
    for (const auto& c : casos) {
        EXPECT_EQ(DivideScriptSQL(QString::fromUtf8(c.script)), c.esperado) << c.script;
    }
}
