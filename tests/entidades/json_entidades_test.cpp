// The JSON form of the real entities and of the synchronisation envelope:
// golden texts (the contract with the peers), an order with its items,
// extras, options and payments through JSON and back, the envelope read from
// a request, and its file.
#include "entidades/Mesa.h"
#include "orm/AtualizacaoApp.h"
#include "orm/datahoratexto.h"
#include "orm/json/jsonbr.h"
#include "plataforma/datahora.h"
#include "plataforma/formatos.h"
#include "plataforma/padroes.h"
#include "compactacao/zlibframework.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

// Lets googletest print a QString in failure messages as its UTF-8 text between double quotes,
// instead of as raw bytes.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Builds the number that the entities keep in their valor members, from a QDate and a QTime
// through ParaDataHoraNumero. The time parts default to zero, so Quando(2024, 1, 1) is midnight of
// that day.
double Quando(int a, int m, int d, int h = 0, int n = 0, int s = 0) {
    return ParaDataHoraNumero(QDate(a, m, d), QTime(h, n, s));
}

class JsonEntidades : public ::testing::Test {
protected:
    // The golden texts hold formatted numbers and dates. Each test therefore starts from a
    // default-constructed TFormatSettings, whatever an earlier test set, and TearDown puts the
    // saved settings back.
    void SetUp() override {
        salvo_ = FormatSettings();
        FormatSettings() = TFormatSettings();
    }
    void TearDown() override { FormatSettings() = salvo_; }
    TFormatSettings salvo_;
};

// A table whose order is filled in. The table's own Codpedido stays 0 while the order's CodPedido
// is 7, so the golden text has "codpedido":0 at the outer level and 7 inside "pedido".
std::unique_ptr<TMesa> MesaComPedido() {
    auto m = std::make_unique<TMesa>();
    m->Codmesa = 1;
    m->Nome = "1";
    m->Status = "OCUPADA";
    m->Pedido = std::make_shared<TPedido>();
    m->Pedido->CodPedido = 7;
    m->Pedido->Codmesa = 1;
    m->Pedido->Dataemisao = TDate(Quando(2024, 1, 1));
    m->Pedido->Datahoraabertura = TDateTime(Quando(2024, 1, 1, 5, 0, 30));
    m->Pedido->ValorTotalGeral = 12.5;
    m->Pedido->Situacao = "ABERTO";
    return m;
}

}  // namespace

// The golden text fixes both the member order and the defaults: empty strings as "", the absent
// order and the unset dataultimoitem as null, and numbers as 0.
TEST_F(JsonEntidades, MesaNova) {
    TMesa m;
    m.Codmesa = 12;
    m.Nome = "10";
    m.Status = "LIVRE";
    EXPECT_EQ(m.ToJSON(),
              "{\"codmesa\":12,\"nome\":\"10\",\"status\":\"LIVRE\",\"nomecliente\":\"\",\"fecharmesa\":false,"
              "\"codpedido\":0,\"numpessoas\":0,\"garcom\":\"\",\"pedido\":null,\"producaopendente\":false,"
              "\"codvendedor\":0,\"valortotalgeral\":0,\"totalpago\":0,\"dataultimoitem\":null,"
              "\"telefonecliente\":\"\",\"nomecliente2\":\"\",\"qtdrodizio\":0}");

    // Reading: names without regard to letter case, unknown members ignored.
    TMesa lida;
    // "Nome" and "GARCOM" reach Nome and Garcom although their letter case differs, and the
    // unknown "outro" is skipped without error.
    lida.Parse("{\"codmesa\":7,\"Nome\":\"A1\",\"GARCOM\":\"Zé\",\"outro\":1,\"pedido\":{\"codpedido\":3}}");
    EXPECT_EQ(lida.Codmesa, 7);
    EXPECT_EQ(lida.Nome, "A1");
    EXPECT_EQ(lida.Garcom, QString::fromUtf8("Zé"));
    EXPECT_FALSE(lida.Pedido);  // never created by the reader
    try {
        // A null for an integer member throws an Exception whose message names the property. The
        // check after the catch shows that Codmesa keeps the 7 from the earlier parse.
        lida.Parse("{\"codmesa\":null}");
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(),
                  "Erro no SetValue() da propriedade [Codmesa]\r\nUm valor nulo não é válido para o tipo número inteiro.");
    }
    EXPECT_EQ(lida.Codmesa, 7);

    // A text the gzip road cannot encode fails with the wrapper's hint.
    lida.Nome = QString(QChar(0xDC00));
    try {
        lida.ToGzip();
        ADD_FAILURE();
    } catch (const EZLibException& e) {
        EXPECT_TRUE(e.EncodingFail());
        EXPECT_EQ(e.Hint(), QString::fromUtf8("Verificar se o valor passado no parâmetro pode ser condificado."));
    }
}

TEST_F(JsonEntidades, EnvelopeNovoEPaginaComPedido) {
    TAtualizacaoApp<TMesa> novo;
    // A fresh envelope: both dates are null, Dados is null because no list was created, and every
    // count is 0.
    EXPECT_EQ(novo.ToJSON(),
              "{\"datainicio\":null,\"maxdate\":null,\"pagina\":0,\"empresa_id\":0,\"dados\":null,\"qtdpagina\":0,"
              "\"qtdregistros\":0}");

    TAtualizacaoApp<TMesa> pagina;
    pagina.DataInicio = TDateTime(Quando(2024, 1, 1, 5, 1));
    // MaxDate is copied from DataInicio, so both members read "2024-01-01 05:01:00".
    pagina.MaxDate = pagina.DataInicio;
    pagina.Pagina = 1;
    pagina.QtdPagina = 1;
    pagina.QtdRegistros = 1;
    // The list must be made before anything is added to it. Add receives the table as the
    // unique_ptr returned by MesaComPedido.
    pagina.Dados = std::make_shared<TObjectList<TMesa>>();
    pagina.Dados->Add(MesaComPedido());
    // The separators differ by level. The envelope's own members are joined by ",", while each
    // entity inside "dados" joins its members with ", ". Date-times are written as "yyyy-mm-dd
    // hh:nn:ss", the plain date dataemisao as "yyyy-mm-dd", and unset dates as null.
    const QString esperado =
        "{\"datainicio\":\"2024-01-01 05:01:00\",\"maxdate\":\"2024-01-01 05:01:00\",\"pagina\":1,\"empresa_id\":0,"
        "\"dados\":[{\"codmesa\":1, \"nome\":\"1\", \"status\":\"OCUPADA\", \"nomecliente\":\"\", \"fecharmesa\":false, "
        "\"codpedido\":0, \"numpessoas\":0, \"garcom\":\"\", \"pedido\":{\"codpedido\":7, \"acrescimo\":0, "
        "\"acrescimopedido\":0, \"cancelado\":false, \"codmesa\":1, \"codvendedor\":0, \"dataemisao\":\"2024-01-01\", "
        "\"datahoraabertura\":\"2024-01-01 05:00:30\", \"datahorafechamento\":null, \"datasaida\":null, "
        "\"descontopedido\":0, \"exportado\":false, \"fechado\":false, \"horasaida\":\"\", \"localizacao\":\"\", "
        "\"numpessoas\":0, \"troco\":0, \"valortotalcomissao\":0, \"valortotalnf\":0, \"valortotalproduto\":0, "
        "\"valortotalprod\":0, \"zerarcomissao\":false, \"valortotalgeral\":12.5, \"produtos\":null, "
        "\"pagamentos\":null, \"situacao\":\"ABERTO\", \"motivocancelamentopedido\":\"\", \"nomemesacliente\":\"\", "
        "\"codcliente\":0, \"codvenda\":0, \"cnpjcpf\":\"\", \"razaosocialnome\":\"\", \"numeronf\":0, "
        "\"dfe_status\":\"\", \"telefone\":\"\", \"email\":\"\", \"codcupomdesconto\":0, \"valorcupomdesconto\":0, "
        "\"telefonecliente\":\"\", \"qtdrodizio\":0, \"nomecliente2\":\"\"}, \"producaopendente\":false, "
        "\"codvendedor\":0, \"valortotalgeral\":0, \"totalpago\":0, \"dataultimoitem\":null, \"telefonecliente\":\"\", "
        "\"nomecliente2\":\"\", \"qtdrodizio\":0}],\"qtdpagina\":1,\"qtdregistros\":1}";
    EXPECT_EQ(pagina.ToJSON(), esperado);
    // The data-access object's writer keeps the zero dates as the string "null".
    EXPECT_TRUE(TJsonBrObject::ObjectToJson(&pagina).contains("\"datahorafechamento\":\"null\", \"datasaida\":\"null\""));

    // A peer's envelope with a list to fill.
    TAtualizacaoApp<TMesa> lida;
    // The reader creates no list of its own, so Dados must exist before Parse for the page's
    // tables to be read into it.
    lida.Dados = std::make_shared<TObjectList<TMesa>>();
    lida.Parse(esperado);
    ASSERT_EQ(lida.Dados->Count(), 1);
    EXPECT_EQ((*lida.Dados)[0].Status, "OCUPADA");
    // The nested order in the text is not read, because the table's Pedido was never created.
    EXPECT_FALSE((*lida.Dados)[0].Pedido);
    // The date-time text read back gives exactly the number that Quando computed, so an exact
    // comparison holds here.
    EXPECT_EQ(lida.MaxDate.valor, Quando(2024, 1, 1, 5, 1));
}

TEST_F(JsonEntidades, EnvelopeDaRequisicao) {
    // The parameter name "ATUALIZACAO" is in capitals here and in lower case in the last check,
    // and both are found. Inside the JSON, "dataInicio" reaches DataInicio in the same way.
    const TParametrosRequisicao params{{"outro", "x"},
                                       {"ATUALIZACAO", "{\"dataInicio\":\"2024-02-03 04:05:06\",\"pagina\":2,"
                                                       "\"empresa_id\":99,\"dados\":[{\"codmesa\":1}]}"}};
    // The static Parse takes the request parameters and a company number and returns a new
    // envelope. The 5 passed here replaces the 99 written in the text.
    auto env = TAtualizacaoApp<TMesa>::Parse(params, 5);
    EXPECT_EQ(env->DataInicio.valor, Quando(2024, 2, 3, 4, 5, 6));
    EXPECT_EQ(env->Pagina, 2);
    EXPECT_EQ(env->Empresa_id, 5);  // the service's company, whatever the text said
    EXPECT_FALSE(env->Dados);       // the reader creates no list
    // With no such parameter, a plain Exception is thrown. With the parameter present but its JSON
    // cut short, the parser's EJsonBrException comes out instead.
    EXPECT_THROW(TAtualizacaoApp<TMesa>::Parse(TParametrosRequisicao{{"x", "{}"}}, 1), Exception);
    EXPECT_THROW(TAtualizacaoApp<TMesa>::Parse(TParametrosRequisicao{{"atualizacao", "{\"pagina\":"}}, 1),
                 EJsonBrException);
}

TEST_F(JsonEntidades, PedidoComItensIdaEVolta) {
    TPedido p;
    p.CodPedido = 77;
    p.Dataemisao = TDate(Quando(2024, 12, 31));
    p.Datahoraabertura = TDateTime(Quando(2024, 12, 31, 23, 59, 59));
    p.ValorTotalGeral = 1234.56;
    // A line break, quotes, a backslash and non-ASCII letters all go through JSON escaping and
    // must come back unchanged.
    p.MotivoCancelamentoPedido = QString::fromUtf8("linha 1\r\nlinha \"2\" \\ ção");
    p.Produtos = std::make_shared<TObjectList<TProdutoPedido>>();
    p.Pagamentos = std::make_shared<TObjectList<TPagamentoParcial>>();
    // Two items: i = 1 and 2 give quantities 1.5 and 3.0, insertion times 20:01 and 20:02,
    // codproduto 101 and 102, and option codes 1 and 2.
    for (int i = 1; i <= 2; ++i) {
        TProdutoPedido* item = p.Produtos->AdicionaNovo();
        item->Sequencia = i;
        item->Codproduto = 100 + i;
        item->Quantidade = 1.5 * i;
        item->Valorunitario = 9.99;
        item->Datahorainsercao = TDateTime(Quando(2024, 12, 31, 20, i));
        item->Observacoes = "sem gelo";
        // Acrescimos and Opcoes already exist at this point, because the item's constructor
        // creates them.
        TAcrescimo* a = item->Acrescimos->AdicionaNovo();
        a->Descricao = "Bacon";
        a->Quantidade = 2;
        TOpcoesItens* o = item->Opcoes->AdicionaNovo();
        o->Codopcoesitens = i;
        o->Descricao = "Ao ponto";
    }
    TPagamentoParcial* pg = p.Pagamentos->AdicionaNovo();
    pg->Valorpago = 50.25;
    // The time is built on the date 1899-12-30, and it is written out with that date part, as the
    // check on horapagamento shows.
    pg->Horapagamento = TTime(Quando(1899, 12, 30, 21, 15));
    pg->Pix_txid = "E123";

    const QString json = p.ToJSON();
    EXPECT_TRUE(json.contains("\"produtos\":[{\"sequencia\":1, \"codproduto\":101, "));
    EXPECT_TRUE(json.contains("\"acrescimos\":[{\"codproduto\":0, \"descricao\":\"Bacon\", \"preco\":0, \"quantidade\":2, "));
    // The option with code 2 belongs to the second item, so this finds the list written inside
    // that item.
    EXPECT_TRUE(json.contains("\"opcoes\":[{\"codopcoesitens\":2, \"codgrupoopcoes\":0, \"descricao\":\"Ao ponto\"}]"));
    EXPECT_TRUE(json.contains("\"horapagamento\":\"1899-12-30 21:15:00\""));
    // The order's unset datasaida is written as null and is followed by further members.
    EXPECT_TRUE(json.contains("\"datasaida\":null,"));

    // Read into an order whose lists exist (the reader creates none).
    TPedido lido;
    // As with the envelope, the reader fills the order's lists but does not create them.
    lido.Produtos = std::make_shared<TObjectList<TProdutoPedido>>();
    lido.Pagamentos = std::make_shared<TObjectList<TPagamentoParcial>>();
    lido.Parse(json);
    // Writing the parsed order again yields the same text, so the round trip loses and reorders
    // nothing.
    EXPECT_EQ(lido.ToJSON(), json);
    ASSERT_EQ(lido.Produtos->Count(), 2);
    const TProdutoPedido& segundo = (*lido.Produtos)[1];
    // 1.5 times 2 is exactly 3.0 in binary floating point, so an exact comparison holds.
    EXPECT_EQ(segundo.Quantidade, 3.0);
    EXPECT_EQ(segundo.Datahorainsercao.valor, Quando(2024, 12, 31, 20, 2));
    ASSERT_EQ(segundo.Acrescimos->Count(), 1);  // the item's constructor made its lists
    EXPECT_EQ((*segundo.Acrescimos)[0].Descricao, "Bacon");
    // GetObs joins the observations, the extras and the options with CRLF, each under its own
    // label. The extra's quantity 2 is shown as "2,00".
    EXPECT_EQ(segundo.GetObs(), QString::fromUtf8("OBS: sem gelo\r\nACRESC: 2,00 - Bacon\r\nOPÇÕES: Ao ponto"));
    EXPECT_DOUBLE_EQ((*lido.Pagamentos)[0].Horapagamento.valor, Quando(1899, 12, 30, 21, 15));
    EXPECT_EQ(lido.MotivoCancelamentoPedido, p.MotivoCancelamentoPedido);

    // The gzip text holds the same JSON.
    EXPECT_EQ(NovoZLibBase64()->Decompress().GZip().Text(p.ToGzip())->AsString(), json);
}

TEST_F(JsonEntidades, ArquivoDoEnvelope) {
    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    // SaveToFile writes into the program folder, which is set here to the temporary folder.
    // Restaura clears it when the test leaves scope, even through an early ASSERT return.
    DefinePastaPrograma(pasta.path());
    struct Restaura {
        ~Restaura() { DefinePastaPrograma(QString()); }
    } restaura;
    TAtualizacaoApp<TMesa> env;
    env.Pagina = 3;
    // The stamp has minute resolution. It is taken before and after the save, and the name may
    // carry either one, in case the minute turns during the call.
    auto carimbo = [] { return FormataDataHora(QStringLiteral("dd_mm_yyyy-hh_nn"), Agora().valor); };
    const QString antes = carimbo();
    // The returned name is relative: the text given, an underscore, the stamp and ".json". The
    // folder is joined on again for loading.
    const QString nome = env.SaveToFile("Mesa%s");  // used literally
    const QString depois = carimbo();
    EXPECT_TRUE(nome == "Mesa%s_" + antes + ".json" || nome == "Mesa%s_" + depois + ".json") << nome.toStdString();
    TAtualizacaoApp<TMesa> lido;
    lido.LoadFromFile(pasta.filePath(nome));
    EXPECT_EQ(lido.Pagina, 3);
}
