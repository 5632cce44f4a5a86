// Saved reports and grid prints against the real PostgreSQL: the print
// query with its bound filters, the filter prompt and the orientation
// prompt driven as a user does, the page document, the preview and its PDF.
#include "apoio/bancoteste.h"
#include "apoio/suitepg.h"
#include "apoio/gravadordialogos.h"
#include "apoio/roteiromodal.h"
#include "plataforma/conexao.h"
#include "plataforma/consulta.h"
#include "relatorios/editfiltroc.h"
#include "relatorios/filtro.h"
#include "relatorios/filtrorelatorio.h"
#include "relatorios/fontelinhas.h"
#include "relatorios/impressao.h"
#include "relatorios/selecionaorientacao.h"
#include "relatorios/visualizacao.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPrintPreviewWidget>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <algorithm>
#include <memory>
#include <type_traits>
#include <variant>

namespace {

// Turns a QString into a std::string so gtest failure messages show readable text instead of an
// object dump.
std::string s(const QString& t) { return t.toStdString(); }

// The city list's query: its own WHERE hides every city, the report does not.
const char* const SqlModulo =
    "select c.codcidade, c.nomecidade, c.uf, c.codcidade * 1.5 as area, date '2024-01-01' + c.codcidade as fundacao, "
    "c.regiao from cidade c where c.uf = 'XX' order by c.codcidade";

// Tests on a PostgreSQL database that is built once for the whole suite and shared by every test.
// Each test gets a freshly opened city-list query, and every saved filter and sort order is
// cleared before it runs.
class ImpressaoPg : public SuitePg<ImpressaoPg> {
protected:
    // Builds 120 cities. Codes 1 to 118 are generated, with even codes in GO and odd codes in TO.
    // Codes 119 and 120 are in MG and have an apostrophe and a percent sign in their names. Later
    // sums such as 1+…+120 = 7260 depend on the codes running 1 to 120. Report 1 has six columns:
    // "uf" is hidden, "Dobro" is twice the code, and "Quebra" divides by zero. The report name,
    // with its brackets and tags, is checked word for word in the title band and in the PDF text.
    static void SetUpTestSuite() {
        CriaBanco("relatorios", "base_migrada.sql",
            "insert into cidade (nomecidade, uf) select 'Cidade ' || lpad(g::text, 3, '0'), "
            " case when g % 2 = 0 then 'GO' else 'TO' end from generate_series(1, 118) g;"
            "insert into cidade (nomecidade, uf) values ('D''Ávila', 'MG'), ('100% Verde', 'MG');"
            "update cidade set regiao = case when codcidade < 117 then 'Centro-Oeste' when codcidade = 117"
            " then 'Norte' end;"  // none in 118 to 120
            "insert into relatorio (nomerelatorio, modulo, orientacao, tamanhofonte, zebrado)"
            " values ('Cidades [todas] <i>x</i>', 'Cidade', 'Retrato', 10, true);"
            "insert into relatoriocampo (codrelatorio, campo, caption, posicao, visivel, largura, totalizar, tipocampo,"
            " alinhamento, formula, formato) values"
            " (1, 'codcidade', 'Código', 0, true, 50, true, 'TIntegerField', 'Direita', '', 'Nenhuma'),"
            " (1, 'nomecidade', 'Cidade', 1, true, 200, false, 'TStringField', 'Esquerda', '', 'Nenhuma'),"
            " (1, 'uf', 'UF', 2, false, 30, false, 'TStringField', 'Esquerda', '', 'Nenhuma'),"
            " (1, 'area', 'Área', 3, true, 80, true, 'TFloatField', 'Direita', '', 'R$ 2 Casas Decimais'),"
            " (1, '', 'Dobro', 4, true, 64, false, 'Calculado', 'Direita', ' \"código\" * 2 ', 'Nenhuma'),"
            " (1, '', 'Quebra', 5, true, 64, false, 'Calculado', 'Direita', '\"Código\" / 0', 'Nenhuma');");
    }
    // Opening the module query here gives each test its own cursor on the same connection.
    // Deleting filters and sort orders keeps a test that inserted them from changing report 1 for
    // the tests that follow.
    void SetUp() override {
        SuitePg::SetUp();
        modulo_ = std::make_unique<TConsulta>(con_.get());
        modulo_->SetSQL(SqlModulo);
        modulo_->Open();
        banco_->executa("delete from relatoriofiltro; delete from relatorioordenacao;");
    }

    // Reads "codcidade" from every row in the query's own order, with no sorting. This is what
    // lets the tests check the ORDER BY that the report adds.
    static QList<int> codigos(TConsulta& q) {
        QList<int> r;
        TLinhasConsulta linhas(q);
        const int c = linhas.IndiceCampo("codcidade");
        for (bool ha = linhas.Primeiro(); ha; ha = linhas.Proximo()) r << linhas.Valor(c).toInt();
        return r;
    }

    // The module query whose "uf = 'XX'" matches no city. Every report query is prepared from it.
    std::unique_ptr<TConsulta> modulo_;
};

// Report 1 loads as stored. Of its six columns, five are visible because "uf" is hidden. The two
// calculated columns are not among those the calculation uses. Asking for a code that does not
// exist returns an empty definition with code 0, and no exception.
TEST_F(ImpressaoPg, CarregaDefinicao) {
    const TDefinicaoRelatorio d = CarregaDefinicaoRelatorio(*con_, 1);
    EXPECT_EQ(d.codigo, 1);
    EXPECT_EQ(s(d.nome), "Cidades [todas] <i>x</i>");
    EXPECT_FALSE(d.Paisagem());
    ASSERT_EQ(d.campos.size(), 6u);
    EXPECT_EQ(d.CamposVisiveis().size(), 5u);
    ASSERT_EQ(d.CamposCalculo().size(), 2u);  // numeric and visible, by caption
    EXPECT_EQ(s(d.CamposCalculo()[0].caption), "Código");
    EXPECT_EQ(s(d.CamposCalculo()[1].caption), "Área");
    EXPECT_EQ(CarregaDefinicaoRelatorio(*con_, 999).codigo, 0);
}

// A stored font size is read as stored and prints as stored wherever its
// rows fit the page (37, 100, 200 on portrait paper): only a size that
// cannot print is changed at print, to the nearest one that does: zero or
// less to 1, a size whose rows are taller than the page to the largest that
// fits (211 on portrait, 147 on landscape paper). No size stored reads as
// the designed 10. Every row is printed once, whole, above its page's
// footer.
TEST_F(ImpressaoPg, TamanhoDeFonteGuardadoImprimeComoGuardado) {
    // `guardado` is SQL text placed straight into the UPDATE, so "null" stores NULL and "-3"
    // stores a negative number. `lido` is what CarregaDefinicaoRelatorio reads back. `impresso` is
    // the point size of the laid-out columns.
    const struct {
        const char* guardado;
        const char* orientacao;
        int lido;
        int impresso;
    } casos[] = {
        {"10", "Retrato", 10, 10},    {"6", "Retrato", 6, 6},        {"36", "Retrato", 36, 36},
        {"37", "Retrato", 37, 37},    {"100", "Retrato", 100, 100},  {"200", "Retrato", 200, 200},
        {"5", "Retrato", 5, 5},       {"1", "Retrato", 1, 1},        {"211", "Retrato", 211, 211},
        {"212", "Retrato", 212, 211}, {"5000", "Retrato", 5000, 211}, {"100", "Paisagem", 100, 100},
        {"147", "Paisagem", 147, 147}, {"148", "Paisagem", 148, 147}, {"200", "Paisagem", 200, 147},
        {"0", "Retrato", 0, 1},       {"-3", "Paisagem", -3, 1},     {"null", "Retrato", 10, 10},
    };
    // pages by printed size and orientation, to compare sizes
    QMap<QString, size_t> paginas;
    // Each case rewrites report 1 in the database and then loads it again. This tests the real
    // read path, not a definition edited in memory.
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.guardado) + " " + c.orientacao);
        // `%1` is left unquoted on purpose, so the case text becomes an SQL literal. `%2` is
        // quoted as a string.
        banco_->executa(QStringLiteral("update relatorio set tamanhofonte = %1, orientacao = '%2' where codrelatorio = 1")
                            .arg(c.guardado, c.orientacao));
        const TDefinicaoRelatorio d = CarregaDefinicaoRelatorio(*con_, 1);
        EXPECT_EQ(d.tamanhofonte, c.lido);
        auto q = PreparaConsultaRelatorio(d, *modulo_, {});
        ASSERT_TRUE(q);
        TLinhasConsulta linhas(*q);
        // The company name and the current time go only into the title band. Only the column font
        // and the row height are checked here.
        const TModeloLayout modelo = ModeloRelatorio(d, "ACME", QDateTime::currentDateTime());
        const TDocumentoRelatorio doc = DispoeRelatorio(modelo, linhas);
        ASSERT_FALSE(modelo.colunas.empty());
        EXPECT_DOUBLE_EQ(modelo.colunas.front().fonte.pontos, c.impresso);
        // The data row height follows the printed size, not the stored one. For example, a stored
        // 212 lays out rows of AlturaLinha(211).
        EXPECT_DOUBLE_EQ(modelo.alturaDados, AlturaLinha(c.impresso));
        std::vector<int> impressas;
        // If a page has no page-footer text, the bottom of the page is the limit. Otherwise the
        // top of the footer text box is the limit.
        for (size_t p = 0; p < doc.paginas.size(); ++p) {
            double rodape = doc.alturaPt;
            for (const TPrimitiva& item : doc.paginas[p].itens)
                if (const auto* t = std::get_if<TTextoRelatorio>(&item); t && t->banda == TBanda::RodapePagina)
                    rodape = t->caixa.top();
            for (const TPrimitiva& item : doc.paginas[p].itens) {
                // Line primitives have no box, so one is built from their two end points. Every
                // other primitive has its own `caixa`.
                const QRectF caixa = std::visit(
                    [](const auto& i) {
                        if constexpr (std::is_same_v<std::decay_t<decltype(i)>, TLinhaRelatorio>)
                            return QRectF(i.de, i.ate);
                        else
                            return i.caixa;
                    },
                    item);
                const TBanda banda = std::visit([](const auto& i) { return i.banda; }, item);
                // Only data rows and the report's closing totals band must end above the page
                // footer. Title and header items are not checked.
                if (banda == TBanda::Dados || banda == TBanda::Rodape) {
                    EXPECT_LE(caixa.bottom(), rodape + 1e-6) << "página " << p + 1;
                }
            }
            // Collects the data-row indices of every page. The checks below then need 120 of them,
            // ascending and with no repeats, which means every row printed exactly once and in
            // order.
            for (int l : doc.LinhasDados(static_cast<int>(p))) impressas.push_back(l);
        }
        EXPECT_EQ(impressas.size(), 120u);
        EXPECT_TRUE(std::is_sorted(impressas.begin(), impressas.end()));
        EXPECT_EQ(std::adjacent_find(impressas.begin(), impressas.end()), impressas.end());
        // The key is orientation plus printed size. Cases that clamp to the same size, such as
        // 211, 212 and 5000 on portrait, share one key, and QMap::insert keeps the last page
        // count.
        paginas.insert(QStringLiteral("%1 %2").arg(c.orientacao).arg(c.impresso), doc.paginas.size());
    }
    // At the designed 10 pt, portrait, the 120 rows fill exactly three pages.
    // SemFiltrosImprimeTudoOrdenado expects the same count.
    EXPECT_EQ(paginas.value("Retrato 10"), 3u);
    EXPECT_LT(paginas.value("Retrato 1"), paginas.value("Retrato 10"));
    EXPECT_LT(paginas.value("Retrato 36"), paginas.value("Retrato 100"));
    EXPECT_LT(paginas.value("Retrato 100"), paginas.value("Retrato 200"));
    // One row a page (the first page holds only the title and the header).
    EXPECT_EQ(paginas.value("Retrato 211"), 122u);
    EXPECT_EQ(paginas.value("Paisagem 147"), 122u);
    // Puts back the designed size and orientation, because report 1 is shared with the other tests
    // in the suite.
    banco_->executa("update relatorio set tamanhofonte = 10, orientacao = 'Retrato' where codrelatorio = 1");
}

TEST_F(ImpressaoPg, SemFiltrosImprimeTudoOrdenado) {
    // Sorts by UF ascending and then by city name descending.
    banco_->executa(
        "insert into relatorioordenacao (codrelatorio, campo, caption, decrescente, posicao) values"
        " (1, 'uf', 'UF', false, 0), (1, 'nomecidade', 'Cidade', true, 1);");
    const TDefinicaoRelatorio d = CarregaDefinicaoRelatorio(*con_, 1);
    auto q = PreparaConsultaRelatorio(d, *modulo_, {});
    ASSERT_TRUE(q);
    // The sort reaches the query as its index field list, with a leading space and "desc" after
    // the descending field.
    EXPECT_EQ(q->IndexFieldNames(), " uf,nomecidade desc");
    const QList<int> cods = codigos(*q);
    // The module query's WHERE matches no city, yet all 120 come back. The report's query drops
    // that condition.
    ASSERT_EQ(cods.size(), 120);  // the module's own WHERE is gone
    // GO sorts first. Its cities are the even codes, and by name descending they start at 118,
    // 116, 114.
    EXPECT_EQ(cods.mid(0, 3), (QList<int>{118, 116, 114}));  // GO by name, descending
    // GO holds 59 cities (even codes 2 to 118), so positions 59 and 60 are the first two after GO.
    // Those are the MG pair, which sorts before TO.
    EXPECT_EQ(cods.mid(59, 2), (QList<int>{119, 120}));      // MG: "D'Ávila" before "100% Verde" descending

    TLinhasConsulta linhas(*q);
    // A fixed date and time make the title band's date and time texts predictable.
    const TDocumentoRelatorio doc = DispoeRelatorio(ModeloRelatorio(d, "ACME", QDateTime(QDate(2024, 5, 6), QTime(7, 8, 9))), linhas);
    ASSERT_EQ(doc.paginas.size(), 3u);
    // The title band holds the report name as stored, the company, the date as dd/MM/yyyy and the
    // time as HH:mm:ss.
    EXPECT_EQ(doc.Textos(0, TBanda::Titulo), (QStringList{"Cidades [todas] <i>x</i>", "ACME", "06/05/2024", "07:08:09"}));
    // The column headers repeat on the second page and leave out the hidden "uf".
    EXPECT_EQ(doc.Textos(1, TBanda::CabecalhoPagina), (QStringList{"Código", "Cidade", "Área", "Dobro", "Quebra"}));
    // First row after sorting: code 118, area 118 × 1.5 = 177 formatted as money, and Dobro 236.
    // Quebra has no text because it divides by zero.
    EXPECT_EQ(s(doc.Textos(0, TBanda::Dados).mid(0, 4).join("|")), "118|Cidade 118|R$ 177,00|236");
    // Page numbering reads "page of total".
    EXPECT_EQ(doc.Textos(2, TBanda::RodapePagina), QStringList{"3 de 3"});
    // Totals: codes 1..120 = 7260, area 1.5 x that, the formula's sum twice
    // the codes; the division by zero has no value in any row nor in total.
    EXPECT_EQ(s(doc.Textos(2, TBanda::Rodape).join("|")), "7260|R$ 10.890,00|14520");
}

// A calculated column prints the sum of its formula whatever "Totalizar"
// holds (a stored report keeps the column's default, false): seen on the
// laid-out pages.
TEST_F(ImpressaoPg, ColunaCalculadaSempreTotaliza) {
    // Report 21 has one plain column and one calculated column, code / 1000, with four decimals.
    // "totalizar" starts as false.
    banco_->executa(
        "insert into relatorio (codrelatorio, nomerelatorio, modulo, orientacao, tamanhofonte) values"
        " (21, 'Milhares', 'Cidade', 'Retrato', 10);"
        "insert into relatoriocampo (codrelatorio, campo, caption, posicao, visivel, largura, totalizar, tipocampo,"
        " formula, formato) values"
        " (21, 'codcidade', 'Código', 0, true, 60, false, 'TIntegerField', '', 'Nenhuma'),"
        " (21, '', 'Código / 1000', 1, true, 90, false, 'Calculado', '\"Código\" / 1000', '4 Casas Decimais');");
    // Both values of "Totalizar" must give the same footer total for the calculated column.
    for (const bool totalizar : {false, true}) {
        banco_->executa(QStringLiteral("update relatoriocampo set totalizar = %1 where codrelatorio = 21"
                                       " and tipocampo = 'Calculado'")
                            .arg(totalizar ? "true" : "false"));
        const TDefinicaoRelatorio d = CarregaDefinicaoRelatorio(*con_, 21);
        auto q = PreparaConsultaRelatorio(d, *modulo_, {});
        ASSERT_TRUE(q);
        TLinhasConsulta linhas(*q);
        const TDocumentoRelatorio doc = DispoeRelatorio(ModeloRelatorio(d, "ACME", QDateTime::currentDateTime()), linhas);
        ASSERT_FALSE(doc.paginas.empty());
        const int ultima = static_cast<int>(doc.paginas.size()) - 1;
        // The module query is ordered by code, so the first row is code 1, and 1 / 1000 prints as
        // "0,0010" with the decimal comma.
        EXPECT_EQ(doc.Textos(0, TBanda::Dados).mid(0, 2), (QStringList{"1", "0,0010"})) << totalizar;
        // Codes 1 to 120 add up to 7260.
        EXPECT_EQ(doc.Textos(ultima, TBanda::Rodape), QStringList{"7,2600"}) << totalizar;
    }
    // Removes report 21 so the shared database is back as it was.
    banco_->executa("delete from relatoriocampo where codrelatorio = 21; delete from relatorio where codrelatorio = 21;");
}

struct CasoFiltro {
    const char* tipocampo;
    const char* campo;
    const char* filtro;
    const char* resposta;
    QList<int> codigos;  // empty with `todos`: every city
    bool todos = false;
};

// Worked cases: " 3 " is trimmed and keeps codes 1 and 2. An empty answer disables a numeric,
// float or date filter, and the date mask "__/__/____" counts as empty. An empty answer with
// string "Igual" matches no name, while string "Contém" with an empty answer keeps every city.
// "CODCIDADE" is found whatever its case. A float area "178,5" with a decimal comma keeps 1.5 ×
// code > 178.5, so only 120. A fundacao bound two days after the base day keeps codes 1 and 2.
TEST_F(ImpressaoPg, TabelaDeFiltros) {
    const CasoFiltro casos[] = {
        {"TIntegerField", "codcidade", "Maior ou Igual", "118", {118, 119, 120}},
        {"TIntegerField", "codcidade", "Menor", " 3 ", {1, 2}},
        {"TIntegerField", "codcidade", "Igual", "", {}, true},
        {"TIntegerField", "CODCIDADE", "Diferente", "5", {}, false},
        {"TStringField", "nomecidade", "Igual", "Cidade 007", {7}},
        {"TStringField", "nomecidade", "Contém", "ade 11", {110, 111, 112, 113, 114, 115, 116, 117, 118}},
        {"TStringField", "nomecidade", "Não Contém", "Cidade", {119, 120}},
        {"TStringField", "nomecidade", "Contém", "'", {119}},
        {"TStringField", "regiao", "Não Contém", "oeste", {117, 118, 119, 120}},  // NULL contains nothing
        {"TStringField", "nomecidade", "Igual", "x' or '1'='1", {}},
        {"TStringField", "nomecidade", "Igual", "", {}},
        {"TStringField", "nomecidade", "Contém", "", {}, true},
        {"TStringField", "nomecidade", "Igual", "Cidade 001'; delete from cidade; --", {}},
        {"TFloatField", "area", "Maior", "178,5", {120}},
        {"TFloatField", "area", "Menor ou Igual", "3", {1, 2}},
        {"TFloatField", "area", "Igual", "", {}, true},
        {"TDateField", "fundacao", "Menor ou Igual", "03/01/2024", {1, 2}},
        {"TDateField", "fundacao", "Igual", "__/__/____", {}, true},
    };
    for (const CasoFiltro& c : casos) {
        TFiltroDefinicao f;
        f.tipocampo = c.tipocampo;
        f.campo = c.campo;
        f.filtro = c.filtro;
        f.caption = "Filtro";
        TDefinicaoRelatorio d = CarregaDefinicaoRelatorio(*con_, 1);
        d.filtros = {f};
        // The callback receives the filters that will be prompted, here always one, and returns
        // the typed answers in the same order.
        auto q = PreparaConsultaRelatorio(d, *modulo_, [&](const std::vector<TFiltroDefinicao>& fs) {
            EXPECT_EQ(fs.size(), 1u);
            return std::optional<QStringList>(QStringList{c.resposta});
        });
        // A prepared query must come back for every answer, including the quoted injection texts.
        // Those are bound as values and match no city.
        ASSERT_TRUE(q) << c.filtro;
        const QList<int> cods = codigos(*q);
        if (c.todos) {
            EXPECT_EQ(cods.size(), 120) << c.tipocampo << " " << c.filtro << " " << c.resposta;
        } else if (QString(c.filtro) == "Diferente") {
            EXPECT_EQ(cods.size(), 119);
        } else {
            EXPECT_EQ(cods, c.codigos) << c.tipocampo << " " << c.filtro << " " << c.resposta;
        }
    }
    // None of the texts typed in as answers removed a city.
    EXPECT_EQ(banco_->consulta("select count(*) from cidade"), "120");
}

// "Contém" and "Não Contém" ignore letter case for every letter the
// database holds, on each encoding (LATIN1 and WIN1252 with the C
// character type, where the server's ilike folds ASCII only); accents still
// count.
class FiltroSemCaixa : public ::testing::TestWithParam<CodificacaoTeste> {};

// Each encoding gets its own new database. Rows 1 and 2 differ only in letter case, row 4 only in
// accents, and rows 3 and 5 use letters outside Portuguese. The cases check that case folding
// reaches "Ã", "Æ", "Ð" and "Ó", while "sao" still misses the accented names.
TEST_P(FiltroSemCaixa, ContemComLetrasAcentuadasEmOutraCaixa) {
    BancoTestePg banco("rel_caixa", "base_migrada.sql", GetParam());
    // Codes are given explicitly, so the expected lists do not depend on the new database's
    // sequence.
    banco.executa("insert into cidade (codcidade, nomecidade, uf) values (1, 'SÃO PAULO', 'SP'), (2, 'são joão', 'SP'),"
                  " (3, 'Æther', 'SP'), (4, 'Sao Carlos', 'SP'), (5, 'ÐÓRR', 'SP');"
                  "insert into relatorio (codrelatorio, nomerelatorio, modulo, orientacao, tamanhofonte) values"
                  " (1, 'Cidades', 'Cidade', 'Retrato', 10);"
                  "insert into relatoriocampo (codrelatorio, campo, caption, posicao, visivel, largura, tipocampo,"
                  " alinhamento, formato) values (1, 'nomecidade', 'Cidade', 0, true, 200, 'TStringField',"
                  " 'Esquerda', 'Nenhuma');");
    TConexao con;
    Conecta(con, banco);
    TConsulta modulo(&con);
    modulo.SetSQL("select c.codcidade, c.nomecidade from cidade c order by c.codcidade");
    modulo.Open();
    const struct {
        const char* filtro;
        QString resposta;
        QList<int> codigos;
    } casos[] = {
        {"Contém", "são", {1, 2}},
        {"Contém", "SÃO", {1, 2}},
        {"Contém", "JOÃO", {2}},
        {"Contém", "æTHER", {3}},
        {"Contém", "ðórr", {5}},
        {"Contém", "sao", {4}},
        {"Não Contém", "ão", {3, 4, 5}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.filtro) + " " + c.resposta.toStdString());
        TFiltroDefinicao f;
        f.tipocampo = "TStringField";
        f.campo = "nomecidade";
        f.filtro = c.filtro;
        f.caption = "Cidade";
        // The definition comes from this test's own database and connection, not from the suite's
        // shared one.
        TDefinicaoRelatorio d = CarregaDefinicaoRelatorio(con, 1);
        d.filtros = {f};
        auto q = PreparaConsultaRelatorio(d, modulo, [&](const std::vector<TFiltroDefinicao>&) {
            return std::optional<QStringList>(QStringList{c.resposta});
        });
        ASSERT_TRUE(q);
        QList<int> cods;
        TLinhasConsulta linhas(*q);
        const int col = linhas.IndiceCampo("codcidade");
        for (bool ha = linhas.Primeiro(); ha; ha = linhas.Proximo()) cods << linhas.Valor(col).toInt();
        EXPECT_EQ(cods, c.codigos);
    }
}

// One instance per value of TodasCodificacoes, named after the encoding so failures show which one
// broke.
INSTANTIATE_TEST_SUITE_P(Codificacoes, FiltroSemCaixa, ::testing::ValuesIn(TodasCodificacoes),
                         [](const ::testing::TestParamInfo<CodificacaoTeste>& i) {
                             return NomeCodificacao(i.param).toStdString();
                         });

// Every case must raise EFiltroRelatorio with a message containing `trecho`. The number
// 99999999999 is beyond a 32-bit integer, and 31/02/2024 is not a real date.
TEST_F(ImpressaoPg, FiltrosQueNaoPodemSerUsados) {
    const struct {
        const char* campo;
        const char* filtro;
        const char* tipocampo;
        const char* resposta;
        const char* trecho;  // part of the message
    } casos[] = {
        {"codcidade", "Maior", "TIntegerField", "12a", "Valor inválido no filtro \"Meu filtro\": \"12a\""},
        {"codcidade", "Maior", "TIntegerField", "99999999999", "Valor inválido no filtro \"Meu filtro\""},
        {"area", "Maior", "TFloatField", "1,2,3", "Valor inválido no filtro \"Meu filtro\""},
        {"fundacao", "Igual", "TDateField", "31/02/2024", "dd/mm/aaaa"},
        {"codcidade", "Entre", "TIntegerField", "1", "operador \"Entre\", que não é conhecido"},
        {"codcidade; delete from cidade", "Igual", "TIntegerField", "1", "não existe na lista do módulo"},
        {"senha", "Igual", "TStringField", "1", "usa o campo \"senha\""},
    };
    for (const auto& c : casos) {
        TFiltroDefinicao f;
        f.campo = c.campo;
        f.filtro = c.filtro;
        f.tipocampo = c.tipocampo;
        f.caption = "Meu filtro";
        TDefinicaoRelatorio d = CarregaDefinicaoRelatorio(*con_, 1);
        d.filtros = {f};
        bool perguntou = false;
        // PreparaConsultaRelatorio returning normally counts as a failure. Only the exception with
        // the expected message counts as a pass.
        try {
            PreparaConsultaRelatorio(d, *modulo_, [&](const std::vector<TFiltroDefinicao>&) {
                perguntou = true;
                return std::optional<QStringList>(QStringList{c.resposta});
            });
            ADD_FAILURE() << "sem erro: " << c.campo << " " << c.resposta;
        } catch (const EFiltroRelatorio& e) {
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.trecho))) << s(e.Message());
        }
        // A column or operator that cannot be used is found before asking.
        const QString campo = c.campo;
        // An unknown operator, or a column other than the three module columns used here, is
        // refused before the prompt is shown. A bad value can only be found after the prompt
        // answers.
        const bool antes =
            QString(c.filtro) == "Entre" || (campo != "codcidade" && campo != "area" && campo != "fundacao");
        EXPECT_EQ(perguntou, !antes) << c.campo;
    }
    // A sort column outside the module's fields.
    TDefinicaoRelatorio d = CarregaDefinicaoRelatorio(*con_, 1);
    // A sort column with SQL in it is not among the module's fields, so preparing the query
    // throws.
    d.ordenacao = {{"nome; drop table cidade", "X", false, 0}};
    EXPECT_THROW(PreparaConsultaRelatorio(d, *modulo_, {}), EFiltroRelatorio);
    // A cancelled prompt prints nothing.
    d = CarregaDefinicaoRelatorio(*con_, 1);
    // A filter on "uf" with a callback that returns an empty optional stands for a cancelled
    // prompt. No query comes back.
    d.filtros = {{0, "Igual", "uf", "UF", "GO", "TStringField"}};
    EXPECT_FALSE(PreparaConsultaRelatorio(d, *modulo_, [](const auto&) { return std::optional<QStringList>(); }));
}

// A trigger refuses the deletion of report 51 only. Each count query joins four counts into one
// string: "0000" means the report and all its child rows are gone, and "1111" means every one is
// still there. The child rows must therefore come back even if they were deleted before the
// trigger failed, and the connection must not be left inside a transaction.
TEST_F(ImpressaoPg, ExclusaoEmUmaTransacao) {
    banco_->executa(
        "insert into relatorio (codrelatorio, nomerelatorio, modulo) values (50, 'A', 'Cidade'), (51, 'B', 'Cidade');"
        "insert into relatoriocampo (codrelatorio, campo) values (50, 'a'), (51, 'b');"
        "insert into relatoriofiltro (codrelatorio, campo) values (50, 'a'), (51, 'b');"
        "insert into relatorioordenacao (codrelatorio, campo) values (50, 'a'), (51, 'b');"
        "create function impede() returns trigger language plpgsql as $$ begin"
        " if old.codrelatorio = 51 then raise exception 'proibido'; end if; return old; end $$;"
        "create trigger impede before delete on relatorio for each row execute function impede();");
    const QString resto =
        "select (select count(*) from relatorio where codrelatorio = %1)::text || (select count(*) from relatoriocampo "
        "where codrelatorio = %1) || (select count(*) from relatoriofiltro where codrelatorio = %1) || (select count(*) "
        "from relatorioordenacao where codrelatorio = %1)";
    // Report 50 has no blocking trigger, so its report row and every child row are removed.
    ExcluiDefinicaoRelatorio(*con_, 50);
    EXPECT_EQ(s(banco_->consulta(resto.arg(50))), "0000");
    EXPECT_ANY_THROW(ExcluiDefinicaoRelatorio(*con_, 51));
    EXPECT_EQ(s(banco_->consulta(resto.arg(51))), "1111");  // nothing of it went
    EXPECT_FALSE(con_->InTransaction());
    // Drops the trigger, then removes report 51's row directly. Report 51's child rows are not
    // removed here.
    banco_->executa("drop trigger impede on relatorio; delete from relatorio where codrelatorio = 51;");
}

// Builds `n` integer filters with distinct captions and no default value, used to size the prompt.
std::vector<TFiltroDefinicao> filtros(int n) {
    std::vector<TFiltroDefinicao> r;
    for (int i = 0; i < n; ++i) r.push_back({i, "Maior ou Igual", "codcidade", QString("Código %1").arg(i), "", "TIntegerField"});
    return r;
}

// The prompt's size changes between 14 and 15 filters. With 14 it is 649 × 230. With 15 it is
// shorter at 440 and wider at 255.
TEST(FiltroRelatorio, TamanhoDoPromptEFiltroDeTeclas) {
    TFFiltroRelatorio catorze(filtros(14));
    EXPECT_EQ(catorze.height(), 649);
    EXPECT_EQ(catorze.width(), 230);
    TFFiltroRelatorio quinze(filtros(15));
    EXPECT_EQ(quinze.height(), 440);
    EXPECT_EQ(quinze.width(), 255);

    std::vector<TFiltroDefinicao> fs{{1, "Igual", "codcidade", "Código", "12", "TIntegerField"},
                                     {2, "Maior", "area", "Área", "", "TFloatField"},
                                     {3, "Contém", "nomecidade", "Cidade", "a'b", "TStringField"},
                                     {4, "Igual", "fundacao", "Fundação", "01/02/2024", "TDateField"}};
    // Four filters of four field types, with their defaults. Respostas returns the defaults as
    // they stand, empty ones included.
    TFFiltroRelatorio form(fs);
    form.show();
    ASSERT_EQ(form.Edits.size(), 4u);
    const QList<QLabel*> rotulos = form.ScrollBox1->widget()->findChildren<QLabel*>();
    ASSERT_EQ(rotulos.size(), 4);
    // Each label is the caption followed by the operator in parentheses.
    EXPECT_EQ(s(rotulos[0]->text()), "Código (Igual)");
    EXPECT_EQ(s(rotulos[3]->text()), "Fundação (Igual)");
    EXPECT_EQ(form.Respostas(), (QStringList{"12", "", "a'b", "01/02/2024"}));
    // Deselecting and moving to the end makes the typed keys add to "12" instead of replacing it.
    form.Edits[0]->deselect();
    form.Edits[0]->end(false);
    // The integer field drops "x" and ",", so "12" plus "3x,4" gives "1234". The float field keeps
    // the comma and gives "1,5". The string field takes the "%" and the letter as typed.
    QTest::keyClicks(form.Edits[0], "3x,4");
    QTest::keyClicks(form.Edits[1], "1x,5");
    QTest::keyClicks(form.Edits[2], "%z");
    EXPECT_EQ(s(form.Edits[0]->text()), "1234");
    EXPECT_EQ(form.Edits[1]->text(), "1,5");
    EXPECT_EQ(form.Edits[2]->text(), "a'b%z");
    // Backspace works in the integer field, so the key filter lets editing keys through.
    QTest::keyClick(form.Edits[0], Qt::Key_Backspace);
    EXPECT_EQ(s(form.Edits[0]->text()), "123");
}

// Every filter's label reads whole, descenders and all, however long its
// caption: the prompt widens to the longest one (its inputs with it) and
// keeps the designed 230 for short ones.
TEST(FiltroRelatorio, RotulosDoPromptInteiros) {
    // The same two short filters, plus a third with a long caption in the second pass. The form
    // must keep 230 without it and grow past 230 with it.
    for (const bool longo : {false, true}) {
        SCOPED_TRACE(longo);
        std::vector<TFiltroDefinicao> fs{{1, "Maior ou Igual", "codigomunicipio", "Código IBGE", "", "TIntegerField"},
                                         {2, "Contém", "nomecidade", "Cidade", "", "TStringField"}};
        if (longo)
            fs.push_back({3, "Menor ou Igual", "codigomunicipio", "Código do Município no IBGE (antigo)", "",
                          "TIntegerField"});
        TFFiltroRelatorio form(fs);
        form.show();
        const QList<QLabel*> rotulos = form.ScrollBox1->widget()->findChildren<QLabel*>();
        ASSERT_EQ(rotulos.size(), static_cast<qsizetype>(fs.size()));
        // Each label must be at least one font line tall, at least as wide as its text, and must
        // end inside the form.
        for (QLabel* r : rotulos) {
            const QFontMetrics fm(r->font());
            EXPECT_GE(r->height(), fm.height()) << s(r->text());
            EXPECT_GE(r->width(), fm.horizontalAdvance(r->text())) << s(r->text());
            EXPECT_LT(r->geometry().right(), form.width()) << s(r->text());
        }
        // Every input matches the label width, so inputs widen together with the labels.
        for (TEditFiltroC* e : form.Edits) EXPECT_EQ(e->width(), rotulos.first()->width());
        if (!longo) EXPECT_EQ(form.width(), 230);
        else EXPECT_GT(form.width(), 230);
    }
}

// Confirming with a bad answer leaves the prompt open and shows one message that names the
// filter's caption. Only a valid answer, confirmed with F9, closes it.
TEST(FiltroRelatorio, RespostaMalFormadaMantemOPromptAberto) {
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    std::vector<TFiltroDefinicao> fs{{1, "Igual", "codcidade", "Código", "", "TIntegerField"},
                                     {2, "Igual", "fundacao", "Fundação", "", "TDateField"}};
    std::optional<QStringList> resposta;
    roteiro.espera("FFiltroRelatorio", [&](QDialog* d) {
        auto* f = qobject_cast<TFFiltroRelatorio*>(d);
        ASSERT_TRUE(f);
        // A pasted text passes the key filter; the check names the filter.
        f->Edits[0]->setText("12x");
        QTest::mouseClick(f->BtnConfirmar, Qt::LeftButton);
        EXPECT_TRUE(f->isVisible());
        ASSERT_EQ(dialogos.pedidos().size(), 1);
        EXPECT_TRUE(dialogos.textos()[0].contains("\"Código\"")) << s(dialogos.textos()[0]);
        f->Edits[0]->setText("12");
        f->Edits[1]->setFocus();
        // Typed into the date field, the digits become "31/02/2024", which is not a real date. The
        // message names "Fundação".
        QTest::keyClicks(f->Edits[1], "31022024");
        QTest::mouseClick(f->BtnConfirmar, Qt::LeftButton);
        EXPECT_TRUE(f->isVisible());
        ASSERT_EQ(dialogos.pedidos().size(), 2);
        EXPECT_TRUE(dialogos.textos()[1].contains("\"Fundação\""));
        f->Edits[1]->clear();
        // A real date typed as digits comes back from PerguntaFiltros with its slashes, as
        // "28/02/2024".
        QTest::keyClicks(f->Edits[1], "28022024");
        Tecla(f, Qt::Key_F9);
    });
    resposta = PerguntaFiltros(fs);
    ASSERT_TRUE(resposta);
    EXPECT_EQ(s(resposta->join("|")), "12|28/02/2024");

    // The cancel button, F10 and reject() each give an empty optional, which means no print.
    roteiro.espera("FFiltroRelatorio", [](QDialog* d) {
        QTest::mouseClick(Filho<QPushButton>(d, "BtnCancelar"), Qt::LeftButton);
    });
    EXPECT_FALSE(PerguntaFiltros(fs));
    roteiro.espera("FFiltroRelatorio", [](QDialog* f) { Tecla(f, Qt::Key_F10); });
    EXPECT_FALSE(PerguntaFiltros(fs));
    roteiro.espera("FFiltroRelatorio", [](QDialog* f) { f->reject(); });
    EXPECT_FALSE(PerguntaFiltros(fs));
}

// In SelecionaOrientacao, the landscape button and F10 give 1. F9 and reject() give 0.
TEST(SelecionaOrientacao, BotoesETeclas) {
    RoteiroModal roteiro;
    roteiro.espera("FSelecionaOrientacao", [](QDialog* f) {
        EXPECT_EQ(s(f->windowTitle()), "Orientação de Impressão");
        QTest::mouseClick(Filho<QToolButton>(f, "BtnPaisagem"), Qt::LeftButton);
    });
    EXPECT_EQ(SelecionaOrientacao(), 1);
    roteiro.espera("FSelecionaOrientacao", [](QDialog* f) { Tecla(f, Qt::Key_F9); });
    EXPECT_EQ(SelecionaOrientacao(), 0);
    roteiro.espera("FSelecionaOrientacao", [](QDialog* f) { Tecla(f, Qt::Key_F10); });
    EXPECT_EQ(SelecionaOrientacao(), 1);
    roteiro.espera("FSelecionaOrientacao", [](QDialog* f) { f->reject(); });
    EXPECT_EQ(SelecionaOrientacao(), 0);
}

// Runs pdftotext in layout mode with its text sent to standard output. If the tool cannot run, the
// result is empty and every text check below fails.
QString pdfParaTexto(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The whole road of a saved report with a filter: the prompt, the preview
// (navigation, zoom) and its PDF export.
TEST_F(ImpressaoPg, ImprimeRelatorioPeloPromptEPrevia) {
    GravadorDialogos dialogos;
    banco_->executa(
        "insert into relatoriofiltro (codrelatorio, filtro, campo, caption, valorpadrao, tipocampo) values"
        " (1, 'Menor ou Igual', 'codcidade', 'Código', '100', 'TIntegerField');"
        "insert into relatorioordenacao (codrelatorio, campo, caption, decrescente, posicao) values"
        " (1, 'codcidade', 'Código', true, 0);");
    QTemporaryDir pasta;
    const QString pdf = pasta.filePath("relatorio.pdf");
    int paginas = 0;
    QString rotulo;
    RoteiroModal roteiro;
    roteiro.espera("FFiltroRelatorio", [&](QDialog* d) {
        auto* f = qobject_cast<TFFiltroRelatorio*>(d);
        ASSERT_TRUE(f);
        // The prompt opens showing the stored default. That default is replaced by 70 before
        // confirming.
        EXPECT_EQ(f->Edits[0]->text(), "100");
        f->Edits[0]->selectAll();
        QTest::keyClicks(f->Edits[0], "70");
        QTest::mouseClick(f->BtnConfirmar, Qt::LeftButton);
    });
    roteiro.espera("FVisualizaRelatorio", [&](QDialog* d) {
        auto* v = qobject_cast<TFVisualizaRelatorio*>(d);
        ASSERT_TRUE(v);
        {
            // With 70 rows at 10 pt portrait the preview has two pages. "Last" then "previous"
            // leaves page 1 showing, and the label read on the last page is recorded.
            paginas = v->TotalPaginas();
            v->acUltima->trigger();
            rotulo = v->lbPagina->text();
            v->acAnterior->trigger();
            EXPECT_EQ(v->PaginaAtual(), 1);
            const qreal zoom = v->Previa->zoomFactor();
            v->acAumentar->trigger();
            EXPECT_GT(v->Previa->zoomFactor(), zoom);
            // The PDF is written while the preview is open. The checks below read it after
            // ImprimeRelatorio returns.
            EXPECT_TRUE(v->ExportaPdf(pdf));
            v->accept();
        }
    });
    ImprimeRelatorio(1, *modulo_);
    // The happy path shows no message box at all.
    EXPECT_TRUE(dialogos.pedidos().isEmpty()) << s(dialogos.textos().join("|"));
    EXPECT_EQ(paginas, 2);
    EXPECT_EQ(s(rotulo), " Página 2 de 2 ");
    const QString texto = pdfParaTexto(pdf);
    EXPECT_TRUE(texto.contains("Cidades [todas] <i>x</i>")) << s(texto);
    EXPECT_TRUE(texto.contains("1 de 2"));
    EXPECT_TRUE(texto.contains(QRegularExpression("Código\\s+Cidade\\s+Área\\s+Dobro\\s+Quebra")));
    // Row 70: area 70 × 1.5 = 105 as money, and Dobro 140. "Cidade 071" is past the filter.
    EXPECT_TRUE(texto.contains(QRegularExpression("70\\s+Cidade 070\\s+R\\$ 105,00\\s+140")));
    EXPECT_FALSE(texto.contains("Cidade 071"));
    // The code column's total for codes 1 to 70 is 70 × 71 / 2 = 2485.
    EXPECT_TRUE(texto.contains("2485"));  // 1 + ... + 70
    const qsizetype primeira = texto.indexOf("Cidade 070"), ultima = texto.indexOf("Cidade 001");
    EXPECT_LT(primeira, ultima);  // descending

    // Code 0 and a report that does not exist.
    ImprimeRelatorio(0, *modulo_);
    ImprimeRelatorio(999, *modulo_);
    EXPECT_EQ(dialogos.textos(), (QStringList{"Não Existe Relatório Para Ser Impresso!",
                                              "Não Existe Relatório Para Ser Impresso!"}));
    // An unknown operator says why and prints nothing (no prompt, no preview).
    banco_->executa("update relatoriofiltro set filtro = 'Parecido'");
    dialogos.limpa();
    ImprimeRelatorio(1, *modulo_);
    ASSERT_EQ(dialogos.pedidos().size(), 1);
    EXPECT_TRUE(dialogos.textos()[0].contains("\"Parecido\""));
}

// Columns are laid left to right whatever their total width: one that
// starts on the paper prints, cut at its edge; those that start beyond it
// are named in one message before the preview, and the print goes on. On
// landscape paper the same report has room for all. A grid print says the
// same of its columns.
TEST_F(ImpressaoPg, ColunasAlemDaPaginaSaoDitas) {
    // Report 22 has a 700-wide name column. On portrait, UF still starts on the paper and is cut
    // at the edge, while Área and Dobro start beyond it. They are named together in one message.
    banco_->executa(
        "insert into relatorio (codrelatorio, nomerelatorio, modulo, orientacao, tamanhofonte) values"
        " (22, 'Largo', 'Cidade', 'Retrato', 10);"
        "insert into relatoriocampo (codrelatorio, campo, caption, posicao, visivel, largura, totalizar, tipocampo,"
        " formula, formato) values"
        " (22, 'codcidade', 'Código', 0, true, 60, false, 'TIntegerField', '', 'Nenhuma'),"
        " (22, 'nomecidade', 'Cidade', 1, true, 700, false, 'TStringField', '', 'Nenhuma'),"
        " (22, 'uf', 'UF', 2, true, 30, false, 'TStringField', '', 'Nenhuma'),"
        " (22, 'area', 'Área', 3, true, 80, false, 'TFloatField', '', 'Nenhuma'),"
        " (22, '', 'Dobro', 4, true, 64, false, 'Calculado', '\"Código\" * 2', 'Nenhuma');");
    for (const char* orientacao : {"Retrato", "Paisagem"}) {
        SCOPED_TRACE(orientacao);
        banco_->executa(QStringLiteral("update relatorio set orientacao = '%1' where codrelatorio = 22").arg(orientacao));
        const bool retrato = QString(orientacao) == "Retrato";
        GravadorDialogos dialogos;
        RoteiroModal roteiro;
        QStringList dados;
        roteiro.espera("FVisualizaRelatorio", [&](QDialog* d) {
            // The message came first; the preview shows the report.
            EXPECT_EQ(dialogos.pedidos().size(), retrato ? 1 : 0);
            dados = qobject_cast<TFVisualizaRelatorio*>(d)->Documento().Textos(0, TBanda::Dados);
            d->reject();
        });
        ImprimeRelatorio(22, *modulo_);
        EXPECT_FALSE(roteiro.pendente());
        EXPECT_EQ(dialogos.textos(), retrato ? QStringList{"As colunas \"Área\" e \"Dobro\" começam fora da página e "
                                                          "não serão impressas."}
                                             : QStringList{});
        // The over-wide name column still prints its text.
        EXPECT_TRUE(dados.contains("Cidade 001")) << s(dados.join("|"));  // starts on the paper
    }
    banco_->executa("delete from relatoriocampo where codrelatorio = 22; delete from relatorio where codrelatorio = 22;");

    // A grid print with an 800-wide name column. UF starts off a portrait page and is named in a
    // singular message.
    const std::vector<TColunaGrid> colunas{{"codcidade", "Código", 60, true, QFont("Arial", 9), false},
                                           {"nomecidade", "Nome", 800, true, QFont("Arial", 9), false},
                                           {"uf", "UF", 30, true, QFont("Arial", 9), false}};
    TConsulta grade(con_.get());
    grade.SetSQL("select c.codcidade, c.nomecidade, c.uf from cidade c where codcidade <= 3 order by codcidade");
    grade.Open();
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    roteiro.espera("FSelecionaOrientacao", [](QDialog* d) {
        QTest::mouseClick(qobject_cast<TFSelecionaOrientacao*>(d)->BtnRetrato, Qt::LeftButton);
    });
    roteiro.espera("FVisualizaRelatorio", [](QDialog* d) { d->reject(); });
    ImprimeGrid(colunas, grade, QFont("Arial", 9), "Cidade", "", "");
    EXPECT_FALSE(roteiro.pendente());
    EXPECT_EQ(dialogos.textos(), QStringList{"A coluna \"UF\" começa fora da página e não será impressa."});
}

// A grid print runs twice: once in landscape with a filter, once in portrait without one. The
// grid's current row is moved to the last row before printing.
TEST_F(ImpressaoPg, ImprimeGridComOrientacaoEFiltroAplicado) {
    std::vector<TColunaGrid> colunas{{"codcidade", "Código", 60, true, QFont("Arial", 9), false},
                                     {"nomecidade", "Nome", 200, true, QFont("Arial", 9), false},
                                     {"uf", "UF", 30, false, QFont("Arial", 9), false},
                                     {"area", "Área", 90, true, QFont("Arial", 9), true}};
    TConsulta dados(con_.get());
    dados.SetSQL("select c.codcidade, c.nomecidade, c.uf, c.codcidade * 1.5 as area from cidade c where codcidade <= 3 order by codcidade");
    dados.Open();
    dados.Last();
    for (const bool comFiltro : {true, false}) {
        TDocumentoRelatorio doc;
        bool desabilitados = false;
        RoteiroModal roteiro;
        roteiro.espera("FSelecionaOrientacao", [&](QDialog* d) {
            auto* f = qobject_cast<TFSelecionaOrientacao*>(d);
            ASSERT_TRUE(f);
            QTest::mouseClick(comFiltro ? f->BtnPaisagem : f->BtnRetrato, Qt::LeftButton);
        });
        roteiro.espera("FVisualizaRelatorio", [&](QDialog* d) {
            auto* v = qobject_cast<TFVisualizaRelatorio*>(d);
            ASSERT_TRUE(v);
            doc = v->Documento();
            // While the preview is open, the data set's controls are disabled. Afterwards they are
            // enabled again.
            desabilitados = dados.ControlsDisabled();
            v->accept();
        });
        ImprimeGrid(colunas, dados, QFont("Arial", 9), "Cidade", comFiltro ? "goi" : "", comFiltro ? "uf = 'GO'" : "");
        EXPECT_TRUE(desabilitados);
        EXPECT_FALSE(dados.ControlsDisabled());
        // The print walks the rows but puts the current row back on 3, where Last() left it.
        EXPECT_EQ(dados.RecNo(), 3);  // the grid's current row did not move
        ASSERT_EQ(doc.paginas.size(), 1u);
        EXPECT_EQ(doc.orientacao, comFiltro ? QPageLayout::Landscape : QPageLayout::Portrait);
        EXPECT_EQ(doc.Textos(0, TBanda::Titulo).value(0), "Relatório de Cidade");
        // "UF" is marked not visible, so it is left out of the header and the rows.
        EXPECT_EQ(doc.Textos(0, TBanda::CabecalhoPagina), (QStringList{"Código", "Nome", "Área"}));
        // "Área", whose last flag is set, prints as money: 1 × 1.5 gives "R$ 1,50".
        EXPECT_EQ(doc.Textos(0, TBanda::Dados).mid(0, 3), (QStringList{"1", "Cidade 001", "R$ 1,50"}));
        // The filter footer joins the typed text and the SQL condition with one space. Without a
        // filter there is no footer text.
        EXPECT_EQ(doc.Textos(0, TBanda::Rodape),
                  comFiltro ? QStringList{"Filtro Aplicado: goi uf = 'GO'"} : QStringList{});
        std::vector<int> sombreadas;
        for (const TPrimitiva& p : doc.paginas[0].itens)
            if (const auto* r = std::get_if<TRetanguloRelatorio>(&p); r && r->preenchimento.isValid()) sombreadas.push_back(r->linha);
        // Only rows 0 and 2 of the three get a fill colour, which makes the zebra striping
        // alternate.
        EXPECT_EQ(sombreadas, (std::vector<int>{0, 2}));
    }
}

// "Exportar PDF" of the preview proposes the title as the file name, with
// its accented letters, in the user's folder; confirming writes the PDF
// under that name.
TEST_F(ImpressaoPg, ExportarPdfPropoeOTituloComAcentos) {
    const std::vector<TColunaGrid> colunas{{"codcidade", "Código", 60, true, QFont("Arial", 9), false}};
    TConsulta dados(con_.get());
    dados.SetSQL("select c.codcidade from cidade c where codcidade <= 3 order by codcidade");
    dados.Open();
    QTemporaryDir pasta;
    QString proposto;
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    roteiro.espera("FSelecionaOrientacao", [](QDialog* d) {
        QTest::mouseClick(qobject_cast<TFSelecionaOrientacao*>(d)->BtnRetrato, Qt::LeftButton);
    });
    roteiro.espera("FVisualizaRelatorio", [&](QDialog* d) {
        // The file dialog's script is registered only once the preview is open, so it handles the
        // dialog opened by "Exportar PDF" inside it. The file is redirected to a temporary folder
        // under the proposed name.
        roteiro.espera("FExportarPdf", [&](QDialog* f) {
            auto* arquivo = qobject_cast<QFileDialog*>(f);
            ASSERT_TRUE(arquivo);
            ASSERT_EQ(arquivo->selectedFiles().size(), 1);
            proposto = arquivo->selectedFiles().constFirst();
            arquivo->setDirectory(pasta.path());
            arquivo->selectFile(QFileInfo(proposto).fileName());
            Tecla(f, Qt::Key_Return);
        });
        qobject_cast<TFVisualizaRelatorio*>(d)->acExportarPdf->trigger();
        d->accept();
    });
    ImprimeGrid(colunas, dados, QFont("Arial", 9), "Cidade", "", "");
    EXPECT_FALSE(roteiro.pendente());
    // The proposed path is the home folder plus the title and ".pdf", with accents kept.
    EXPECT_EQ(s(proposto), s(QDir::home().filePath("Relatório de Cidade.pdf")));
    EXPECT_TRUE(QFileInfo(pasta.filePath("Relatório de Cidade.pdf")).size() > 0);
    EXPECT_TRUE(dialogos.textos().isEmpty()) << s(dialogos.textos().join("|"));
}

TEST(NomeArquivoPdf, LetrasFicamProibidosViramSublinhado) {
    const struct {
        QString titulo, nome;
    } casos[] = {
        {"Relatório de Cidade", "Relatório de Cidade.pdf"},
        {"  Ação, Região e Município (São João)  ", "Ação, Região e Município (São João).pdf"},
        {"Cidades [todas] <i>x</i>", "Cidades [todas] _i_x__i_.pdf"},
        {"a/b\\c:d*e?f\"g|h", "a_b_c_d_e_f_g_h.pdf"},
        {"linha 1\nlinha\t2", "linha 1_linha_2.pdf"},
        {"Total 100%.", "Total 100%.pdf"},
        {"...", "relatorio.pdf"},
        {"", "relatorio.pdf"},
    };
    for (const auto& c : casos) EXPECT_EQ(s(NomeArquivoPdf(c.titulo)), s(c.nome)) << s(c.titulo);
}

// A saved report prints the module's yes/no column as the list shows it;
// a printed calculated column whose formula cannot be computed is said,
// naming it, before the preview; the page footer is a row of the report's
// font high.
TEST_F(ImpressaoPg, ImprimeTextoDaListaEAvisaFormula) {
    banco_->executa(
        "insert into relatorio (codrelatorio, nomerelatorio, modulo, orientacao, tamanhofonte) values"
        " (20, 'Exterior', 'Cidade', 'Retrato', 16);"
        "insert into relatoriocampo (codrelatorio, campo, caption, posicao, visivel, largura, tipocampo, formula,"
        " formato) values"
        " (20, 'codcidade', 'Código', 0, true, 60, 'TIntegerField', '', 'Nenhuma'),"
        " (20, 'exterior', 'Exterior', 1, true, 60, 'TBooleanField', '', 'Nenhuma'),"
        " (20, '', 'Errada', 2, true, 64, 'Calculado', '\"UF\" * 2', 'Nenhuma'),"
        " (20, '', 'Oculta', 3, false, 64, 'Calculado', '\"Nada\"', 'Nenhuma'),"
        " (20, '', 'Dobro', 4, true, 64, 'Calculado', '\"Código\" * 2', 'Nenhuma');");
    TConsulta modulo(con_.get());
    modulo.SetSQL("select c.codcidade, c.nomecidade, c.uf, c.exterior from cidade c where c.codcidade <= 2");
    // The yes/no column is declared with display texts before Open, so the report prints "Não" for
    // the first city, as the list would.
    modulo.DeclaraCampo("exterior").SetDisplayValues("Sim;Não");
    modulo.Open();
    GravadorDialogos dialogos;
    RoteiroModal roteiro;
    roteiro.espera("FVisualizaRelatorio", [&](QDialog* f) {
        const TDocumentoRelatorio& d = static_cast<TFVisualizaRelatorio*>(f)->Documento();
        // Row 1 prints code 1, "Não" and Dobro 2. "Errada" has no text, so the third text already
        // belongs to Dobro.
        EXPECT_EQ(s(d.Textos(0, TBanda::Dados).mid(0, 3).join("|")), "1|Não|2") << s(d.Textos(0).join("|"));
        for (const TPrimitiva& p : d.paginas[0].itens) {
            const auto* t = std::get_if<TTextoRelatorio>(&p);
            if (t && t->banda == TBanda::RodapePagina) {
                // The page footer box is one 16 pt row minus one, scaled by 0.75.
                EXPECT_NEAR(t->caixa.height(), (AlturaLinha(16) - 1) * 0.75, 1e-6);
            }
        }
        f->reject();
    });
    ImprimeRelatorio(20, modulo, {});
    EXPECT_FALSE(roteiro.pendente());
    // One message before the preview names the column and the unknown field, and says which
    // columns a formula may use.
    EXPECT_EQ(dialogos.textos(),
              QStringList{"A coluna \"Errada\" não pode ser calculada: Campo desconhecido \"UF\". Uma fórmula só pode "
                          "usar as colunas numéricas visíveis do relatório."});
    // Removes report 20 so the shared database is back as it was.
    banco_->executa("delete from relatoriocampo where codrelatorio = 20; delete from relatorio where codrelatorio = 20;");
}

}  // namespace
