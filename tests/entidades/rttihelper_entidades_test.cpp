// The attribute reader on the real entities: names and rules per dialect on
// TMesa (no MySQL names) and TPagamentoParcial (both dialects), and values
// read from PostgreSQL result fields.
#include "apoio/bancoteste.h"
#include "entidades/Mesa.h"
#include "orm/clRTTIHelper.h"
#include "orm/datahoratexto.h"
#include "plataforma/conexao.h"
#include "plataforma/consulta.h"
#include "plataforma/formatos.h"

#include <gtest/gtest.h>

namespace {

// Looks up a property by name in the class information. It throws std::runtime_error carrying the
// name when there is none, so a misspelt name fails the test instead of dereferencing null.
const TPropriedade& prop(const TInfoClasse& c, const char* nome) {
    const TPropriedade* p = c.Propriedade(QString::fromLatin1(nome));
    if (!p) throw std::runtime_error(nome);
    return *p;
}

// One row of expected answers for one property in one dialect. pg true is PostgreSQL and false is
// MySQL; select is the column text in a SELECT list and field is the bare column name. The flags
// are the expected results of the helpers of the same names.
struct Nomes {
    const char* prop;
    bool pg;
    const char* select;
    const char* completo;  // with alias
    const char* field;
    bool mapeado, insert, update, chave, fk;
};

// Each helper is asked once per row, GetNomeCompleto with its alias switch on and IsInsert with
// its second argument true. SCOPED_TRACE tags any failure with the property and the dialect.
void confere(const TInfoClasse& c, const Nomes& n) {
    const TPropriedade& p = prop(c, n.prop);
    SCOPED_TRACE(std::string(n.prop) + (n.pg ? " pg" : " my"));
    EXPECT_EQ(GetCampoSelect(p, n.pg), n.select);
    EXPECT_EQ(GetNomeCompleto(p, n.pg, true), n.completo);
    EXPECT_EQ(GetNomeField(p, n.pg), n.field);
    EXPECT_EQ(IsMapeado(p, n.pg), n.mapeado);
    EXPECT_EQ(IsInsert(p, true, n.pg), n.insert);
    EXPECT_EQ(IsUpdate(p, n.pg), n.update);
    EXPECT_EQ(IsChave(p, n.pg), n.chave);
    EXPECT_EQ(IsFK(p, n.pg), n.fk);
}

}  // namespace

TEST(RttiHelperEntidadesTest, MesaNosDoisDialetos) {
    // Under PostgreSQL, Codmesa is the key and is inserted but not updated. Under MySQL it has no
    // column name, so the select text is the alias "m." alone and the field is empty. Garcom reads
    // nome through alias v under the property's own name, and PostgreSQL neither inserts nor
    // updates it. Pedido is unmapped and appears bare. QtdRodizio has the same names in both
    // dialects but is mapped only in PostgreSQL.
    const Nomes casos[] = {
        {"Codmesa", true, "m.codmesa", "m.codmesa", "codmesa", true, true, false, true, false},
        {"Codmesa", false, "m.", "m.", "", true, true, true, false, false},  // no MySQL name nor key
        {"Garcom", true, "v.nome as garcom", "v.nome", "garcom", true, false, false, false, false},
        {"Garcom", false, "v. as garcom", "v.", "garcom", true, true, true, false, false},
        {"Pedido", true, "pedido", "pedido", "pedido", false, false, false, false, false},
        {"Codpedido", true, "m.codpedido", "m.codpedido", "codpedido", true, true, true, false, true},
        {"Codpedido", false, "m.", "m.", "", true, true, true, false, false},
        {"TelefoneCliente", false, "m.telefonecliente", "m.telefonecliente", "telefonecliente", true, true, true,
         false, false},
        {"QtdRodizio", true, "p.qtdrodizio", "p.qtdrodizio", "qtdrodizio", true, false, false, false, false},
        {"QtdRodizio", false, "p.qtdrodizio", "p.qtdrodizio", "qtdrodizio", false, false, false, false, false},
        {"DataUltimoItem", true, "m.dataultimoitem", "m.dataultimoitem", "dataultimoitem", true, true, true, false,
         false},
    };
    for (const Nomes& n : casos) confere(TMesa::Info(), n);
    // With the alias switch off, only the column name remains, without "v.".
    EXPECT_EQ(GetNomeCompleto(prop(TMesa::Info(), "Garcom"), true, false), "nome");
    // Nome's maximum size is 10, the length to which the generated INSERT cuts a longer name.
    // Codmesa has no size and gives 0.
    EXPECT_EQ(GetTamanhoMaximo(prop(TMesa::Info(), "Nome")), 10);
    EXPECT_EQ(GetTamanhoMaximo(prop(TMesa::Info(), "Codmesa")), 0);
    // The table attribute has no MySQL name, so the MySQL statements for TMesa throw.
    EXPECT_TRUE(GetAtributoTipo<Tabela>(TMesa::Info())->NameMy().isEmpty());

    // Logical names.
    const TInfoClasse& c = TMesa::Info();
    // BuscaPropriedade matches logical names in any letter case. "nome" finds Nome, not Garcom,
    // even though Garcom's PostgreSQL column is v.nome. empresa_id is not a property and gives
    // nullptr.
    EXPECT_EQ(BuscaPropriedade(c, "GARCOM"), &prop(c, "Garcom"));
    EXPECT_EQ(BuscaPropriedade(c, "garcom"), &prop(c, "Garcom"));
    EXPECT_EQ(BuscaPropriedade(c, "nome"), &prop(c, "Nome"));
    EXPECT_EQ(BuscaPropriedade(c, "Status"), &prop(c, "Status"));
    EXPECT_EQ(BuscaPropriedade(c, "empresa_id"), nullptr);
}

TEST(RttiHelperEntidadesTest, PagamentoParcialNosDoisDialetos) {
    // Codpagamentoparcial is the key in both dialects, without an alias. Under MySQL it is the
    // column id and, with IsInsert's second argument true, is left out of inserts. Codpedido has
    // no MySQL name and is unmapped there. Several MySQL columns differ from the PostgreSQL ones.
    // RestLivroCaixa comes from alias fp, is never written, and is unmapped under MySQL.
    const Nomes casos[] = {
        {"Codpagamentoparcial", true, "codpagamentoparcial", "codpagamentoparcial", "codpagamentoparcial", true, true,
         false, true, false},
        {"Codpagamentoparcial", false, "id", "id", "id", true, false, false, true, false},  // AutoIncMy left out
        {"Codpedido", false, "p.", "p.", "", false, false, false, false, false},
        {"Codformapagamento", true, "p.codformapagamento", "p.codformapagamento", "codformapagamento", true, true,
         true, false, true},
        {"Codformapagamento", false, "p.forma_pagamento_app_id", "p.forma_pagamento_app_id", "forma_pagamento_app_id",
         true, true, true, false, true},
        {"Codentrega", false, "p.venda_caixa_id", "p.venda_caixa_id", "venda_caixa_id", true, true, true, false, false},
        {"Datahorainsercao", false, "p.created_at", "p.created_at", "created_at", true, true, true, false, false},
        {"RestLivroCaixa", true, "fp.restlivrocaixa", "fp.restlivrocaixa", "restlivrocaixa", true, false, false, false,
         false},
        {"RestLivroCaixa", false, "fp.restlivrocaixa", "fp.restlivrocaixa", "restlivrocaixa", false, false, false,
         false, false},
    };
    for (const Nomes& n : casos) confere(TPagamentoParcial::Info(), n);
    const TInfoClasse& c = TPagamentoParcial::Info();
    // With the second argument false, the MySQL key is inserted too, matching the id written by
    // the MySQL InsertItem(false, ...) statement.
    EXPECT_TRUE(IsInsert(prop(c, "Codpagamentoparcial"), false, false));
    // A precision of 4 matches the four decimals in the MySQL INSERT, where Valorpago 10 becomes
    // 10.0000.
    EXPECT_EQ(GetPrecisao(prop(c, "Valorpago")), 4);
    EXPECT_EQ(GetTamanhoMaximo(prop(c, "Valorpago")), 10);
    // The PostgreSQL name is the logical name in both dialects.
    EXPECT_EQ(BuscaPropriedade(c, "valorpago"), &prop(c, "Valorpago"));
    // The MySQL column names valor and forma_pagamento_app_id are not logical names, so neither is
    // found.
    EXPECT_EQ(BuscaPropriedade(c, "valor"), nullptr);
    EXPECT_EQ(BuscaPropriedade(c, "forma_pagamento_app_id"), nullptr);
    // The MySQL table name of TPagamentoParcial, used in every MySQL statement for payments.
    EXPECT_EQ(GetAtributoTipo<Tabela>(c)->NameMy(), "pagamentos");
}

// ---- values from dataset fields ------------------------------------------------

class LeituraCamposTest : public ::testing::Test {
protected:
    // One PostgreSQL database and one connection serve every test of the suite. TearDownTestSuite
    // deletes the connection first and then the database.
    static void SetUpTestSuite() {
        banco_ = new BancoTestePg(QStringLiteral("orma_campos"), QString());
        conexao_ = new TConexao();
        Conecta(*conexao_, *banco_);
    }
    static void TearDownTestSuite() {
        delete conexao_;
        delete banco_;
    }
    // The same save and reset of the global format settings as in the JSON tests, since the field
    // texts are turned into numbers and dates.
    void SetUp() override { salvo_ = FormatSettings(); FormatSettings() = TFormatSettings(); }
    void TearDown() override { FormatSettings() = salvo_; }

    // A one-row result of the given select list.
    std::unique_ptr<TConsulta> linha(const QString& colunas) {
        // A select list with no FROM gives PostgreSQL exactly one row, so the fields can be read
        // as soon as the query is open.
        auto q = std::make_unique<TConsulta>(conexao_);
        q->SetSQL(QStringLiteral("select ") + colunas);
        q->Open();
        return q;
    }

    static BancoTestePg* banco_;
    static TConexao* conexao_;
    TFormatSettings salvo_;
};
BancoTestePg* LeituraCamposTest::banco_ = nullptr;
TConexao* LeituraCamposTest::conexao_ = nullptr;

// From text, a boolean is false for an empty text and for "0" or "false" in any case. It is true
// for "1", "True" and any other text, such as "x". Native booleans pass through as they are.
TEST_F(LeituraCamposTest, BooleanosEInteirosPeloTexto) {
    auto q = linha(
        "''::text as b1, '0'::text as b2, 'false'::text as b3, 'FaLsE'::text as b4, '1'::text as b5, "
        "'True'::text as b6, 'x'::text as b7, true as b8, false as b9, "
        "''::text as i1, '  '::text as i2, 'abc'::text as i3, ' 42 '::text as i4, 12::integer as i5, "
        "'2,5'::text as i6");
    const TPropriedade& fechar = prop(TMesa::Info(), "Fecharmesa");
    const TPropriedade& cod = prop(TMesa::Info(), "Codmesa");
    TMesa m;
    struct { const char* campo; bool esperado; } bools[] = {
        {"b1", false}, {"b2", false}, {"b3", false}, {"b4", false}, {"b5", true},
        {"b6", true},  {"b7", true},  {"b8", true},  {"b9", false},
    };
    for (const auto& b : bools) {
        // Starting from the opposite value proves that each field really wrote to the member.
        m.Fecharmesa = !b.esperado;
        SetValorPropriedade(fechar, true, q->FieldByName(b.campo), &m);
        EXPECT_EQ(m.Fecharmesa, b.esperado) << b.campo;
    }
    // Blank texts keep the earlier 99 and " 42 " is trimmed to 42. Texts that are not whole
    // numbers, "abc" and "2,5", give 0.
    struct { const char* campo; qint32 esperado; } ints[] = {
        {"i1", 99}, {"i2", 99}, {"i3", 0}, {"i4", 42}, {"i5", 12}, {"i6", 0},
    };
    for (const auto& i : ints) {
        m.Codmesa = 99;
        SetValorPropriedade(cod, true, q->FieldByName(i.campo), &m);
        EXPECT_EQ(m.Codmesa, i.esperado) << i.campo;
    }
}

TEST_F(LeituraCamposTest, TextoSemEscapeEDatas) {
    auto q = linha(
        "E'O''Brien \\\\ barra'::text as t1, null::text as t2, "
        "timestamp '2024-05-01 14:30:15' as d1, timestamp '2024-05-01 00:00:00' as d2, null::timestamp as d3, "
        "time '10:30:00' as h1, null::time as h2, 2.5::float8 as v1, ''::text as v2, 'x'::text as v3");
    TMesa m;
    const TInfoClasse& c = TMesa::Info();

    // Texts are kept as read (no escaping), NULL gives an empty text.
    SetValorPropriedade(prop(c, "Nome"), true, q->FieldByName("t1"), &m);
    EXPECT_EQ(m.Nome, "O'Brien \\ barra");
    SetValorPropriedade(prop(c, "Nome"), true, q->FieldByName("t2"), &m);
    EXPECT_TRUE(m.Nome.isEmpty());

    // Nullable<TDateTime>.
    const TPropriedade& ultimo = prop(c, "DataUltimoItem");
    SetValorPropriedade(ultimo, true, q->FieldByName("d1"), &m);
    EXPECT_DOUBLE_EQ(m.DataUltimoItem.GetValue().valor, TextoParaDataHora("2024-05-01 14:30:15"));
    // A timestamp at midnight still counts as a value, not as null. Only the SQL NULL in d3 clears
    // it.
    SetValorPropriedade(ultimo, true, q->FieldByName("d2"), &m);
    EXPECT_TRUE(m.DataUltimoItem.GetHasValue());
    EXPECT_EQ(m.DataUltimoItem.GetValue().valor, TextoParaDataHora("2024-05-01"));
    SetValorPropriedade(ultimo, true, q->FieldByName("d3"), &m);
    EXPECT_FALSE(m.DataUltimoItem.GetHasValue());

    // Floating kinds: a blank text keeps the value.
    const TPropriedade& total = prop(c, "TotalPago");
    SetValorPropriedade(total, true, q->FieldByName("v1"), &m);
    EXPECT_EQ(m.TotalPago, 2.5);
    // A blank text keeps the earlier 2.5, while a text that is not a number throws.
    SetValorPropriedade(total, true, q->FieldByName("v2"), &m);
    EXPECT_EQ(m.TotalPago, 2.5);
    EXPECT_ANY_THROW(SetValorPropriedade(total, true, q->FieldByName("v3"), &m));

    // TTime and TDateTime of a payment.
    TPagamentoParcial pg;
    const TInfoClasse& cp = TPagamentoParcial::Info();
    SetValorPropriedade(prop(cp, "Horapagamento"), true, q->FieldByName("h1"), &pg);
    // A time is held as a fraction of a day, so 10:30 is 10.5 / 24 = 0.4375.
    EXPECT_NEAR(pg.Horapagamento.valor, 10.5 / 24.0, 1e-9);
    pg.Horapagamento = TTime(0.25);
    // Unlike the nullable date above, a NULL time leaves the member as it was, here 0.25.
    SetValorPropriedade(prop(cp, "Horapagamento"), true, q->FieldByName("h2"), &pg);
    EXPECT_EQ(pg.Horapagamento.valor, 0.25);
    // A timestamp field also fills a plain TDateTime member.
    SetValorPropriedade(prop(cp, "Datahorainsercao"), true, q->FieldByName("d1"), &pg);
    EXPECT_DOUBLE_EQ(pg.Datahorainsercao.valor, TextoParaDataHora("2024-05-01 14:30:15"));
}
