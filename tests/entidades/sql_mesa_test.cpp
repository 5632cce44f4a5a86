// Statements of the mapping layer for the real entity classes, as exact texts.
#include "entidades/Mesa.h"
#include "entidades/PagamentoParcial.h"
#include "orm/clSQL.h"
#include "plataforma/excecao.h"

#include <gtest/gtest.h>

namespace {

// The expected PostgreSQL SELECT for TMesa, compared exactly, double and trailing blanks included.
// The joined columns come from the aliases p, v, pp and tp.
const char* kSelectMesa =
    "SELECT m.codmesa, m.nome, m.status, m.nomecliente, m.fecharmesa, m.codpedido, p.numpessoas, v.nome as garcom, "
    "pp.producaopendente, v.codvendedor, p.valortotalgeral, tp.totalpago, m.dataultimoitem, m.telefonecliente, "
    "m.nomecliente2, p.qtdrodizio  FROM mesa m  left join pedido p on p.codpedido = m.codpedido  left join vendedor v "
    "on v.codvendedor=p.codvendedor  left join producao_pendente_mesa pp on pp.codmesa = m.codmesa  left join "
    "mesa_total_pago tp on tp.codpedido = m.codpedido   ";

TMesa Mesa12() {
    TMesa m;
    m.Codmesa = 12;
    m.Nome = "MESA 12";
    m.Status = "LIVRE";
    return m;
}

TEST(SqlMesa, ExemplosDoMapeamento) {
    // true picks the PostgreSQL dialect. The MySQL one, false, is tested further down.
    TclSQL<TMesa> sql(true);
    QString s;
    sql.Select(s);
    EXPECT_EQ(s, kSelectMesa);

    QString p;
    // Pages hold 300 rows. PostgreSQL gets the offset as the expression "( 2 - 1) * 300" for the
    // server to compute, and the whole text gains a leading blank.
    sql.SelectPaginado(2, p);
    EXPECT_TRUE(p.endsWith(" ORDER BY m.codmesa    LIMIT 300 OFFSET( 2 - 1) * 300   ")) << p.toStdString();
    EXPECT_EQ(p, QString(" ") + kSelectMesa + " ORDER BY m.codmesa    LIMIT 300 OFFSET( 2 - 1) * 300   ");
    p.clear();
    sql.SelectPaginado(1, p);
    EXPECT_EQ(p, QString(" ") + kSelectMesa + " ORDER BY m.codmesa    LIMIT 300 OFFSET( 1 - 1) * 300   ");
    sql.Count(s);
    EXPECT_EQ(s, " SELECT count(*) as qtd from mesa m");
    sql.MaxUpdate(s);
    EXPECT_EQ(s, " SELECT max(updated_at) as max from mesa m");

    const TMesa m = Mesa12();
    const TMapeador& r = sql.Rtti();
    QString v, w, f;
    // The values follow FieldsInsert's order: strings are quoted, the boolean is written as
    // 'false', and codpedido 0 and the unset dataultimoitem become null.
    r.ValuesInsert(false, m, v);
    EXPECT_EQ(v, "(12, 'MESA 12', 'LIVRE', '', 'false', null, null, '', '')");
    r.WhereChave(m, true, w);
    EXPECT_EQ(w, "m.codmesa = 12 ");
    // Only the mesa table's own columns are written. Joined ones such as garcom and numpessoas are
    // absent.
    r.FieldsInsert(false, f);
    EXPECT_EQ(f, "codmesa, nome, status, nomecliente, fecharmesa, codpedido, dataultimoitem, telefonecliente, "
                 "nomecliente2 ");
    // For display, the boolean gives "Não" rather than the 'false' written into SQL.
    EXPECT_EQ(r.GetValueFromName(m, "fecharmesa"), "Não");
    EXPECT_EQ(r.GetValueFromName(m, "codpedido"), "null");
    TMesa longa = m;
    longa.Nome = "ABCDEFGHIJKLMNO";
    v.clear();
    // A 15-letter name is cut to its first 10 letters, the maximum size of Nome.
    r.ValuesInsert(false, longa, v);
    EXPECT_TRUE(v.startsWith("(12, 'ABCDEFGHIJ', ")) << v.toStdString();

    sql.SelectItem(m, s);
    EXPECT_EQ(s, QString(kSelectMesa) + " where m.codmesa = 12  ");
    // MontaTable reads the table alone, without aliases or joins.
    sql.MontaTable(m, s);
    EXPECT_EQ(s, "SELECT codmesa, nome, status, nomecliente, fecharmesa, codpedido, dataultimoitem, telefonecliente, "
                 "nomecliente2  from mesa WHERE codmesa = 12 ");
    sql.MontaVerificaExiste(m, s);
    EXPECT_EQ(s, "SELECT m.codmesa  from mesa m WHERE m.codmesa = 12 ");
    s.clear();
    // The key is left out of SET and used in WHERE, because Codmesa is not updatable in
    // PostgreSQL.
    sql.Update(m, s);
    EXPECT_EQ(s, "UPDATE mesa SET nome = 'MESA 12', status = 'LIVRE', nomecliente = '', fecharmesa = 'false', "
                 "codpedido = null, dataultimoitem = null, telefonecliente = '', nomecliente2 = ''  WHERE codmesa = 12 ");
    s.clear();
    sql.InsertItem(false, m, s);
    EXPECT_EQ(s, "INSERT INTO mesa (codmesa, nome, status, nomecliente, fecharmesa, codpedido, dataultimoitem, "
                 "telefonecliente, nomecliente2 )  VALUES (12, 'MESA 12', 'LIVRE', '', 'false', null, null, '', '')");
    // The field is found whatever its letter case, and the value is written unquoted. The company
    // 9 adds nothing under PostgreSQL.
    sql.Delete("NOME", 3, 9, s);
    EXPECT_EQ(s, "DELETE FROM mesa WHERE nome = 3");
    s.clear();
    sql.Update(TCamposValor{NovoCampoValor("naoexiste", 1, twIgual)}, TCamposValor{}, s);
    EXPECT_EQ(s, "UPDATE mesa SET   WHERE  ");
    // A name that is not a property makes Delete throw.
    EXPECT_THROW(sql.Delete("naoexiste", 1, 0, s), Exception);

    QString o;
    sql.Order(TCamposOrder{TCampoOrder("nome", tcoCrescente)}, o);
    EXPECT_EQ(o, "m.nome asc ");
}

TEST(SqlMesa, MesaNoMySQLRecusaSemMandarSQLMalFormado) {
    // TMesa has no MySQL table name, so each statement throws instead of producing SQL.
    TclSQL<TMesa> sql(false);
    QString s;
    EXPECT_THROW(sql.Select(s), Exception);
    EXPECT_THROW(sql.Count(s), Exception);
    EXPECT_THROW(sql.InsertItem(true, TMesa(), s), Exception);
}

TEST(SqlMesa, PagamentoNoMySQLComUpsertEPaginacao) {
    TclSQL<TPagamentoParcial> sql(false);
    TPagamentoParcial pg;
    pg.Codpagamentoparcial = 5;
    pg.Valorpago = 10;
    QString s;
    sql.InsertItem(false, pg, s);
    EXPECT_TRUE(s.startsWith("INSERT INTO pagamentos (id, forma_pagamento_app_id, valor, ")) << s.toStdString();
    // Valorpago 10 is written with four decimals, its precision.
    EXPECT_TRUE(s.contains(")  VALUES (5, null, 10.0000, ")) << s.toStdString();
    EXPECT_TRUE(s.contains("  ON DUPLICATE KEY UPDATE  id = VALUES(id), forma_pagamento_app_id = "
                           "VALUES(forma_pagamento_app_id), valor = VALUES(valor), "))
        << s.toStdString();
    EXPECT_TRUE(s.endsWith("pay_documentovinculado = VALUES(pay_documentovinculado) ")) << s.toStdString();
    QString s2;
    // With true, the auto-increment id is left out, so the field list starts at
    // forma_pagamento_app_id.
    sql.InsertItem(true, pg, s2);
    EXPECT_TRUE(s2.startsWith("INSERT INTO pagamentos (forma_pagamento_app_id, ")) << s2.toStdString();
    QString p;
    sql.SelectPaginado(2, p);
    // MySQL gets the offset already computed: (2 - 1) * 300 = 300, and page 1 gives 0.
    EXPECT_TRUE(p.endsWith(" ORDER BY id    LIMIT 300 OFFSET 300   ")) << p.toStdString();
    p.clear();
    sql.SelectPaginado(1, p);
    EXPECT_TRUE(p.endsWith("LIMIT 300 OFFSET 0   "));
    sql.Count(s);
    EXPECT_EQ(s, " SELECT count(*) as qtd from pagamentos p");
    sql.MaxUpdate(s);
    EXPECT_EQ(s, " SELECT max(updated_at) as max from pagamentos p");
    sql.Delete("codpagamentoparcial", 7, 3, s);
    // MySQL adds the company condition whenever the company is not 0.
    EXPECT_EQ(s, "DELETE FROM pagamentos WHERE id = 7 and empresa_id = 3");
    sql.Delete(TCamposValor{NovoCampoValor("nomepagador", "O'B\\", twIgual)}, 3, s);
    EXPECT_EQ(s, "DELETE FROM pagamentos WHERE nomepagador = 'O''B\\\\'  and empresa_id = 3");
    sql.Delete("codpagamentoparcial", 7, 0, s);
    EXPECT_EQ(s, "DELETE FROM pagamentos WHERE id = 7");
    // In PostgreSQL the table and the key keep their PostgreSQL names, no company condition is
    // added, and the insert has no upsert part.
    TclSQL<TPagamentoParcial> sqlPg(true);
    sqlPg.Delete("codpagamentoparcial", 7, 3, s);
    EXPECT_EQ(s, "DELETE FROM pagamentoparcial WHERE codpagamentoparcial = 7");
    s.clear();
    sqlPg.InsertItem(false, pg, s);
    EXPECT_FALSE(s.contains("DUPLICATE"));
}

}  // namespace
