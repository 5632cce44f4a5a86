// The data-access generic on a real PostgreSQL database: the turnstile
// lookup, hostile texts written, updated and searched, typed reads, counts
// and the paged synchronisation download.
#include "apoio/bancoteste.h"
#include "comparacoesdao.h"
#include "entidades/Mesa.h"
#include "orm/clDAO.h"
#include "plataforma/codificacaobanco.h"
#include "plataforma/conexao.h"
#include "plataforma/excecao.h"

#include <gtest/gtest.h>

namespace {

// Rows with a change time, for the synchronisation download.
class TSincro : public TclEntidade {
public:
    // Key mapped for PostgreSQL only. SetUpTestSuite fills the serial column, so row g (1 to 301)
    // gets Cod g, nome 'ng' and an updated_at of 2024-01-01 plus g minutes.
    qint32 Cod = 0;
    QString Nome;
    // The change time that FindUpdate filters and pages on. Row 301 falls at 05:01, the MaxDate
    // that DownloadPaginadoDe301Linhas expects.
    TDateTime UpdatedAt;
    static const TInfoClasse& Info() {
        // The descriptor is built once, on the first call, as a function-local static. Every
        // instance then shares it through ClasseInfo.
        static const TInfoClasse info = TDescreve<TSincro>("TSincro")
            .Atributos(Tabela("sincro", "sincro", "s"))
            .Prop("Cod", &TSincro::Cod, Campo("cod", "cod", "s"), PKPg())
            .Prop("Nome", &TSincro::Nome, Campo("nome", "nome", "s"))
            .Prop("UpdatedAt", &TSincro::UpdatedAt, Campo("updated_at", "updated_at", "s"));
        return info;
    }
    // Lets the generic DAO reach the static mapping from an instance.
    const TInfoClasse& ClasseInfo() const override { return Info(); }
};

// A value of every kind the mapper reads, Nullable ones included.
class TTiposPg : public TclEntidade {
public:
    qint32 Cod = 0;
    QString Nome;
    qint64 Grande = 0;
    bool Ativo = false;
    double Valor = 0;
    TDate Dia;
    // Stored in a time column; TTime(0.75) is three quarters of a day, so it reads back as 18:00.
    TTime Hora;
    TDateTime Quando;
    // Nullable fields left without a value are written as NULL and read back with GetHasValue
    // false. Nullable fields holding a value come back with it.
    Nullable<qint32> NQtd;
    Nullable<qint64> NGrande;
    Nullable<double> NValor;
    Nullable<TDateTime> NData;
    Nullable<bool> NAtivo;
    Nullable<QString> NTexto;
    static const TInfoClasse& Info() {
        using C = TTiposPg;
        // FormatField(10, 0) caps Nome at the 10 characters of varchar(10). Valor pairs with
        // numeric(10,2), so the server prints 2.5 as 2.50.
        static const TInfoClasse info = TDescreve<C>("TTiposPg")
            .Atributos(Tabela("tipos", "", "t"))
            .Prop("Cod", &C::Cod, Campo("cod", "", "t"), PKPg())
            .Prop("Nome", &C::Nome, Campo("nome", "", "t"), FormatField(10, 0))
            .Prop("Grande", &C::Grande, Campo("grande", "", "t"))
            .Prop("Ativo", &C::Ativo, Campo("ativo", "", "t"))
            .Prop("Valor", &C::Valor, Campo("valor", "", "t"), FormatField(10, 2))
            .Prop("Dia", &C::Dia, Campo("dia", "", "t"))
            .Prop("Hora", &C::Hora, Campo("hora", "", "t"))
            .Prop("Quando", &C::Quando, Campo("quando", "", "t"))
            .Prop("NQtd", &C::NQtd, Campo("nqtd", "", "t"))
            .Prop("NGrande", &C::NGrande, Campo("ngrande", "", "t"))
            .Prop("NValor", &C::NValor, Campo("nvalor", "", "t"))
            .Prop("NData", &C::NData, Campo("ndata", "", "t"))
            .Prop("NAtivo", &C::NAtivo, Campo("nativo", "", "t"))
            .Prop("NTexto", &C::NTexto, Campo("ntexto", "", "t"));
        return info;
    }
    const TInfoClasse& ClasseInfo() const override { return Info(); }
};

// One database and one connection serve every test of the suite, and no SetUp clears tables
// between tests. Tests that count rows therefore remove what they add, or count only their own
// rows.
class DaoPg : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        banco = new BancoTestePg("ormb_dao");
        banco->executa(
            "INSERT INTO vendedor (codvendedor, nome) VALUES (1, 'JOAO');"
            "INSERT INTO pedido (codpedido, codvendedor, numpessoas, valortotalgeral, qtdrodizio) "
            "  VALUES (1, 1, 3, 50.5, 2);"
            "INSERT INTO mesa (codmesa, nome, status, codpedido, fecharmesa, dataultimoitem) VALUES "
            "  (1, '1234', 'LIVRE', 1, true, '2024-03-05 18:30:15'), (2, '555', 'OCUPADA', NULL, false, NULL),"
            "  (3, 'ABCDEFGHIJ', 'LIVRE', NULL, false, NULL), (4, 'a\\', 'LIVRE', NULL, false, NULL),"
            "  (5, 'livre', 'livre', NULL, false, NULL);"
            "SELECT setval('mesa_codmesa_seq', 100);"
            "INSERT INTO mesa_total_pago VALUES (1, 20.25);"
            "INSERT INTO producao_pendente_mesa VALUES (1, true);"
            "CREATE TABLE sincro (cod serial PRIMARY KEY, nome varchar(20), updated_at timestamp);"
            "INSERT INTO sincro (nome, updated_at) SELECT 'n' || g, timestamp '2024-01-01' + g * interval '1 minute' "
            "  FROM generate_series(1, 301) g;"
            "CREATE TABLE tipos (cod serial PRIMARY KEY, nome varchar(10), grande bigint, ativo boolean, valor numeric(10,2),"
            "  dia date, hora time, quando timestamp, nqtd integer, ngrande bigint, nvalor double precision,"
            "  ndata timestamp, nativo boolean, ntexto varchar(40));"
            // the company databases get the real function from the schema history
            "CREATE FUNCTION remove_acento(text) RETURNS text LANGUAGE sql IMMUTABLE AS "
            "  $$ SELECT translate($1, 'áàãâéêíóôõúçÁÀÃÂÉÊÍÓÔÕÚÇ', 'aaaaeeioooucAAAAEEIOOOUC') $$;");
        // Connected only after the seed, so the shared DAO connection sees all rows.
        conexao = new TConexao();
        Conecta(*conexao, *banco);
    }
    static void TearDownTestSuite() {
        // The connection is released before the database it points at.
        delete conexao;
        delete banco;
    }
    static BancoTestePg* banco;
    static TConexao* conexao;
};
BancoTestePg* DaoPg::banco = nullptr;
TConexao* DaoPg::conexao = nullptr;

TEST_F(DaoPg, LeituraTipadaComJuncoes) {
    auto dao = TclDAO<TMesa>::New(conexao, true);
    // Find(0) fetches every matching row; a positive argument caps the count, as Find(2) returning
    // 2 shows.
    std::unique_ptr<TMesa> m = dao->AddWhere("nome", "1234", twIgual).Find(0).First();
    EXPECT_EQ(m->Codmesa, 1);
    // Garcom, Numpessoas, ValorTotalGeral, TotalPago and ProducaoPendente exist only in the other
    // seeded tables. So these checks prove the joined columns reach the entity.
    EXPECT_EQ(m->Garcom, "JOAO");
    EXPECT_EQ(m->Numpessoas, 3);
    EXPECT_EQ(m->CodVendedor, 1);
    EXPECT_DOUBLE_EQ(m->ValorTotalGeral, 50.5);
    EXPECT_DOUBLE_EQ(m->TotalPago, 20.25);
    EXPECT_TRUE(m->ProducaoPendente);
    EXPECT_TRUE(m->Fecharmesa);
    EXPECT_EQ(m->QtdRodizio, 2);
    ASSERT_TRUE(m->DataUltimoItem.GetHasValue());
    EXPECT_EQ(ParaQDateTime(m->DataUltimoItem.GetValue()), QDateTime(QDate(2024, 3, 5), QTime(18, 30, 15)));

    // Mesa 2 has no pedido, so its joined vendedor name reads as an empty text and its null
    // timestamp as a Nullable without a value.
    std::unique_ptr<TMesa> vazia = dao->AddWhere("nome", "555", twIgual).Find(0).First();
    EXPECT_EQ(vazia->Codmesa, 2);
    EXPECT_FALSE(vazia->DataUltimoItem.GetHasValue());
    EXPECT_FALSE(vazia->Fecharmesa);
    EXPECT_EQ(vazia->Garcom, "");

    // two conditions, then a fresh selection after Find
    EXPECT_EQ(dao->AddWhere("status", "LIVRE", twIgual).AddWhere("codmesa", 3, twMenorIgual).Find(0).Itens().Count(), 2);
    // Of the seed rows, mesas 1, 3 and 4 have status LIVRE, and codmesa <= 3 leaves 1 and 3. The
    // plain Find(0) here sees all 5 rows again.
    EXPECT_EQ(dao->Find(0).Itens().Count(), 5);
    EXPECT_EQ(dao->Find(2).Itens().Count(), 2);
    // Mesa 5's lower-case 'livre' is not counted: twIgual compares case by case (1, 3, 4 give 3).
    EXPECT_EQ(dao->AddWhere("status", "LIVRE", twIgual).Count(), 3);
    // An unknown column adds no condition here, so the count is every row.
    EXPECT_EQ(dao->AddWhere("naoexiste", "x", twIgual).Count(), 5);
    // The OR of two names, ordered descending by text, puts "555" ahead of "1234".
    EXPECT_EQ(dao->AddWhereOr({NovoCampoValor("nome", "555", twIgual), NovoCampoValor("nome", "1234", twIgual)})
                  .Order(TCampoOrder("nome", tcoDecrescente))
                  .Find(0)
                  .Itens()[0]
                  .Nome,
              "555");
    // Key 99 does not exist, so only 1 and 2 come back.
    EXPECT_EQ(dao->AddWhereIn("codmesa", QList<qint32>{1, 2, 99}).Find(0).Itens().Count(), 2);
    EXPECT_EQ(dao->AddWhereIsNull("codpedido").Count(), 4);
    // Only '1234' yields digits holding 12. '555' has the wrong digits, and the other names have
    // none.
    EXPECT_EQ(dao->AddWhere("nome", "12", twLikeAllOnlyNumber).Count(), 1);
    auto copia = dao->Find(0).ItensCopia();
    EXPECT_EQ(copia->Count(), 5);
    // Each First call builds its own entity, so the two pointers differ.
    std::unique_ptr<TMesa> a = dao->First(), b = dao->First();
    EXPECT_NE(a.get(), b.get());

    // a failure becomes a plain error with the server's text
    auto ruim = TclDAO<TMesa>::New(conexao, true);
    // A field list and a raw statement are set before the condition. The test only requires that
    // the resulting server failure arrives as Exception.
    ruim->Campos({"nome"});
    ruim->ExecuteQuery("select 1");
    EXPECT_THROW(ruim->AddWhere("nome", "x", twIgual).Count(), Exception);
}

// Texts with quotes, backslashes, NUL and SQL. InsertOrUpdate stores through
// the dataset (bound values: the text as given, cut to the column); Update
// writes literals (the quote becomes a blank); conditions double the quote.
// Each is searched back with the hostile value itself.
TEST_F(DaoPg, TextosHostisGravadosAlteradosEBuscados) {
    struct Caso {
        QString valor;     // written into Nome (maximum 10) and Nomecliente
        QString gravado;   // nome after InsertOrUpdate
        QString alterado;  // nome after Update
    };
    // Traces: "'; drop table mesa; --" is cut to its first 10 characters as "'; drop ta", and the
    // Update literal turns the quote into " ; drop ta". "12345678\\9" holds two backslashes and
    // keeps both within the 10, since nothing here doubles them. NUL is dropped in every path.
    const std::vector<Caso> casos = {
        {"O'Brien", "O'Brien", "O Brien"},
        {"x\\'y", "x\\'y", "x\\ y"},
        {"123456789\\", "123456789\\", "123456789\\"},
        {"12345678\\\\9", "12345678\\\\", "12345678\\\\"},
        {QString("a") + QChar(0) + "b", "ab", "ab"},
        {"'; drop table mesa; --", "'; drop ta", " ; drop ta"},
    };
    auto dao = TclDAO<TMesa>::New(conexao, true);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor.toStdString());
        TMesa m;
        m.Nome = c.valor;
        m.Status = "LIVRE";
        m.Nomecliente = c.valor;
        // Codmesa is 0, so the upsert inserts and reads back a key from the moved sequence.
        dao->InsertOrUpdate(m, 0);
        ASSERT_GT(m.Codmesa, 100) << "key read back";
        const QString cod = QString::number(m.Codmesa);
        EXPECT_EQ(banco->consulta("select nome from mesa where codmesa = " + cod), c.gravado);
        EXPECT_EQ(m.Nome, c.gravado) << "entity read back";
        // Nomecliente is not cut here; only the NUL is removed.
        EXPECT_EQ(m.Nomecliente, QString(c.valor).remove(QChar(0)));

        // searched with the hostile value itself (cut to 10 like the column)
        std::unique_ptr<TMesa> achada = dao->AddWhere("nome", c.valor, twIgual).Find(0).First();
        EXPECT_EQ(achada->Codmesa, m.Codmesa);
        // The codmesa condition confines the LIKE to this row, since earlier cases leave similar
        // texts behind.
        EXPECT_EQ(dao->AddWhere("nomecliente", c.valor, twLikeAll).AddWhere("codmesa", m.Codmesa, twIgual).Count(), 1);

        // update as text
        m.Nomecliente = c.valor + "!";
        dao->Update(m);
        EXPECT_EQ(banco->consulta("select nome from mesa where codmesa = " + cod), c.alterado);
        EXPECT_EQ(banco->consulta("select nomecliente from mesa where codmesa = " + cod),
                  QString(c.valor).remove(QChar(0)).replace('\'', ' ') + "!");
        achada = dao->AddWhere("nome", c.alterado, twIgual).Find(0).First();
        EXPECT_EQ(achada->Codmesa, m.Codmesa);
    }
    // Five seed mesas plus one per case, i.e. 11.
    EXPECT_EQ(banco->consulta("select count(*) from mesa"), QString::number(5 + casos.size()));
    // a second save of a text read back does not grow it
    std::unique_ptr<TMesa> m = dao->AddWhere("nome", "x\\ y", twIgual).Find(0).First();
    m->Status = "OCUPADA";
    dao->InsertOrUpdate(*m, 0);
    EXPECT_EQ(banco->consulta("select nome || '|' || status from mesa where codmesa = " + QString::number(m->Codmesa)),
              "x\\ y|OCUPADA");
    // Removes the row so later tests count only the seed.
    dao->Delete("codmesa", m->Codmesa, 0);
    EXPECT_EQ(banco->consulta("select count(*) from mesa where codmesa = " + QString::number(m->Codmesa)), "0");
}

TEST_F(DaoPg, DownloadPaginadoDe301Linhas) {
    // The second argument is false, so this DAO uses the shared connection itself rather than a
    // private one.
    auto dao = TclDAO<TSincro>::New(conexao, false);
    TAtualizacaoApp<TSincro> att;
    att.Pagina = 1;
    dao->FindUpdate(att);
    EXPECT_EQ(att.QtdRegistros, 301);
    // Pages hold 300 rows: 301 rows give 2 pages, and page 1 returns the 300 oldest, starting at
    // Cod 1.
    EXPECT_EQ(att.QtdPagina, 2);
    ASSERT_TRUE(att.Dados);
    EXPECT_EQ(att.Dados->Count(), 300);
    EXPECT_EQ((*att.Dados)[0].Cod, 1);
    // 2024-01-01 plus 301 minutes is 05:01. Page 1 also copies MaxDate into DataInicio for the
    // next download.
    EXPECT_EQ(ParaQDateTime(att.MaxDate), QDateTime(QDate(2024, 1, 1), QTime(5, 1)));
    EXPECT_EQ(att.DataInicio.valor, att.MaxDate.valor);

    TAtualizacaoApp<TSincro> p2;
    p2.Pagina = 2;
    p2.QtdPagina = 7;
    // Beyond page 1 the counters are left as given: QtdPagina stays 7 and DataInicio stays 0. Only
    // the single remaining row 301 comes back.
    dao->FindUpdate(p2);
    EXPECT_EQ(p2.Dados->Count(), 1);
    EXPECT_EQ((*p2.Dados)[0].Cod, 301);
    EXPECT_EQ(p2.QtdPagina, 7);
    EXPECT_EQ(p2.DataInicio.valor, 0.0);

    // changed after a moment: only the later rows
    TAtualizacaoApp<TSincro> depois;
    depois.Pagina = 1;
    // Row 300 sits at exactly 05:00 and is not returned. Only row 301 (05:01) counts, so the start
    // is exclusive.
    depois.DataInicio = TDateTime(ParaDataHoraNumero(QDate(2024, 1, 1), QTime(5, 0)));
    dao->FindUpdate(depois);
    EXPECT_EQ(depois.QtdRegistros, 1);
    EXPECT_EQ(depois.Dados->Count(), 1);
}

TEST_F(DaoPg, InsercaoSemChaveEListas) {
    auto dao = TclDAO<TMesa>::New(conexao, true);
    TMesa m;
    m.Codmesa = 999;  // ignored: the database assigns the key
    m.Nome = "SEMPK";
    // The given key 999 is not sent; the sequence assigns one above 100.
    dao->InsertSemPkERetorno(m);
    EXPECT_EQ(banco->consulta("select count(*) from mesa where nome = 'SEMPK' and codmesa <> 999"), "1");
    TObjectList<TMesa> vazia;
    dao->Insert(false, vazia, 0);  // nothing to do
    TObjectList<TMesa> lista;
    for (int i = 0; i < 2; ++i) {
        auto e = std::make_unique<TMesa>();
        e->Codmesa = 500 + i;
        e->Nome = "L" + QString::number(i);
        lista.Add(std::move(e));
    }
    // List rows keep their own keys, 500 and 501.
    dao->Insert(false, lista, 0);
    EXPECT_EQ(banco->consulta("select string_agg(nome, ',' order by codmesa) from mesa where codmesa >= 500 and codmesa < 600"), "L0,L1");
    // The two descriptors bound the range of the list rows, so the count below drops to 0.
    dao->Delete(TCamposValor{NovoCampoValor("codmesa", 500, twMaiorIgual), NovoCampoValor("codmesa", 600, twMenor)}, 0);
    EXPECT_EQ(banco->consulta("select count(*) from mesa where codmesa >= 500 and codmesa < 600"), "0");
    // FindField resolves a column name to a field descriptor; garcom is one of the joined columns.
    EXPECT_NE(dao->FindField("garcom"), nullptr);
}

// Values of every kind saved through the dataset with the key read back,
// Nullable values with and without a value, 64-bit integers kept whole.
TEST_F(DaoPg, LeituraTipadaEmNullable) {
    auto dao = TclDAO<TTiposPg>::New(conexao, true);
    TTiposPg cheio;
    cheio.Nome = "CHEIO";
    cheio.Grande = 5000000000LL;
    cheio.Ativo = true;
    cheio.Valor = 2.5;
    // TDate(45356) is the day number the checks below read as 2024-03-05.
    cheio.Dia = TDate(45356);
    cheio.Hora = TTime(0.75);
    cheio.Quando = TDateTime(ParaDataHoraNumero(QDate(2024, 3, 5), QTime(18, 30, 15)));
    cheio.NQtd = 7;
    cheio.NGrande = -6000000000LL;
    cheio.NValor = 1.25;
    cheio.NData = TDateTime(45356);
    cheio.NAtivo = false;
    cheio.NTexto = QStringLiteral("texto");
    dao->InsertOrUpdate(cheio, 0);
    ASSERT_GT(cheio.Cod, 0) << "key read back";
    const QString cod = QString::number(cheio.Cod);
    // The server prints booleans as t/f and numeric(10,2) with two decimals, hence "t" and "2.50".
    EXPECT_EQ(banco->consulta("select concat_ws('|', grande, ativo, valor, dia, hora, quando, nqtd, ngrande, nvalor, "
                              "ndata, nativo, ntexto) from tipos where cod = " + cod),
              "5000000000|t|2.50|2024-03-05|18:00:00|2024-03-05 18:30:15|7|-6000000000|1.25|2024-03-05 00:00:00|f|texto");
    TTiposPg vazio;
    vazio.Nome = "VAZIO";
    // Unset Nullables and the unset Quando go out as NULL. Ativo is a plain bool, so it is stored
    // as f, not NULL.
    dao->InsertOrUpdate(vazio, 0);
    EXPECT_GT(vazio.Cod, cheio.Cod);
    EXPECT_EQ(banco->consulta("select concat_ws('|', coalesce(nqtd::text, 'n'), coalesce(ngrande::text, 'n'), "
                              "coalesce(nvalor::text, 'n'), coalesce(ndata::text, 'n'), coalesce(nativo::text, 'n'), "
                              "coalesce(ntexto, 'n'), coalesce(quando::text, 'n'), ativo) from tipos where cod = " +
                              QString::number(vazio.Cod)),
              "n|n|n|n|n|n|n|f");

    std::unique_ptr<TTiposPg> a = dao->AddWhere("nome", "CHEIO", twIgual).Find(0).First();
    EXPECT_EQ(a->Cod, cheio.Cod);
    EXPECT_EQ(a->Grande, 5000000000LL);
    EXPECT_TRUE(a->Ativo);
    EXPECT_DOUBLE_EQ(a->Valor, 2.5);
    EXPECT_EQ(ParaQDateTime(a->Dia.valor).date(), QDate(2024, 3, 5));
    EXPECT_EQ(ParaQDateTime(a->Hora.valor).time(), QTime(18, 0));
    EXPECT_EQ(ParaQDateTime(a->Quando.valor), QDateTime(QDate(2024, 3, 5), QTime(18, 30, 15)));
    EXPECT_EQ(a->NQtd.GetValue(), 7);
    EXPECT_EQ(a->NGrande.GetValue(), -6000000000LL);
    EXPECT_DOUBLE_EQ(a->NValor.GetValue(), 1.25);
    ASSERT_TRUE(a->NData.GetHasValue());
    EXPECT_EQ(ParaQDateTime(a->NData.GetValue().valor), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    ASSERT_TRUE(a->NAtivo.GetHasValue());
    EXPECT_FALSE(a->NAtivo.GetValue());
    EXPECT_EQ(a->NTexto.GetValue(), "texto");
    std::unique_ptr<TTiposPg> b = dao->AddWhere("nome", "VAZIO", twIgual).Find(0).First();
    EXPECT_FALSE(b->NQtd.GetHasValue());
    EXPECT_FALSE(b->NGrande.GetHasValue());
    EXPECT_FALSE(b->NValor.GetHasValue());
    EXPECT_FALSE(b->NData.GetHasValue());
    EXPECT_FALSE(b->NAtivo.GetHasValue());
    EXPECT_FALSE(b->NTexto.GetHasValue());

    // as text: a 64-bit update, then the entity saved again keeps its key
    a->Grande = -9000000000LL;
    // The field list limits the update to grande, sent as a text that keeps all 64 bits.
    dao->Update(QStringList{"grande"}, *a);
    EXPECT_EQ(banco->consulta("select grande from tipos where cod = " + cod), "-9000000000");
    a->Nome = "DE NOVO";
    // Cod is now set, so the upsert updates: the table still has 2 rows, and the smallest grande
    // is the updated value.
    dao->InsertOrUpdate(*a, 0);
    EXPECT_EQ(a->Cod, cheio.Cod);
    EXPECT_EQ(banco->consulta("select count(*) || '|' || min(grande) from tipos"), "2|-9000000000");
    // Delete returns the DAO, so the two removals chain, leaving tipos empty for Count.
    dao->Delete("cod", cheio.Cod, 0).Delete("cod", vazio.Cod, 0);
    EXPECT_EQ(dao->Count(), 0);
}

// Every comparison kind against the server.
TEST_F(DaoPg, DezesseisTiposDeComparacao) {
    banco->executa(
        "INSERT INTO tipos (cod, nome, valor) VALUES (1, 'abc', 1), (2, 'ÁBD', 2), (3, 'x-12-y', 3), (4, NULL, 4),"
        "  (5, '12ab', 5);");
    auto dao = TclDAO<TTiposPg>::New(conexao, true);
    std::vector<CasoComparacao> casos = ComparacoesComuns("cod");
    // LikeAll "B" ignores case (abc, ÁBD, 12ab). Accent-blind "áb" finds the same three. The
    // digits-only kinds find 'x-12-y' and '12ab'. twLikeEnd matches from the start, so "AB" finds
    // only abc: ÁBD's accent still counts.
    casos.insert(casos.end(), {{NovoCampoValor("nome", "B", twLikeAll), 3},
                               {NovoCampoValor("nome", "áb", twLikeAllSemAcento), 3},
                               {NovoCampoValor("nome", "12", twLikeAllOnlyNumber), 2},
                               {NovoCampoValor("nome", "12", twLikeEndOnlyNumber), 2},
                               {NovoCampoValor("nome", "AB", twLikeEnd), 1}});
    // Guards the count in the test name: the common cases plus these five must total 16.
    ASSERT_EQ(casos.size(), 16u);
    for (const auto& c : casos) EXPECT_EQ(dao->AddWhere(c.v).Count(), c.qtd) << "tipo " << int(c.v.TipoWhere);
    // Clears tipos so LeituraTipadaEmNullable's Count still ends at 0.
    banco->executa("DELETE FROM tipos;");
}

// A named row, for the case-blind searches.
class TNomeado : public TclEntidade {
public:
    qint32 Cod = 0;
    QString Nome;
    static const TInfoClasse& Info() {
        static const TInfoClasse info = TDescreve<TNomeado>("TNomeado")
            .Atributos(Tabela("nomeado", "", "n"))
            .Prop("Cod", &TNomeado::Cod, Campo("cod", "", "n"), PKPg())
            .Prop("Nome", &TNomeado::Nome, Campo("nome", "", "n"));
        return info;
    }
    const TInfoClasse& ClasseInfo() const override { return Info(); }
};

// The kinds that ignore letter case find an accented letter typed in the
// other case on every encoding: on LATIN1 and WIN1252 databases of
// character type C the server's ilike and upper() fold ASCII only. Accents
// still count where the kind does not remove them, and remove_acento (the
// schema's own script) leaves out letters such as Æ, so the accent-blind
// kinds need the fold too.
class DaoPgCaixa : public ::testing::TestWithParam<CodificacaoTeste> {};

TEST_P(DaoPgCaixa, BuscaComLetraAcentuadaEmOutraCaixa) {
    // Each encoding gets a fresh database, dropped when banco leaves scope.
    BancoTestePg banco("ormb_caixa", "", GetParam());
    banco.executa("CREATE TABLE nomeado (cod integer PRIMARY KEY, nome varchar(40));");
    banco.executaArquivo(PastaFonte() + "/src/atualizacao/migracoes/0005.sql");
    const struct {
        int cod;
        QString nome;
    } linhas[] = {{1, "SÃO PAULO"}, {2, "são joão"}, {3, "Sao Carlos"}, {4, "CÆSAR"},
                  {5, "évora"},     {6, "ŠKODA"},    {7, "ŁÓDŹ"},       {8, "ÐÓRR"}};
    // each row the database can hold (ŠKODA not on LATIN1, ŁÓDŹ on UTF8 only)
    QList<int> guardadas;
    for (const auto& l : linhas) {
        // Rows holding a character the encoding cannot store are skipped and left out of
        // guardadas. The names carry no quotes, so the literal is built directly.
        if (!CaracteresForaDaCodificacao(l.nome, banco.codificacao()).isEmpty()) continue;
        banco.executa(QString("INSERT INTO nomeado VALUES (%1, '%2');").arg(l.cod).arg(l.nome));
        guardadas << l.cod;
    }
    TConexao con;
    Conecta(con, banco);
    const struct {
        TCVWhere tipo;
        QString valor;
        QList<int> codigos;  // of the rows held
    } casos[] = {
        {twLikeAll, "são", {1, 2}},
        {twLikeAll, "JOÃO", {2}},
        {twLikeAll, "ÉVOR", {5}},
        {twLikeAll, "æs", {4}},
        {twLikeAll, "sao", {3}},
        {twLikeEnd, "são p", {1}},
        {twLikeEnd, "ðó", {8}},
        {twLikeEnd, "škod", {6}},
        {twLikeEnd, "łódź", {7}},
        {twLikeAllSemAcento, "sao", {1, 2, 3}},
        {twLikeAllSemAcento, "Cæs", {4}},
        {twLikeSemAcento, "cæsar", {4}},
        {twLikeSemAcento, "ðorr", {8}},
        {twLikeSemAcento, "SAO%", {1, 2, 3}},
    };
    for (const auto& c : casos) {
        // a search the database cannot hold is no search there
        if (!CaracteresForaDaCodificacao(c.valor, banco.codificacao()).isEmpty()) continue;
        SCOPED_TRACE(std::to_string(int(c.tipo)) + " " + c.valor.toStdString());
        // A fresh DAO per case, on the test's own connection to this database.
        auto dao = TclDAO<TNomeado>::New(&con, true);
        QList<int> achadas;
        // Ordered by cod so the list comparison does not depend on server order.
        for (const auto& e : dao->AddWhere("nome", c.valor, c.tipo).Order("cod").Find(0).Itens()) achadas << e->Cod;
        // Expected rows are cut to those stored, so one table of cases serves every encoding. For
        // example, ŠKODA's 6 is dropped on LATIN1.
        QList<int> esperadas;
        for (int cod : c.codigos)
            if (guardadas.contains(cod)) esperadas << cod;
        EXPECT_EQ(achadas, esperadas);
    }
}

INSTANTIATE_TEST_SUITE_P(Codificacoes, DaoPgCaixa, ::testing::ValuesIn(TodasCodificacoes),
                         [](const ::testing::TestParamInfo<CodificacaoTeste>& i) {
                             // Names each instance after its encoding, so a failure shows which
                             // database broke.
                             return NomeCodificacao(i.param).toStdString();
                         });

}  // namespace
