// What a database of each encoding can hold: the program's rules against the
// server's own conversion, the connection's view of its database, and the
// dataset's refusal of a typed character the database cannot hold.
#include "apoio/bancoteste.h"
#include "plataforma/codificacaobanco.h"
#include "plataforma/conexao.h"
#include "plataforma/consulta.h"
#include "plataforma/excecao.h"

#include <gtest/gtest.h>

#include <QStringList>

namespace {

std::string s(const QString& t) { return t.toStdString(); }

TEST(CodificacaoBanco, CaracteresPorCodificacao) {
    const struct {
        const char* codificacao;
        char32_t c;
        bool guarda;
    } casos[] = {
        {"UTF8", U'ā', true},          {"UTF8", 0x1680, true},         {"UTF8", 0x1F600, true},
        {"UTF8", 0, false},            {"SQL_ASCII", U'ā', true},      {"LATIN1", U'A', true},
        {"LATIN1", U'ç', true},        {"LATIN1", 0xA0, true},         {"LATIN1", 0x85, true},
        {"LATIN1", U'ÿ', true},        {"LATIN1", U'ā', false},        {"LATIN1", 0x1680, false},
        {"LATIN1", U'€', false},       {"LATIN1", U'…', false},        {"LATIN1", 0, false},
        {"latin1", U'ā', false},       {"WIN1252", U'A', true},        {"WIN1252", U'ç', true},
        {"WIN1252", U'€', true},       {"WIN1252", U'…', true},        {"WIN1252", U'Ÿ', true},
        {"WIN1252", 0x85, false},      {"WIN1252", 0x81, false},       {"WIN1252", 0x9F, false},
        {"WIN1252", U'ā', false},      {"WIN1252", 0x1680, false},     {"", U'ā', true},
    };
    for (const auto& c : casos)
        EXPECT_EQ(CodificacaoGuarda(QString::fromLatin1(c.codificacao), c.c), c.guarda)
            << c.codificacao << " U+" << std::hex << static_cast<unsigned>(c.c);

    EXPECT_EQ(CaracteresForaDaCodificacao(QStringLiteral("Ação ā ō ā…"), "LATIN1"), QStringLiteral("āō…"));
    EXPECT_EQ(CaracteresForaDaCodificacao(QStringLiteral("Ação ā ō ā…"), "WIN1252"), QStringLiteral("āō"));
    EXPECT_EQ(CaracteresForaDaCodificacao(QStringLiteral("Ação ā ō ā…"), "UTF8"), QString());
    EXPECT_EQ(SoCaracteresDaCodificacao(QStringLiteral("a\u1680b\u00A0c\u0085d"), "WIN1252"),
              QStringLiteral("ab\u00A0cd"));
    EXPECT_EQ(MensagemErroCodificacao("character with byte sequence 0xc4 0x81 in encoding \"UTF8\" has no "
                                      "equivalent in encoding \"LATIN1\"",
                                      "22P05"),
              QStringLiteral("O texto informado contém caracteres que o banco de dados (LATIN1) não aceita: ā"));
    EXPECT_EQ(MensagemErroCodificacao("caractere com sequência de bytes 0xe1 0x9a 0x80 na codificação \"UTF8\" "
                                      "não tem equivalente na codificação \"WIN1252\"",
                                      "22P05"),
              QStringLiteral("O texto informado contém caracteres que o banco de dados (WIN1252) não aceita: U+1680"));
    EXPECT_EQ(MensagemErroCodificacao("relation \"x\" does not exist", "42P01"), "relation \"x\" does not exist");
    EXPECT_EQ(MensagemCaracteresForaDoBanco("Cidade", QStringLiteral("ā\u1680"), "LATIN1"),
              QStringLiteral("O campo 'Cidade' contém caracteres que o banco de dados (LATIN1) não aceita: ā U+1680"));
}

class CodificacaoPg : public ::testing::TestWithParam<CodificacaoTeste> {};

// Every character of the Basic Multilingual Plane: the server converts it
// into the database's encoding exactly when the program says it can.
TEST_P(CodificacaoPg, RegraIgualAoServidor) {
    BancoTestePg banco("codificacao", QString(), GetParam());
    banco.executa(
        "create function cabe(cp int) returns boolean language plpgsql as $$ "
        "begin perform convert_from(decode(case when cp < 128 then lpad(to_hex(cp), 2, '0') "
        "  when cp < 2048 then to_hex(49280 + ((cp >> 6) << 8) + (cp & 63)) "
        "  else to_hex(14712960 + ((cp >> 12) << 16) + (((cp >> 6) & 63) << 8) + (cp & 63)) end, 'hex'), 'UTF8'); "
        "  return cp > 0; "
        "exception when others then return false; end $$;");
    const QStringList servidor =
        banco.consulta("select string_agg(cp::text, ',' order by cp) from generate_series(0, 65535) cp "
                       "where (cp < 55296 or cp > 57343) and cabe(cp)")
            .split(',');
    QStringList programa;
    for (char32_t c = 0; c <= 0xFFFF; ++c)
        if ((c < 0xD800 || c > 0xDFFF) && CodificacaoGuarda(banco.codificacao(), c))
            programa << QString::number(static_cast<uint>(c));
    EXPECT_EQ(programa.size(), servidor.size());
    EXPECT_TRUE(programa == servidor);

    TConexao con;
    Conecta(con, banco);
    EXPECT_EQ(con.CodificacaoBanco(), banco.codificacao());
    EXPECT_EQ(con.ExecuteScalar("show server_encoding").ParaTexto(), banco.codificacao());
}

// A save of a text the database cannot hold is refused before anything is
// sent, naming the field; what it can hold is stored as typed, accents
// included; columns that are not written are not checked.
TEST_P(CodificacaoPg, GravacaoRecusaOQueOBancoNaoGuarda) {
    BancoTestePg banco("codificacao_grava", QString(), GetParam());
    banco.executa("create table item (coditem serial primary key, nome varchar(40), obs text);");
    const bool utf8 = banco.codificacao() == QLatin1String("UTF8");
    const bool win = banco.codificacao() == QLatin1String("WIN1252");
    const struct {
        QString nome;
        QString obs;
        QString recusa;  // empty: saved
    } casos[] = {
        {"São João d'Aliança", "ç ñ ü ÿ ß", ""},
        {"Ponte\u00A0Alta", "", ""},
        {"Ilha ā", "", utf8 ? "" : "O campo 'Nome' contém caracteres que o banco de dados (%1) não aceita: ā"},
        {"Fim…", "", utf8 || win ? "" : "O campo 'Nome' contém caracteres que o banco de dados (%1) não aceita: …"},
        {"Ok", "x\u1680y\u0085", utf8 ? "" : win ? "O campo 'obs' contém caracteres que o banco de dados (%1) "
                                                   "não aceita: U+1680 U+0085"
                                                 : "O campo 'obs' contém caracteres que o banco de dados (%1) "
                                                   "não aceita: U+1680"},
    };
    TConexao con;
    Conecta(con, banco);
    TConsulta q(&con);
    q.SetSQL("select coditem, nome, obs, cast('' as text) as calculada from item");
    q.DeclaraCampo("nome").SetDisplayLabel("Nome");
    q.Open();
    int gravados = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(s(c.nome));
        q.Append();
        q.FieldByName("nome").SetAsString(c.nome);
        q.FieldByName("obs").SetAsString(c.obs);
        q.FieldByName("calculada").SetAsString(QStringLiteral("ā \u1680"));  // never written
        if (c.recusa.isEmpty()) {
            q.Post();
            ++gravados;
            EXPECT_EQ(banco.consulta(QStringLiteral("select nome || '|' || coalesce(obs, '') from item "
                                                    "where coditem = %1")
                                         .arg(q.FieldByName("coditem").AsInteger())),
                      c.nome + "|" + c.obs);
        } else {
            try {
                q.Post();
                ADD_FAILURE() << "gravou";
            } catch (const EDatabaseError& e) {
                EXPECT_EQ(e.Message(), c.recusa.arg(banco.codificacao()));
            }
            EXPECT_EQ(q.State(), TDataSetState::dsInsert);
            q.Cancel();
        }
        EXPECT_EQ(banco.consulta("select count(*) from item").toInt(), gravados);
    }
}

// A text longer than its column holds is refused before anything is sent,
// naming the field, in the database's own measure: characters, and bytes on
// SQL_ASCII (where "Ç" takes two); blanks at the end past the length are no
// reason (the server drops them). The server itself takes exactly what the
// program lets through and refuses the rest.
class ComprimentoPg : public ::testing::TestWithParam<CodificacaoTeste> {};

TEST_P(ComprimentoPg, TextoMaiorQueAColunaRecusadoNaMedidaDoBanco) {
    BancoTestePg banco("comprimento", QString(), GetParam());
    banco.executa("create table item (coditem serial primary key, nome varchar(5), sigla char(3));");
    const bool bytes = banco.codificacao() == QLatin1String("SQL_ASCII");
    const bool todos = bytes || banco.codificacao() == QLatin1String("UTF8");  // holds any character
    const struct {
        QString nome;
        QString sigla;
        int cabe;  // 0: both fit; 1: nome is too long; 2: sigla is
        int cabeEmBytes;
        bool soQuemGuardaTudo = false;
    } casos[] = {
        {"ABCDE", "ABC", 0, 0},
        {"ABCDEF", "", 1, 1},
        {"ÇÃOÇÃ", "ÇÃ", 0, 1},     // 5 characters, 10 bytes
        {"ABÇ", "ÇÃO", 0, 2},       // the sigla takes 6 bytes
        {"ABCDE   ", "AB   ", 0, 0},  // blanks past the length dropped by the server
        {"ABÇ  ", "Ç  ", 0, 0},       // 6 bytes with the blanks, 4 without
        {"ABCD ç", "", 1, 1},
        {"😀😀😀😀😀", "", 0, 1, true},  // 10 UTF-16 units, 20 bytes
    };
    TConexao con, outra;
    Conecta(con, banco);
    Conecta(outra, banco);
    TConsulta q(&con);
    q.SetSQL("select coditem, nome, sigla from item");
    q.DeclaraCampo("nome").SetDisplayLabel("Nome");
    q.DeclaraCampo("sigla").SetDisplayLabel("Sigla");
    q.Open();
    for (const auto& c : casos) {
        if (c.soQuemGuardaTudo && !todos) continue;
        SCOPED_TRACE(s(c.nome + "|" + c.sigla));
        const int longo = bytes ? c.cabeEmBytes : c.cabe;
        const QString antes = banco.consulta("select count(*) from item");
        q.Append();
        q.FieldByName("nome").SetAsString(c.nome);
        q.FieldByName("sigla").SetAsString(c.sigla);
        QString recusa;
        try {
            q.VerificaCaracteresDoBanco(true);  // as the forms' exact save checks
            q.Post();
        } catch (const EDatabaseError& e) {
            recusa = e.Message();
            q.Cancel();
        }
        bool servidorRecusa = false;
        try {
            outra.Execute("insert into item (nome, sigla) values (:nome, :sigla)",
                          {{"nome", Variant(c.nome)}, {"sigla", Variant(c.sigla)}});
        } catch (const EDatabaseError& e) {
            servidorRecusa = true;
            EXPECT_TRUE(e.Message().contains("too long")) << s(e.Message());
        }
        EXPECT_EQ(servidorRecusa, longo != 0) << "the server's own measure";
        if (longo == 0) {
            EXPECT_EQ(recusa, QString());
            continue;
        }
        const QString campo = longo == 1 ? "Nome" : "Sigla";
        const QString texto = longo == 1 ? c.nome : c.sigla;
        const int maximo = longo == 1 ? 5 : 3;
        EXPECT_EQ(recusa, MensagemTextoLongoParaOBanco(campo, maximo, ComprimentoNoBanco(texto, banco.codificacao()),
                                                       banco.codificacao()));
        EXPECT_TRUE(recusa.startsWith(QStringLiteral("O campo '%1' aceita no máximo %2 %3 no banco de dados (%4)")
                                          .arg(campo)
                                          .arg(maximo)
                                          .arg(bytes ? "bytes" : "caracteres", banco.codificacao())))
            << s(recusa);
        EXPECT_EQ(banco.consulta("select count(*) from item"), QString::number(antes.toInt() + (servidorRecusa ? 0 : 1)));
    }
    EXPECT_EQ(ComprimentoNoBanco(QStringLiteral("SÃO JOÃO DA BOA VISTA DO ÇÃOÇÃOÇÃOÇÃO"), "SQL_ASCII"), 47);
    EXPECT_EQ(ComprimentoNoBanco(QStringLiteral("SÃO JOÃO DA BOA VISTA DO ÇÃOÇÃOÇÃOÇÃO"), "LATIN1"), 37);
}

INSTANTIATE_TEST_SUITE_P(Codificacoes, ComprimentoPg,
                         ::testing::Values(CodificacaoTeste::Utf8, CodificacaoTeste::Latin1, CodificacaoTeste::Win1252,
                                           CodificacaoTeste::SqlAscii),
                         [](const ::testing::TestParamInfo<CodificacaoTeste>& i) {
                             return NomeCodificacao(i.param).toStdString();
                         });

// A search typed by the user with a character the database cannot hold:
// the server refuses it, and the message says so plainly; the session stays
// usable.
TEST_P(CodificacaoPg, PesquisaComCaractereQueOBancoNaoGuarda) {
    BancoTestePg banco("codificacao_pesquisa", QString(), GetParam());
    banco.executa("create table item (coditem serial primary key, nome varchar(40));"
                  "insert into item (nome) values ('Ação');");
    const bool utf8 = banco.codificacao() == QLatin1String("UTF8");
    TConexao con;
    Conecta(con, banco);
    TConsulta q(&con);
    q.SetSQL("select coditem from item where nome like :nome");
    q.ParamByName("nome").SetAsString(QStringLiteral("%ā%"));
    if (utf8) {
        q.Open();
        EXPECT_TRUE(q.IsEmpty());
    } else {
        try {
            q.Open();
            ADD_FAILURE() << "abriu";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("O texto informado contém caracteres que o banco de dados (%1) não "
                                                  "aceita: ā")
                                       .arg(banco.codificacao()));
        }
    }
    try {
        con.ExecuteScalar("select count(*) from item where nome = :n", {{"n", Variant(QStringLiteral("ā"))}});
        EXPECT_TRUE(utf8);
    } catch (const EDatabaseError& e) {
        EXPECT_FALSE(utf8);
        EXPECT_TRUE(e.Message().startsWith("O texto informado contém caracteres")) << s(e.Message());
    }
    q.Close();
    q.ParamByName("nome").SetAsString(QStringLiteral("Aç%"));
    q.Open();
    EXPECT_EQ(q.RecordCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Codificacoes, CodificacaoPg, ::testing::ValuesIn(TodasCodificacoes),
                         [](const ::testing::TestParamInfo<CodificacaoTeste>& i) {
                             return NomeCodificacao(i.param).toStdString();
                         });

}  // namespace

namespace {

// One case family per letter, whatever letter the family is reached by: a
// capital whose small letter has no capital of its own in one character
// (ẞ and ß), the dotted and dotless I of Turkish, the Kelvin and Ångström
// signs, the micro sign. The program's fold takes every member to the same
// letter; letters of different families stay apart.
TEST(CodificacaoBanco, FamiliasDeCaixa) {
    const struct {
        QString a, b;
        bool iguais;
    } casos[] = {
        {"straße", "STRAẞE", true},
        {"STRAẞE", "Straße", true},
        {"straße", "STRASSE", false},
        {"İlha", "ilha", true},
        {"ılha", "ILHA", true},
        {"İLHA", "ılha", true},
        {"\u212Aelvin", "kelvin", true},
        {"\u212Aelvin", "KELVIN", true},
        {"\u212Bngstrom", "ångstrom", true},
        {"\u00B5g", "\u039CG", true},
        {"são josé", "SÃO JOSÉ", true},
        {"çaraí", "ÇARAÍ", true},
        {"ÿpiranga", "Ÿpiranga", true},
        {"avô", "AVÕ", false},
        {"Æther", "æTHER", true},
        {"\U00010428", "\U00010400", true},  // Deseret, beyond the BMP
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(s(c.a + " / " + c.b));
        EXPECT_EQ(DobraTexto(c.a) == DobraTexto(c.b), c.iguais) << s(DobraTexto(c.a)) << " " << s(DobraTexto(c.b));
        // The server's rule for a UTF8 database is the same family's letter.
        const QList<uint> a = c.a.toUcs4(), b = c.b.toUcs4();
        bool todas = a.size() == b.size();
        for (qsizetype i = 0; todas && i < a.size(); ++i)
            todas = LetraDaFamilia("UTF8", a[i]) == LetraDaFamilia("UTF8", b[i]);
        EXPECT_EQ(todas, c.iguais);
    }
    // What the server folds is what the program folds: every letter's
    // family letter is its fold.
    for (const char32_t c : LetrasComOutraCaixa("UTF8").toUcs4())
        ASSERT_EQ(DobraTexto(QString::fromUcs4(&c, 1)).toUcs4().value(0), LetraDaFamilia("UTF8", c))
            << std::hex << static_cast<unsigned>(c);
    // A SQL_ASCII database keeps bytes: nothing is asked of its upper(), and
    // the fold is upper() alone, in the program too: ASCII letters only.
    EXPECT_TRUE(LetrasComOutraCaixa("SQL_ASCII").isEmpty());
    const TDobraCaixa bytes = DobraCaixaDoServidor("SQL_ASCII", QString(), QString());
    EXPECT_FALSE(bytes.Traduz());
    EXPECT_EQ(bytes.Texto("avõ São"), "AVõ SãO");
    EXPECT_NE(bytes.Texto("avõ"), bytes.Texto("AVÕ"));
    EXPECT_EQ(TDobraCaixa().Texto("avõ"), TDobraCaixa().Texto("AVÕ"));
}

// The fold is the session's database's: a connection moved to a database of
// another encoding (connected, or moved while closed) folds as a connection
// opened there does, and its searches there run.
TEST(CodificacaoBanco, DobraSegueOBancoDaConexao) {
    BancoTestePg utf8("dobra_utf8", QString(), CodificacaoTeste::Utf8);
    BancoTestePg latin1("dobra_latin1", QString(), CodificacaoTeste::Latin1);
    for (const BancoTestePg* b : {&utf8, &latin1})
        b->executa("create table item (coditem serial primary key, nome varchar(20));"
                   "insert into item (nome) values ('SÃO JOSÉ');");
    TConexao soLatin1;
    Conecta(soLatin1, latin1);
    const TDobraCaixa dobraLatin1 = soLatin1.DobraCaixa();
    TConexao soUtf8;
    Conecta(soUtf8, utf8);
    const TDobraCaixa dobraUtf8 = soUtf8.DobraCaixa();
    ASSERT_NE(dobraLatin1, dobraUtf8);

    const auto achados = [](TConexao& con, const QString& texto) {
        const TDobraCaixa& d = con.DobraCaixa();
        TConsulta q(&con);
        q.SetSQL(QStringLiteral("select count(*) from item where %1 = %2")
                     .arg(d.Sql("nome", "caixa"), d.Sql("cast(:texto as text)", "caixa")));
        q.ParamByName("texto").SetAsString(texto);
        for (const auto& [nome, valor] : d.Parametros("caixa")) q.ParamByName(nome).SetValorQt(valor);
        q.Open();
        return q.Field(0).AsInteger();
    };
    for (const bool fechada : {false, true}) {
        SCOPED_TRACE(fechada ? "movida fechada" : "movida conectada");
        TConexao con;
        Conecta(con, utf8);
        EXPECT_EQ(con.DobraCaixa(), dobraUtf8);
        EXPECT_EQ(achados(con, "são josé"), 1);
        if (fechada) con.Disconnect();
        con.SetDatabase(latin1.nome());
        if (fechada) con.Connect();
        EXPECT_EQ(con.CodificacaoBanco(), "LATIN1");
        EXPECT_EQ(con.DobraCaixa(), dobraLatin1);
        EXPECT_EQ(achados(con, "são josé"), 1);
        con.SetDatabase(utf8.nome());
        EXPECT_EQ(con.DobraCaixa(), dobraUtf8);
    }
}

}  // namespace
