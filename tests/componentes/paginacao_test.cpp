// The paging component on a real table of 60 rows: pages, counts and page
// buttons, the search with its operators ("Entre" included), a search that
// finds nothing, and a statement with parameters of its own.
#include "apoio/bancoteste.h"
#include "apoio/suitedoisdialetos.h"
#include "apoio/suitepg.h"
#include "componentes/paginacao.h"
#include "plataforma/conexao.h"
#include "plataforma/consulta.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <memory>

namespace {

// The field `campo` of every row, page after page from the first.
QStringList LinhasDasPaginas(TPaginacao& pag, TConsulta& q, const char* campo) {
    QStringList r;
    pag.Ir_Primeira();
    for (;;) {
        for (q.First(); !q.Eof(); q.Next()) r << q.FieldByName(campo).AsString();
        if (pag.PaginaAtual >= pag.PaginaTotal) return r;
        pag.Ir_Proxima();
    }
}

TEST(Paginacao, BotoesDePagina) {
    struct Caso {
        int atual, total;
        std::array<int, 5> tags;
    } casos[] = {
        {1, 10, {1, 2, 3, 4, 5}}, {5, 10, {3, 4, 5, 6, 7}}, {9, 10, {6, 7, 8, 9, 10}},
        {1, 3, {-1, 0, 1, 2, 3}}, {2, 3, {-1, 0, 1, 2, 3}},
        // Never a button past the last page, on any page.
        {1, 4, {0, 1, 2, 3, 4}}, {3, 4, {0, 1, 2, 3, 4}}, {1, 1, {-3, -2, -1, 0, 1}}, {1, 5, {1, 2, 3, 4, 5}},
    };
    for (const Caso& c : casos) EXPECT_EQ(TagsBotoesPagina(c.atual, c.total), c.tags) << c.atual << "/" << c.total;
}

TEST(Paginacao, CondicaoDaPesquisa) {
    const QList<TCampoPaginacao> campos{{"nome", "Nome ↓", TTipoCampo::ftString, true},
                                        {"rua", "Rua", TTipoCampo::ftString, true},
                                        {"preco", "Preço", TTipoCampo::ftFloat, true},
                                        {"oculto", "Oculto", TTipoCampo::ftString, false},
                                        {"ativo", "Ativo", TTipoCampo::ftBoolean, true}};
    QList<QPair<QString, QVariant>> v;
    // Two terms on two text fields (blanks split like "*"); a number term
    // finds nothing in texts but compares the number field.
    // Letter case folded by the session's rule: upper(), then what upper()
    // leaves out translated (here à, as a C-locale LATIN1 server leaves it).
    const TDobraCaixa dobra{QStringLiteral("à"), QStringLiteral("À")};
    EXPECT_EQ(CondicaoPesquisaPaginacao(campos, "Todos", "", "ana*rua", &v, dobra),
              "( translate(upper(nome), cast(:ppesqcaixa_de as text), cast(:ppesqcaixa_para as text)) like "
              "translate(upper(cast(:ppesq1 as text)), cast(:ppesqcaixa_de as text), cast(:ppesqcaixa_para as text)) or "
              "translate(upper(rua), cast(:ppesqcaixa_de as text), cast(:ppesqcaixa_para as text)) like "
              "translate(upper(cast(:ppesq2 as text)), cast(:ppesqcaixa_de as text), cast(:ppesqcaixa_para as text)) ) and "
              "( translate(upper(nome), cast(:ppesqcaixa_de as text), cast(:ppesqcaixa_para as text)) like "
              "translate(upper(cast(:ppesq3 as text)), cast(:ppesqcaixa_de as text), cast(:ppesqcaixa_para as text)) or "
              "translate(upper(rua), cast(:ppesqcaixa_de as text), cast(:ppesqcaixa_para as text)) like "
              "translate(upper(cast(:ppesq4 as text)), cast(:ppesqcaixa_de as text), cast(:ppesqcaixa_para as text)) )");
    ASSERT_EQ(v.size(), 6);
    EXPECT_EQ(v[0].first, "ppesqcaixa_de");
    EXPECT_EQ(v[0].second.toString(), "à");
    EXPECT_EQ(v[1].second.toString(), "À");
    EXPECT_EQ(v[2].second.toString(), "%ana%");
    v.clear();
    EXPECT_EQ(CondicaoPesquisaPaginacao(campos, "Todos", "", "ana rua", &v).count(" like "), 4);
    v.clear();
    EXPECT_EQ(CondicaoPesquisaPaginacao(campos, "Preço", "Entre", "10*20*30", &v),
              "preco >= cast(:ppesq1 as double precision) and preco <= cast(:ppesq2 as double precision)");
    v.clear();
    EXPECT_EQ(CondicaoPesquisaPaginacao(campos, "Preço", "Igual", "1,5", &v), "( preco = cast(:ppesq1 as double precision) )");
    EXPECT_EQ(v.first().second.toDouble(), 1.5);
    EXPECT_EQ(CondicaoPesquisaPaginacao(campos, "Preço", "Igual", "1.234,5", nullptr), "");
    EXPECT_EQ(CondicaoPesquisaPaginacao(campos, "Ativo", "", "NÃO", nullptr), "( ativo is false )");
    EXPECT_EQ(CondicaoPesquisaPaginacao(campos, "Ativo", "", "talvez", nullptr), "");
    EXPECT_EQ(CondicaoPesquisaPaginacao(campos, "Oculto", "", "x", nullptr), "");  // hidden fields are not searched
    EXPECT_EQ(TermosPaginacao("|São Paulo| rj**"), (QStringList{"São Paulo", "rj"}));
}

// The column of an order's field: by the SELECT's expression when the name
// has its table, by the bare name only when one column bears it.
TEST(Paginacao, ColunaDaOrdem) {
    const QStringList juncao{"codmunicipio", "nome", "nome"}, exprJuncao{"m.codmunicipio", "m.nome", "e.nome"};
    const QStringList aliases{"codmunicipio", "nome", "estado"}, exprAliases{"m.codmunicipio", "m.nome", "e.nome"};
    const QStringList estrela{"*"};
    const struct {
        const char* nome;
        const QStringList &nomes, &expressoes;
        qsizetype coluna;
    } casos[] = {
        {"e.nome", juncao, exprJuncao, 2},      {"E . NOME", juncao, exprJuncao, 2},
        {"m.nome", juncao, exprJuncao, 1},      {"nome", juncao, exprJuncao, 1},
        {"c.nome", juncao, exprJuncao, -1},     // two columns named nome: the table decides, and is none
        {"e.nome", aliases, exprAliases, 2},    {"c.nome", aliases, exprAliases, 1},
        {"estado", aliases, exprAliases, 2},    {"e.estado", aliases, exprAliases, 2},
        {"codestado", aliases, exprAliases, -1},
        {"e.nome", aliases, estrela, 1},        // "*": the expressions name no column
    };
    for (const auto& c : casos)
        EXPECT_EQ(ColunaDaOrdem(c.nome, c.nomes, c.expressoes), c.coluna) << c.nome << " in " << c.nomes.join(',').toStdString();
}

class PaginacaoPg : public SuitePg<PaginacaoPg> {
protected:
    static void SetUpTestSuite() {
        CriaBanco("paginacao", "",
            "create table produto (codproduto serial primary key, nome varchar(30), preco numeric(10,2), grupo integer);"
            "insert into produto (nome, preco, grupo) select 'Produto ' || lpad(i::text, 2, '0'), i, i % 3"
            " from generate_series(1, 60) i;"
            "create table estado (codestado serial primary key, nome varchar(30));"
            "insert into estado (nome) values ('São Paulo'), ('Paraná');"
            "create table municipio (codmunicipio serial primary key, nome varchar(30), codestado integer,"
            " caminho varchar(40));"
            "insert into municipio (nome, codestado, caminho) values ('São Paulo', 1, 'C:\\dir'),"
            " ('Campinas', 1, 'C:dir'), ('Curitiba', 2, 'D:\\dir\\sub'), ('Paulo Frontin', 2, null);"
            "create table artigo (codartigo serial primary key, descricao varchar(30), ascendente varchar(30));"
            "insert into artigo (descricao, ascendente) values ('Bola', 'Zinco'), ('Anel', 'Alfa'), ('Caixa', 'Maná');");
    }
    void SetUp() override {
        SuitePg::SetUp();
        q_ = std::make_unique<TConsulta>(con_.get());
        q_->DeclaraCampo("preco", TTipoCampo::ftFloat).SetDisplayLabel("Preço");
        q_->DeclaraCampo("nome").SetDisplayLabel("Nome");
        pag_.SetQuery(q_.get());
        pag_.LbRegistros = &registros_;
        pag_.LbPagina = &pagina_;
        for (int i = 1; i <= 5; ++i) {
            botoes_[i - 1] = std::make_unique<QToolButton>();
            pag_.SetBtnPg(i, botoes_[i - 1].get());
        }
    }
    int primeiro() {
        q_->First();
        return q_->FieldByName("codproduto").AsInteger();
    }
    QStringList legendas() const {
        QStringList r;
        for (const auto& b : botoes_) r << (b->isEnabled() ? b->text() : "-");
        return r;
    }

    std::unique_ptr<TConsulta> q_;
    TPaginacao pag_;
    QLabel registros_, pagina_;
    std::unique_ptr<QToolButton> botoes_[5];
};

TEST_F(PaginacaoPg, PaginasEContagem) {
    q_->SetSQL("select codproduto, nome, preco, grupo from produto");
    pag_.ItensPorPaginaDefault = 0;  // below 1: 25
    pag_.AbrirLista();
    EXPECT_EQ(registros_.text(), "Mostrando de 1 até 25 de 60 registros");
    EXPECT_EQ(pagina_.text(), "Pagina 1 / 3");
    EXPECT_EQ(q_->RecordCount(), 25);
    EXPECT_EQ(primeiro(), 1);  // in the order of the first visible field
    pag_.Ir_Proxima();
    EXPECT_EQ(registros_.text(), "Mostrando de 26 até 50 de 60 registros");
    EXPECT_EQ(pagina_.text(), "Pagina 2 / 3");
    EXPECT_EQ(primeiro(), 26);
    EXPECT_EQ(legendas(), (QStringList{"-", "-", "1", "2", "3"}));
    EXPECT_TRUE(botoes_[3]->font().bold());
    QTest::mouseClick(botoes_[4].get(), Qt::LeftButton);
    EXPECT_EQ(registros_.text(), "Mostrando de 51 até 60 de 60 registros");
    EXPECT_EQ(q_->RecordCount(), 10);
    pag_.Ir_Proxima();
    EXPECT_EQ(pagina_.text(), "Pagina 3 / 3");
    // The statement starts again from the original every time.
    EXPECT_EQ(q_->SQL().count("LIMIT", Qt::CaseInsensitive), 1);
    // Descending order of a field, 10 a page.
    QComboBox limite;
    limite.addItems({"10", "50"});
    pag_.SetCbLimit(&limite);
    pag_.OrdenacaoPadrao = "preco DESC";
    pag_.Ir_Primeira();
    EXPECT_EQ(pag_.TextoCampoOrdenado, "Preço");
    EXPECT_EQ(primeiro(), 60);
    EXPECT_EQ(pagina_.text(), "Pagina 1 / 6");
    limite.setCurrentIndex(1);  // back to page 1, 50 a page
    EXPECT_EQ(registros_.text(), "Mostrando de 1 até 50 de 60 registros");
    // An ORDER BY that is not a list of names is not used.
    pag_.CampoOrdenacao = "preco; drop table produto";
    pag_.AbrirLista();
    EXPECT_EQ(banco_->consulta("select count(*) from produto"), "60");
}

// Sort texts as a saved order writes them (a blank before the name) on
// columns whose names begin with "desc" and "asc": the sorted column's
// label, and the page in that order, with and without a search.
TEST_F(PaginacaoPg, OrdemPorColunasQueComecamComDescEAsc) {
    q_->SetSQL("select codartigo, descricao, ascendente from artigo");
    q_->DeclaraCampo("descricao").SetDisplayLabel("Descrição");
    q_->DeclaraCampo("ascendente").SetDisplayLabel("Ascendente");
    QLineEdit texto;
    pag_.SetEdtPesquisa(&texto);
    pag_.AbrirLista();
    const auto codigos = [this] {
        QStringList r;
        for (q_->First(); !q_->Eof(); q_->Next()) r << q_->FieldByName("codartigo").AsString();
        return r;
    };
    const struct {
        const char* ordem;
        const char* rotulo;
        QStringList todos, comL;  // "l" searched: Bola, Anel and Alfa
    } casos[] = {
        {" descricao", "Descrição", {"2", "1", "3"}, {"2", "1"}},
        {" descricao DESC", "Descrição", {"3", "1", "2"}, {"1", "2"}},
        {" ascendente", "Ascendente", {"2", "3", "1"}, {"2", "1"}},
        {" ascendente DESC", "Ascendente", {"1", "3", "2"}, {"1", "2"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ordem);
        texto.clear();
        pag_.TextoCampoOrdenado.clear();
        pag_.OrdenacaoPadrao = c.ordem;
        pag_.AdicionaPesquisa();
        EXPECT_EQ(pag_.TextoCampoOrdenado, c.rotulo);
        EXPECT_EQ(codigos(), c.todos);
        QTest::keyClicks(&texto, "l");
        pag_.AdicionaPesquisa();
        EXPECT_EQ(codigos(), c.comL);
    }
}

TEST_F(PaginacaoPg, PesquisaEntreENenhumaLinha) {
    q_->SetSQL("select codproduto, nome, preco, grupo from produto where codproduto in (select codproduto from "
               "produto where grupo >= 0)");
    QComboBox campo, operador;
    QLineEdit texto;
    pag_.FundoEdtPesquisa = "Pesquisar";
    pag_.SetEdtPesquisa(&texto);
    EXPECT_EQ(texto.placeholderText(), "Pesquisar");
    pag_.SetCbCampoPesquisa(&campo);
    pag_.SetCbOperadorPesquisa(&operador);
    pag_.OrdenacaoPadrao = "codproduto";
    pag_.AbrirLista();
    EXPECT_EQ(campo.itemText(0), "Todos");
    EXPECT_GE(campo.findText("Preço"), 1);
    EXPECT_FALSE(operador.isEnabled());
    // "Entre" on the price: from 10 to 20.
    campo.setCurrentIndex(campo.findText("Preço"));
    emit campo.activated(campo.currentIndex());
    ASSERT_TRUE(operador.isEnabled());
    operador.setCurrentIndex(operador.findText("Entre"));
    emit operador.activated(operador.currentIndex());
    EXPECT_EQ(texto.placeholderText(), "De: Preço Até: Preço");
    QTest::keyClicks(&texto, "10*20");
    pag_.AdicionaPesquisa();
    EXPECT_EQ(registros_.text(), "Mostrando de 1 até 11 de 11 registros");
    EXPECT_EQ(primeiro(), 10);
    // A text written as SQL finds nothing; no rows reads from 0 to 0 of 0.
    campo.setCurrentIndex(0);
    emit campo.activated(0);
    QTest::keyClicks(&texto, "x' or '1'='1");
    pag_.AdicionaPesquisa();
    EXPECT_EQ(q_->RecordCount(), 0);
    EXPECT_EQ(registros_.text(), "Mostrando de 0 até 0 de 0 registros");
    EXPECT_EQ(pagina_.text(), "Pagina 1 / 1");
    pag_.Ir_Proxima();
    EXPECT_EQ(pag_.PaginaAtual, 1);
}

// The count sees the values the statement's own parameters were given.
TEST_F(PaginacaoPg, ConsultaComParametros) {
    q_->SetSQL("select codproduto, nome, preco, grupo from produto where grupo = :grupo");
    pag_.PreencherParametros = [this] { q_->ParamByName("grupo").SetAsInteger(1); };
    int depois = 0;
    pag_.DepoisAbrirLista = [&] { ++depois; };
    pag_.OrdenacaoPadrao = "codproduto";
    pag_.AbrirLista();
    EXPECT_EQ(registros_.text(), "Mostrando de 1 até 20 de 20 registros");
    EXPECT_EQ(primeiro(), 1);
    QLineEdit texto;
    pag_.SetEdtPesquisa(&texto);
    QTest::keyClicks(&texto, "Produto 1");  // two terms: every row with "produto" and a 1 in a field
    pag_.AdicionaPesquisa();
    EXPECT_EQ(pag_.TotalRegistros, 20);  // grupo = 1 in every row
    EXPECT_GE(depois, 2);
}

// A search over statements whose fields the WHERE of the statement cannot
// name as the list shows them: two joined columns of one name, aliases, an
// aggregate, a UNION (the condition holds for every branch); a backslash
// typed for "Contém" is itself, not the pattern's escape. Each row lists the
// first column of the rows found, in its order.
TEST_F(PaginacaoPg, PesquisaSobreJuncaoAliasAgrupamentoEUniao) {
    const char* const juncao =
        "select m.codmunicipio, m.nome, e.nome from municipio m join estado e on e.codestado = m.codestado";
    const char* const agrupado =
        "select e.nome as estado, count(*) as total from municipio m join estado e on e.codestado = m.codestado"
        " group by e.nome";
    struct Caso {
        const char* sql;
        const char* texto;
        QStringList achados;
    } casos[] = {
        {juncao, "paulo", {"1", "2", "4"}},  // the city's or the state's name
        {juncao, "paran", {"3", "4"}},
        {juncao, "paulo paran", {"4"}},
        {"select m.codmunicipio as codigo, m.nome as cidade from municipio m", "camp", {"2"}},
        {agrupado, "2", {"Paraná", "São Paulo"}},  // the count of each state
        {agrupado, "paran", {"Paraná"}},
        {"select nome from estado union select nome from municipio", "paulo", {"Paulo Frontin", "São Paulo"}},
        {"select nome from estado where codestado = 2 union all select nome from municipio", "paran", {"Paraná"}},
        {"select codmunicipio, caminho from municipio", "C:\\dir", {"1"}},
        {"select codmunicipio, caminho from municipio", "\\", {"1", "3"}},
        {"select codmunicipio, caminho from municipio", "|c:dir|", {"2"}},
    };
    auto nomes = [](const TConsulta& q) {
        QStringList r;
        for (int i = 0; i < q.FieldCount(); ++i) r << q.Field(i).FieldName();
        return r;
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.sql) + " / " + c.texto);
        TConsulta q(con_.get());
        q.SetSQL(c.sql);
        TPaginacao pag;
        pag.SetQuery(&q);
        QLineEdit texto;
        pag.SetEdtPesquisa(&texto);
        pag.AbrirLista();
        const QStringList antes = nomes(q);
        QTest::keyClicks(&texto, c.texto);
        pag.AdicionaPesquisa();
        QStringList achados;
        for (q.First(); !q.Eof(); q.Next()) achados << q.Field(0).AsString();
        EXPECT_EQ(achados, c.achados);
        EXPECT_EQ(pag.TotalRegistros, c.achados.size());
        EXPECT_EQ(nomes(q), antes);  // the list keeps its fields
    }
}

// A sort text that names its column with the table ("m.nome", as the grid
// sorts a joined list by the field's origin) keeps its order on every page,
// with and without a search (the search renames the columns by place): the
// column is the one the SELECT lists as that expression, aliased or not,
// also where another column bears the bare name. Given as the default
// order, it labels that column. Each case lists the first column of the
// rows, page after page, two a page.
TEST_F(PaginacaoPg, OrdemPorColunaComTabelaEmTodasAsPaginas) {
    const char* const semAlias = "select m.codmunicipio, m.nome, e.nome as estado from municipio m join estado e"
                                 " on e.codestado = m.codestado";
    const char* const comAlias = "select m.codmunicipio, m.nome cidade, e.nome estado from municipio m join estado e"
                                 " on e.codestado = m.codestado";
    const struct {
        const char* sql;
        const char* ordem;
        const char* rotulo;  // none for an order of several fields
        QStringList todos, comPaulo;  // "paulo": the city's or the state's name
    } casos[] = {
        {semAlias, "m.nome DESC", "nome", {"1", "4", "3", "2"}, {"1", "4", "2"}},
        {semAlias, " m.nome", "nome", {"2", "3", "4", "1"}, {"2", "4", "1"}},
        {semAlias, "M.NOME asc", "nome", {"2", "3", "4", "1"}, {"2", "4", "1"}},
        {semAlias, "e.nome, m.nome", "", {"3", "4", "2", "1"}, {"4", "2", "1"}},
        {semAlias, "e.nome DESC, m.nome DESC", "", {"1", "2", "4", "3"}, {"1", "2", "4"}},
        {comAlias, "m.nome DESC", "cidade", {"1", "4", "3", "2"}, {"1", "4", "2"}},
        {comAlias, "e.nome, m.nome", "", {"3", "4", "2", "1"}, {"4", "2", "1"}},
        {comAlias, "e.nome desc,cidade", "", {"2", "1", "3", "4"}, {"2", "1", "4"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.sql) + " / " + c.ordem);
        TConsulta q(con_.get());
        q.SetSQL(c.sql);
        TPaginacao pag;
        pag.SetQuery(&q);
        QComboBox limite;
        limite.addItem("2");
        pag.SetCbLimit(&limite);
        QLineEdit texto;
        pag.SetEdtPesquisa(&texto);
        const auto paginas = [&] { return LinhasDasPaginas(pag, q, "codmunicipio"); };
        pag.AbrirLista();  // the fields are known from here on
        pag.TextoCampoOrdenado.clear();
        pag.OrdenacaoPadrao = c.ordem;
        pag.AdicionaPesquisa();
        EXPECT_EQ(pag.TextoCampoOrdenado, c.rotulo);
        EXPECT_EQ(pag.TotalRegistros, 4);
        EXPECT_EQ(paginas(), c.todos);
        QTest::keyClicks(&texto, "paulo");
        pag.AdicionaPesquisa();
        EXPECT_EQ(pag.TotalRegistros, 3);
        EXPECT_EQ(paginas(), c.comPaulo);
    }
}

// Rows removed under the list: the page shown is clamped to the new last
// page, and the page buttons never name a page past the count.
TEST_F(PaginacaoPg, PaginaAtualAcompanhaLinhasQueSomem) {
    banco_->executa("create table encolhe as select * from produto");
    q_->SetSQL("select codproduto, nome from encolhe");
    pag_.ItensPorPaginaDefault = 10;
    pag_.OrdenacaoPadrao = "codproduto";
    pag_.Ir_Ultima();  // page 1: no count yet
    pag_.Ir_Ultima();
    EXPECT_EQ(pagina_.text(), "Pagina 6 / 6");
    struct Passo {
        const char* apaga;
        const char* pagina;
        const char* registros;
        QStringList botoes;
        int primeiro;
    } passos[] = {
        {"delete from encolhe where codproduto > 35", "Pagina 4 / 4", "Mostrando de 31 até 35 de 35 registros",
         {"-", "1", "2", "3", "4"}, 31},
        {"delete from encolhe where codproduto > 15", "Pagina 2 / 2", "Mostrando de 11 até 15 de 15 registros",
         {"-", "-", "-", "1", "2"}, 11},
    };
    for (const Passo& p : passos) {
        SCOPED_TRACE(p.apaga);
        banco_->executa(p.apaga);
        pag_.AbrirLista();
        EXPECT_EQ(pagina_.text(), p.pagina);
        EXPECT_EQ(registros_.text(), p.registros);
        EXPECT_EQ(legendas(), p.botoes);
        EXPECT_EQ(primeiro(), p.primeiro);
        // Every enabled button opens a page that exists.
        for (const auto& b : botoes_) {
            if (b->isEnabled()) {
                EXPECT_LE(b->text().toInt(), pag_.PaginaTotal);
            }
        }
    }
    banco_->executa("drop table encolhe");
}

// Every page of a search, on PostgreSQL and on MariaDB: two rows a page,
// the rows with an "a" (five of six), in the order of the key.
class PaginacaoDoisDialetos : public SuiteDoisDialetos<PaginacaoDoisDialetos> {
protected:
    static void SetUpTestSuite() {
        const char* sql = "create table item (coditem integer primary key, nome varchar(10));"
                          "insert into item values (1, 'a1'), (2, 'a2'), (3, 'b3'), (4, 'a4'), (5, 'a5'), (6, 'a6');";
        CriaBancos("paginacao2", sql, sql);
    }
};

TEST_F(PaginacaoDoisDialetos, PaginasDeUmaPesquisa) {
    for (TConexao* con : {conexaoPg_, conexaoMy_}) {
        SCOPED_TRACE(con == conexaoPg_ ? "PostgreSQL" : "MariaDB");
        TConsulta q(con);
        q.SetSQL("select coditem, nome from item");
        TPaginacao pag;
        pag.SetQuery(&q);
        QComboBox limite;
        limite.addItem("2");
        pag.SetCbLimit(&limite);
        QLineEdit texto;
        pag.SetEdtPesquisa(&texto);
        pag.OrdenacaoPadrao = "coditem";
        pag.AbrirLista();
        QTest::keyClicks(&texto, "a");
        pag.AdicionaPesquisa();
        EXPECT_EQ(pag.TotalRegistros, 5);
        EXPECT_EQ(LinhasDasPaginas(pag, q, "coditem"), (QStringList{"1", "2", "4", "5", "6"}));
        EXPECT_EQ(pag.PaginaTotal, 3);
    }
}

}  // namespace
