// Entity mapper: literals of every value kind in both dialects and in display
// mode, the list pieces, and the refusal of a dialect without names.
#include "orm/clEntidade.h"
#include "orm/clMapeador.h"
#include "orm/clSQL.h"
#include "plataforma/excecao.h"

#include <gtest/gtest.h>

namespace {

// Holds one property per value kind, each with the attribute the literal cases exercise. Fk is a
// foreign key in both dialects, so 0 becomes null. Nome is cut to 5 characters. Vazio, Zero and
// Falso turn empty, zero and false into null. Junta comes from the joined table under alias o, and
// Ignorada is left out of both dialects. Table and Real column names differ per dialect, so a list
// shows which dialect built it.
class TTipos : public TclEntidade {
public:
    qint32 Id = 0;
    qint64 Grande = 0;
    qint32 Fk = 0;
    QString Nome;
    QString Vazio;
    double Valor = 0;
    double Real = 0;
    double Zero = 0;
    bool Ativo = false;
    bool Falso = false;
    TDate Data;
    TTime Hora;
    TDateTime Momento;
    Nullable<TDateTime> NMomento;
    Nullable<qint32> NInt;
    Nullable<QString> NTexto;
    Nullable<bool> NBool;
    QString Junta;
    QString Ignorada;

    static const TInfoClasse& Info() {
        using C = TTipos;
        // Built once in a function-local static and returned by reference; ClasseInfo hands out
        // this same object, so every mapper and instance share one description. Id has no table
        // alias, which is why the PostgreSQL select list starts with a bare id.
        static const TInfoClasse info = TDescreve<C>("TTipos")
            .Atributos(Tabela("tipos", "tipos_my", "t"), RelacionamentoPg(" LEFT JOIN outra o ON o.id = t.id "))
            .Prop("Id", &C::Id, Campo("id", "id"), PKPg(), PKMy(), AutoIncMy())
            .Prop("Grande", &C::Grande, Campo("grande", "grande", "t"))
            .Prop("Fk", &C::Fk, Campo("fk", "fk", "t"), FKPg(), FKMy())
            .Prop("Nome", &C::Nome, Campo("nome", "nome", "t"), FormatField(5, 0))
            .Prop("Vazio", &C::Vazio, Campo("vazio", "vazio", "t"), VazioNull())
            .Prop("Valor", &C::Valor, Campo("valor", "valor", "t"), FormatField(10, 2))
            .Prop("Real", &C::Real, Campo("real", "real_my", "t"))
            .Prop("Zero", &C::Zero, Campo("zero", "zero", "t"), DoubleZeroNull())
            .Prop("Ativo", &C::Ativo, Campo("ativo", "ativo", "t"))
            .Prop("Falso", &C::Falso, Campo("falso", "falso", "t"), BooleanFalseNull())
            .Prop("Data", &C::Data, Campo("data", "data", "t"))
            .Prop("Hora", &C::Hora, Campo("hora", "hora", "t"))
            .Prop("Momento", &C::Momento, Campo("momento", "momento", "t"))
            .Prop("NMomento", &C::NMomento, Campo("nmomento", "nmomento", "t"))
            .Prop("NInt", &C::NInt, Campo("nint", "nint", "t"))
            .Prop("NTexto", &C::NTexto, Campo("ntexto", "ntexto", "t"))
            .Prop("NBool", &C::NBool, Campo("nbool", "nbool", "t"))
            .Prop("Junta", &C::Junta, Campo("descricao", "descricao", "o"), AliasCampo("Junta"), CampoJoinPg(), CampoJoinMy())
            .Prop("Ignorada", &C::Ignorada, Campo("ignorada", ""), IgnorePg(), IgnoreMy());
        return info;
    }
    const TInfoClasse& ClasseInfo() const override { return Info(); }
};

// A class mapped for PostgreSQL only (as the point-of-sale tables are).
class TSoPg : public TclEntidade {
public:
    qint32 Cod = 0;
    QString Nome;
    static const TInfoClasse& Info() {
        // Its MySQL table and column names are empty strings, which the refusal test expects to
        // raise an Exception naming the entity or the first property, Cod.
        static const TInfoClasse info = TDescreve<TSoPg>("TSoPg")
            .Atributos(Tabela("sopg", "", "s"))
            .Prop("Cod", &TSoPg::Cod, Campo("cod", "", "s"), PKPg())
            .Prop("Nome", &TSoPg::Nome, Campo("nome", "", "s"));
        return info;
    }
    const TInfoClasse& ClasseInfo() const override { return Info(); }
};

// Two columns, no key: the upsert example.
class TDuas : public TclEntidade {
public:
    qint32 A = 0;
    QString B;
    static const TInfoClasse& Info() {
        // No property carries a key attribute, so the upsert list names both columns and a select
        // by item gets no where part.
        static const TInfoClasse info = TDescreve<TDuas>("TDuas")
            .Atributos(Tabela("duas", "duas", "d"))
            .Prop("A", &TDuas::A, Campo("a", "a"))
            .Prop("B", &TDuas::B, Campo("b", "b"));
        return info;
    }
    const TInfoClasse& ClasseInfo() const override { return Info(); }
};

// The prop argument is the lower-case column name used in casos; the Busca result is dereferenced
// directly, so each name in the table must be a column of TTipos.
QString Lit(const TMapeador& m, const TTipos& e, const char* prop, bool legivel) {
    return m.FormataValor(*m.Meta().Busca(prop), e, legivel);
}

TEST(Mapeador, LiteralPorTipoDialetoEModo) {
    // One row per literal: prepara sets up a fresh default TTipos, pg and my hold the SQL literal
    // for each dialect, and legivel holds the display text with decimal comma, Sim/Não and
    // dd/mm/yyyy dates.
    struct Caso {
        const char* prop;
        std::function<void(TTipos&)> prepara;
        const char* pg;
        const char* my;
        const char* legivel;
    };
    // Nome with FormatField(5, 0) turns O'Bri\en into O Bri: the quote becomes a space and the
    // text is cut to five characters. A backslash kept by the cut is doubled only for MySQL, and
    // the NUL character is dropped. Valor keeps two decimals (2.50), while Real prints what it
    // holds, with 0.00004 becoming 0. TTime(0.75) is 0.75 of 24 hours, 18:00:00, and the 0.4 s
    // added to Momento is dropped.
    const std::vector<Caso> casos = {
        {"id", [](TTipos& e) { e.Id = -12; }, "-12", "-12", "-12"},
        {"grande", [](TTipos& e) { e.Grande = 5000000000LL; }, "5000000000", "5000000000", "5000000000"},
        {"fk", [](TTipos& e) { e.Fk = 0; }, "null", "null", "null"},
        {"fk", [](TTipos& e) { e.Fk = 3; }, "3", "3", "3"},
        {"nome", [](TTipos& e) { e.Nome = "O'Bri\\en"; }, "'O Bri'", "'O Bri'", "O Bri"},
        {"nome", [](TTipos& e) { e.Nome = "abcd\\ef"; }, "'abcd\\'", "'abcd\\\\'", "abcd\\"},
        {"nome", [](TTipos& e) { e.Nome = QString("a") + QChar(0) + "b"; }, "'ab'", "'ab'", "ab"},
        {"vazio", [](TTipos&) {}, "null", "null", ""},
        {"valor", [](TTipos& e) { e.Valor = 2.5; }, "2.50", "2.50", "2,50"},
        {"real", [](TTipos& e) { e.Real = 2.5; }, "2.5", "2.5", "2,5"},
        {"real", [](TTipos& e) { e.Real = 0.00004; }, "0", "0", "0"},
        {"real", [](TTipos& e) { e.Real = 123456789.1234; }, "123456789.1234", "123456789.1234", "123456789,1234"},
        {"zero", [](TTipos&) {}, "null", "null", "null"},
        {"ativo", [](TTipos& e) { e.Ativo = true; }, "'true'", "1", "Sim"},
        {"ativo", [](TTipos&) {}, "'false'", "0", "Não"},
        {"falso", [](TTipos&) {}, "null", "null", "Não"},
        {"data", [](TTipos&) {}, "'1899-12-30'", "'1899-12-30'", "30/12/1899"},
        {"data", [](TTipos& e) { e.Data = TDate(45356); }, "'2024-03-05'", "'2024-03-05'", "05/03/2024"},
        {"hora", [](TTipos& e) { e.Hora = TTime(0.75); }, "'18:00:00'", "'18:00:00'", "18:00:00"},
        {"momento", [](TTipos&) {}, "null", "null", "null"},
        {"momento", [](TTipos& e) { e.Momento = TDateTime(45356.5 + 0.4 / 86400); }, "'2024-03-05 12:00:00'",
         "'2024-03-05 12:00:00'", "05/03/2024 12:00:00"},
        {"nmomento", [](TTipos&) {}, "null", "null", "null"},
        {"nmomento", [](TTipos& e) { e.NMomento = TDateTime(45356.25); }, "'2024-03-05 06:00:00'",
         "'2024-03-05 06:00:00'", "05/03/2024 06:00:00"},
        {"nint", [](TTipos& e) { e.NInt = 0; }, "null", "null", "null"},
        {"nint", [](TTipos& e) { e.NInt = 9; }, "9", "9", "9"},
        {"ntexto", [](TTipos& e) { e.NTexto = QString(); }, "null", "null", "null"},
        {"nbool", [](TTipos& e) { e.NBool = false; }, "'false'", "0", "Não"},
    };
    // The second argument selects the dialect: true gives the PostgreSQL literals ('true', single
    // backslash), false the MySQL ones (1, doubled backslash). A default Data prints the zero day,
    // while a default Momento, a zero NInt and an empty NTexto give null.
    const TMapeador pg(TTipos::Info(), true), my(TTipos::Info(), false);
    for (const auto& c : casos) {
        TTipos e;
        c.prepara(e);
        EXPECT_EQ(Lit(pg, e, c.prop, false), c.pg) << c.prop;
        EXPECT_EQ(Lit(my, e, c.prop, false), c.my) << c.prop;
        // Display mode is checked through the PostgreSQL mapper only.
        EXPECT_EQ(Lit(pg, e, c.prop, true), c.legivel) << c.prop;
    }
}

TEST(Mapeador, PecasDasListas) {
    const TMapeador pg(TTipos::Info(), true), my(TTipos::Info(), false);
    QString s;
    pg.FieldsSelect(s);
    // Id is declared without a table alias, so it comes out bare while the other columns carry t.
    EXPECT_TRUE(s.startsWith("id, t.grande, t.fk, t.nome")) << s.toStdString();
    // The join column uses its own table alias o and is renamed with the lower-cased AliasCampo;
    // the list ends with a space.
    EXPECT_TRUE(s.endsWith("t.nbool, o.descricao as junta ")) << s.toStdString();
    s.clear();
    // Requested names match without regard to case (REAL finds the Real column, written as real_my
    // in MySQL); an unknown name and an ignored one are skipped without error.
    my.FieldsSelect(QStringList{"REAL", "junta", "naoexiste", "ignorada"}, s);
    EXPECT_EQ(s, "t.real_my, o.descricao as junta ");
    s.clear();
    pg.JoinTables(s);
    EXPECT_EQ(s, " left join outra o on o.id = t.id ");
    s.clear();
    // With true the MySQL auto-increment Id is left out, so the list starts at grande.
    my.FieldsInsert(true, s);
    EXPECT_TRUE(s.startsWith("grande, fk, nome")) << s.toStdString();
    QString u;
    // PostgreSQL yields no upsert list; in MySQL every non-key column gets col = VALUES(col), with
    // the join and ignored columns left out.
    pg.FieldsUpsert(false, u);
    EXPECT_EQ(u, "");
    my.FieldsUpsert(true, u);
    EXPECT_TRUE(u.startsWith("grande = VALUES(grande), fk = VALUES(fk)")) << u.toStdString();
    EXPECT_TRUE(u.endsWith("nbool = VALUES(nbool) ")) << u.toStdString();
    QString w;
    // An empty condition list still yields the parentheses.
    pg.AddWhere(TCamposValor{}, tAddAnd, w);
    EXPECT_EQ(w, "()");
    w.clear();
    // Conditions are joined by or, the text value is quoted, twMaior gives >, and the ignored
    // property adds nothing.
    pg.AddWhere(TCamposValor{NovoCampoValor("nome", "x", twIgual), NovoCampoValor("fk", 2, twMaior),
                             NovoCampoValor("ignorada", "z", twIgual)},
                tAddOr, w);
    EXPECT_EQ(w, "(t.nome = 'x' or t.fk > 2)");
    QString o;
    // The order built by NovoCampoOrder with false comes out as the bare column name, and the
    // TCampoOrder one is qualified as t.fk.
    pg.FieldsOrder(TCamposOrder{NovoCampoOrder("nome", tcoDecrescente, false), TCampoOrder("fk", tcoCrescente)}, o);
    EXPECT_EQ(o, "nome desc, t.fk asc ");
    QString a, g;
    // TCATNenhum selects the column under its own name and is the only one grouped; TCATSum wraps
    // the column in sum() but keeps its name as alias.
    pg.FieldsSelect(TCamposAgrupado{TCampoAgrupado("nome", TCATNenhum), TCampoAgrupado("valor", TCATSum)}, a);
    pg.GroupFields(TCamposAgrupado{TCampoAgrupado("nome", TCATNenhum), TCampoAgrupado("valor", TCATSum)}, g);
    EXPECT_EQ(a, "t.nome as nome, sum(t.valor) as valor ");
    EXPECT_EQ(g, "t.nome ");
    TTipos e;
    e.Id = 4;
    // Lookup by name ignores case and answers with the value's text; an unknown name gives an
    // empty string, whereas GetNomeCampo throws.
    EXPECT_EQ(pg.GetValueFromName(e, "ID"), "4");
    EXPECT_EQ(pg.GetValueFromName(e, "nada"), "");
    my.SetAutoIncMY(77, e);
    EXPECT_EQ(my.GetAutoIncMy(e), 77);
    EXPECT_FALSE(pg.TemEmpresaID());
    EXPECT_THROW(pg.GetNomeCampo("nada"), Exception);
}

// The MySQL table name check fires before any list is built, and FieldsSelect fails at the first
// property, Cod; the full builder refuses Select and Count alike, while PostgreSQL builds the
// statement.
TEST(Mapeador, DialetoSemNomeDeTabelaOuColunaRecusaOComando) {
    const TMapeador my(TSoPg::Info(), false);
    QString s;
    try {
        my.TableName(s, true);
        FAIL() << "sem erro";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "A entidade TSoPg não tem nome de tabela no MySQL.");
    }
    try {
        my.FieldsSelect(s);
        FAIL() << "sem erro";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "A propriedade Cod da entidade TSoPg não tem nome de coluna no MySQL.");
    }
    TConstrutorSQL sql(TSoPg::Info(), false);
    EXPECT_THROW(sql.Select(s), Exception);
    EXPECT_THROW(sql.Count(s), Exception);
    TConstrutorSQL pg(TSoPg::Info(), true);
    pg.Select(s);
    EXPECT_EQ(s, "SELECT s.cod, s.nome  FROM sopg s");  // no join: nothing after the alias
}

TEST(Mapeador, UpsertDeDuasColunas) {
    QString u;
    TMapeador(TDuas::Info(), false).FieldsUpsert(false, u);
    EXPECT_EQ(u, "a = VALUES(a), b = VALUES(b) ");
    // Seeding u with x shows that the PostgreSQL call leaves the string empty rather than
    // appending to it.
    u = "x";
    TMapeador(TDuas::Info(), true).FieldsUpsert(false, u);
    EXPECT_EQ(u, "");

    TDuas d;
    d.A = 1;
    d.B = "x";
    QString s;
    // The MySQL insert appends ON DUPLICATE KEY UPDATE and the upsert list; the PostgreSQL one
    // stops after VALUES.
    TConstrutorSQL(TDuas::Info(), false).InsertItem(false, d, s);
    EXPECT_EQ(s, "INSERT INTO duas (a, b )  VALUES (1, 'x')  ON DUPLICATE KEY UPDATE  a = VALUES(a), b = VALUES(b) ");
    s.clear();
    TConstrutorSQL(TDuas::Info(), true).InsertItem(false, d, s);
    EXPECT_EQ(s, "INSERT INTO duas (a, b )  VALUES (1, 'x')");
    s.clear();
    TConstrutorSQL(TDuas::Info(), true).SelectItem(d, s);
    EXPECT_EQ(s, "SELECT a, b  FROM duas d") << "no key: no where part";
}

}  // namespace
