// The dataset and the connection against the real PostgreSQL (and one MySQL
// smoke test).
#include "apoio/bancoteste.h"
#include "apoio/suitepg.h"
#include "plataforma/conexao.h"
#include "plataforma/consulta.h"
#include "plataforma/metadadosbancos.h"
#include "plataforma/excecao.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class ConsultaPg : public SuitePg<ConsultaPg> {
protected:
    static void SetUpTestSuite() {
        CriaBanco("consulta", QStringLiteral("base.sql"),
            "insert into cidade (nomecidade, uf) values ('Goiânia', 'GO'), ('Anápolis', 'GO'), ('Palmas', 'TO');"
            "insert into regimetributario (nomeregime) values ('Simples');"
            "create table item (coditem serial primary key, nome varchar(30) not null, grupo varchar(10),"
            " preco numeric(12,2) default 0, ativo boolean default true, criado date);"
            "insert into item (nome, grupo, preco, criado) values"
            " ('Caneta azul', 'B', 2.5, '2024-01-02'), ('caderno', 'A', 10, '2024-03-01'),"
            " ('Borracha', 'B', 1, null), ('Lápis', 'A', 0.75, '2023-12-31');");
    }
    void preparaConexao(TConexao& con) override { con.SetApplicationName("PavikRetaguarda"); }
    static QStringList coluna(TConsulta& q, const QString& campo) {
        QStringList r;
        for (q.First(); !q.Eof(); q.Next()) r << q.FieldByName(campo).AsString();
        return r;
    }
};

TEST_F(ConsultaPg, SessaoComNomeDaAplicacaoEStringsPadrao) {
    EXPECT_EQ(con_->ExecuteScalar("select current_setting('application_name')").ParaTexto(), "PavikRetaguarda");
    EXPECT_EQ(con_->ExecuteScalar("show standard_conforming_strings").ParaTexto(), "on");
    EXPECT_FALSE(con_->EhMySQL());
    // The login switches databases by changing the name of a connected connection.
    con_->SetDatabase("postgres");
    EXPECT_TRUE(con_->Connected());
    EXPECT_EQ(con_->ExecuteScalar("select current_database()").ParaTexto(), "postgres");
}

TEST_F(ConsultaPg, ErroDoServidorViraEDatabaseErrorComAMensagem) {
    auto q = consulta("select * from tabela_que_nao_existe");
    try {
        q->Open();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains("tabela_que_nao_existe")) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains("does not exist") || e.Message().contains("não existe"));
    }
    EXPECT_FALSE(q->Active());
    EXPECT_THROW(con_->Execute("insert into item (nome) values (null)"), EDatabaseError);
    TConexao ruim;
    ruim.SetServer(banco_->servidor().host);
    ruim.SetPort(banco_->servidor().porta);
    ruim.SetUsername("usuario_inexistente_xyz");
    ruim.SetPassword("x");
    EXPECT_THROW(ruim.Connect(), EDatabaseError);
    EXPECT_FALSE(ruim.Connected());
}

TEST_F(ConsultaPg, ParametrosSaoSempreVinculados) {
    const QString perigoso = "O'B \\ \"x\" '; drop table item; -- :n";
    con_->Execute("insert into vendedor (nome) values (:nome)", {{"nome", Variant(perigoso)}});
    auto q = consulta("select codvendedor, nome from vendedor where nome = :nome and codvendedor > :cod::int");
    q->ParamByName("NOME").SetAsString(perigoso);
    q->ParamByName("cod").SetAsInteger(0);
    q->Open();
    ASSERT_EQ(q->RecordCount(), 1);
    EXPECT_EQ(q->FieldByName("nome").AsString(), perigoso);
    EXPECT_EQ(banco_->consulta("select count(*) from item"), "4");
    EXPECT_THROW(q->ParamByName("naoexiste"), EDatabaseError);
    // Reopening with another value reuses the prepared statement.
    q->Close();
    q->ParamByName("nome").SetAsString("ninguém");
    q->Open();
    EXPECT_EQ(q->RecordCount(), 0);
    EXPECT_TRUE(q->Eof());
    // Parameters keep their values when the text changes.
    q->SetSQL("select nome from vendedor where nome = :nome");
    EXPECT_EQ(q->ParamByName("nome").AsString(), "ninguém");
}

TEST_F(ConsultaPg, CamposComMetadadosEClasses) {
    auto q = consulta("select e.codemitente, e.razaosocial, e.farmacia, c.nomecidade, c.uf, 'BRASIL' as nomepais,"
                      " 1058 as codpais, cast(0 as smallint) as p, cast(0 as bigint) as g, i.preco, i.criado,"
                      " now()::timestamp as agora, e.codcidade, null::bytea as foto"
                      " from emitente e inner join cidade c on c.codcidade = e.codcidade, item i where false");
    q->SetCachedUpdates(true);
    q->SetDefaultValues(true);
    q->DeclaraCampo("razaosocial").SetDisplayLabel("Razão Social");
    q->Open();
    struct Esperado {
        const char* campo;
        const char* classe;
        int tamanho;
    };
    const Esperado esperados[] = {
        {"codemitente", "TIntegerField", 0}, {"razaosocial", "TStringField", 60}, {"farmacia", "TBooleanField", 0},
        {"nomecidade", "TStringField", 41},  {"uf", "TStringField", 2},            {"nomepais", "TMemoField", 0},
        {"codpais", "TIntegerField", 0},     {"p", "TSmallintField", 0},           {"g", "TLargeintField", 0},
        {"preco", "TFloatField", 0},         {"criado", "TDateField", 0},          {"agora", "TDateTimeField", 0},
        {"foto", "TBlobField", 0}};
    for (const auto& e : esperados) {
        SCOPED_TRACE(e.campo);
        TCampo& c = q->FieldByName(e.campo);
        EXPECT_EQ(c.ClassName(), e.classe);
        if (e.tamanho) {
            EXPECT_EQ(c.Size(), e.tamanho);
        }
    }
    EXPECT_TRUE(q->FieldByName("uf").FixedChar());
    EXPECT_EQ(q->FieldByName("RazaoSocial").DisplayLabel(), "Razão Social");
    EXPECT_EQ(q->FieldByName("codemitente").DefaultExpression(), "nextval('emitente_codemitente_seq'::regclass)");
    EXPECT_TRUE(q->FieldByName("codemitente").AutoIncrement());
    EXPECT_FALSE(q->FieldByName("codemitente").Required());
    EXPECT_TRUE(q->FieldByName("codcidade").Required());
    EXPECT_FALSE(q->FieldByName("razaosocial").Required());  // not null but has a default
    EXPECT_EQ(q->FieldByName("farmacia").DefaultExpression(), "false");
    EXPECT_TRUE(q->FieldByName("codemitente").ColunaAtualizavel());
    EXPECT_FALSE(q->FieldByName("nomecidade").ColunaAtualizavel());
    EXPECT_FALSE(q->FieldByName("nomepais").ColunaAtualizavel());
    try {
        q->FieldByName("semcampo");
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "Field 'semcampo' not found");
    }
    EXPECT_EQ(q->FindField("semcampo"), nullptr);
}

TEST_F(ConsultaPg, AppendBuscaProximaChaveEGravaSoATabelaDeAtualizacao) {
    const QString sql =
        "select e.codemitente, e.codcidade, e.codregime, e.razaosocial, e.telefone, e.farmacia,"
        " c.nomecidade, c.uf, cast('' as text) as iest from emitente e"
        " inner join cidade c on c.codcidade = e.codcidade";
    auto q = consulta(sql);
    q->SetCachedUpdates(true);
    q->SetDefaultValues(true);
    q->DeclaraCampo("nomecidade").SetReadOnly(true);
    q->Open();
    EXPECT_EQ(q->RecordCount(), 0);
    const qint64 proxima = banco_->consulta("select last_value from emitente_codemitente_seq").toLongLong() +
                           (banco_->consulta("select is_called from emitente_codemitente_seq") == "t" ? 1 : 0);
    q->Append();
    EXPECT_EQ(q->State(), TDataSetState::dsInsert);
    EXPECT_EQ(q->FieldByName("codemitente").AsLargeInt(), proxima);
    EXPECT_FALSE(q->FieldByName("farmacia").IsNull());
    EXPECT_FALSE(q->FieldByName("farmacia").AsBoolean());
    EXPECT_EQ(q->FieldByName("razaosocial").AsString(), "");
    EXPECT_THROW(q->FieldByName("nomecidade").SetAsString("X"), EDatabaseError);  // read-only
    // Required field missing: Post refuses and stays in insert state.
    EXPECT_THROW(q->Post(), EDatabaseError);
    EXPECT_EQ(q->State(), TDataSetState::dsInsert);
    q->FieldByName("codcidade").SetAsInteger(1);
    q->FieldByName("codregime").SetAsInteger(1);
    q->FieldByName("razaosocial").SetAsString("Empresa X");
    q->FieldByName("uf").SetAsString("ZZ");     // joined column: kept in memory only
    q->FieldByName("iest").SetAsString("123");  // computed column: never written
    q->Post();
    EXPECT_EQ(banco_->consulta("select count(*) from emitente"), "0");  // cached
    EXPECT_TRUE(q->UpdatesPending());
    q->ApplyUpdates();
    EXPECT_FALSE(q->UpdatesPending());
    EXPECT_EQ(banco_->consulta(QString("select razaosocial from emitente where codemitente = %1").arg(proxima)),
              "Empresa X");
    EXPECT_EQ(banco_->consulta("select uf from cidade where codcidade = 1"), "GO");
    // Update writes only changed columns of the update table.
    banco_->executa(QString("update emitente set telefone = 'fora' where codemitente = %1").arg(proxima));
    q->Edit();
    q->FieldByName("razaosocial").SetAsString("Empresa Y");
    q->FieldByName("uf").SetAsString("WW");
    q->Post();
    q->ApplyUpdates();
    EXPECT_EQ(banco_->consulta(QString("select razaosocial || '/' || telefone from emitente where codemitente = %1")
                                   .arg(proxima)),
              "Empresa Y/fora");
    EXPECT_EQ(banco_->consulta("select uf from cidade where codcidade = 1"), "GO");
    // Cached delete.
    q->Delete();
    EXPECT_EQ(q->RecordCount(), 0);
    EXPECT_EQ(banco_->consulta("select count(*) from emitente"), "1");
    q->ApplyUpdates();
    EXPECT_EQ(banco_->consulta("select count(*) from emitente"), "0");
}

TEST_F(ConsultaPg, SemCacheGravaNaHoraERetornaValoresDoServidor) {
    auto q = consulta("select coditem, nome, grupo, preco, ativo from item where coditem < 0");
    q->Open();
    q->Append();
    EXPECT_TRUE(q->FieldByName("coditem").IsNull());  // no default values asked
    q->FieldByName("nome").SetAsString("Régua");
    q->Post();
    EXPECT_GT(q->FieldByName("coditem").AsInteger(), 4);  // RETURNING
    EXPECT_TRUE(q->FieldByName("ativo").AsBoolean());     // server default came back
    const int cod = q->FieldByName("coditem").AsInteger();
    EXPECT_EQ(banco_->consulta(QString("select nome from item where coditem = %1").arg(cod)), "Régua");
    q->Edit();
    q->FieldByName("preco").SetAsCurrency(Currency::DeDouble(3.25));
    q->Post();
    EXPECT_EQ(banco_->consulta(QString("select preco from item where coditem = %1").arg(cod)), "3.25");
    q->Delete();
    EXPECT_EQ(banco_->consulta(QString("select count(*) from item where coditem = %1").arg(cod)), "0");
}

TEST_F(ConsultaPg, CancelRestauraEFalhaDeApplyMantemPendencias) {
    auto q = consulta("select coditem, nome, preco from item order by coditem");
    q->SetCachedUpdates(true);
    q->Open();
    q->Edit();
    q->FieldByName("nome").SetAsString("mudado");
    q->Cancel();
    EXPECT_EQ(q->FieldByName("nome").AsString(), "Caneta azul");
    EXPECT_EQ(q->State(), TDataSetState::dsBrowse);
    // Post then CancelUpdates restores the read value.
    q->Edit();
    q->FieldByName("nome").SetAsString("mudado");
    q->Post();
    EXPECT_EQ(q->FieldByName("nome").OldValue().ParaTexto(), "Caneta azul");
    q->CancelUpdates();
    EXPECT_EQ(q->FieldByName("nome").AsString(), "Caneta azul");
    EXPECT_FALSE(q->UpdatesPending());
    // A failing apply rolls back everything and keeps the changes pending.
    q->Edit();
    q->FieldByName("preco").SetAsFloat(99);
    q->Post();
    q->Next();
    q->Edit();
    q->FieldByName("nome").SetAsString(QString(40, 'x'));  // too long for varchar(30)
    q->Post();
    EXPECT_THROW(q->ApplyUpdates(), EDatabaseError);
    EXPECT_TRUE(q->UpdatesPending());
    EXPECT_FALSE(con_->InTransaction());
    EXPECT_EQ(banco_->consulta("select preco from item where nome = 'Caneta azul'"), "2.50");
}

// The live filter's plain search (one column, "%text%") keeps that column's
// texts between keystrokes: a value edited, a row appended or deleted, or
// NULL in the column must show at the next keystroke as the general
// evaluator would show it.
TEST_F(ConsultaPg, BuscaSimplesSegueAsLinhasAlteradas) {
    auto q = consulta("select coditem, nome, grupo from item where coditem <= 4 order by coditem");
    q->SetCachedUpdates(true);
    q->Open();
    q->SetFilterOptions(foCaseInsensitive);
    q->SetFiltered(true);
    const auto busca = [&](const QString& t) {
        q->SetFilter("nome like'%" + t + "%'");
        return coluna(*q, "nome");
    };
    EXPECT_EQ(busca("CA"), (QStringList{"Caneta azul", "caderno"}));
    EXPECT_EQ(busca("lápis"), QStringList{"Lápis"});
    q->SetFiltered(false);
    q->First();
    q->Edit();
    q->FieldByName("nome").SetAsString("Estojo");
    q->Post();
    q->Append();
    q->FieldByName("nome").SetAsString("CAIXA");
    q->Post();
    q->Append();
    q->FieldByName("nome").SetAsString("Régua");  // no grupo: NULL there
    q->Post();
    q->SetFiltered(true);
    EXPECT_EQ(busca("ca"), (QStringList{"caderno", "CAIXA"}));
    q->SetFilter("grupo like'%a%'");
    EXPECT_EQ(coluna(*q, "nome"), (QStringList{"caderno", "Lápis"}));
    EXPECT_EQ(busca("ESTO"), QStringList{"Estojo"});
    q->SetFilter("nome like'%caderno%'");
    q->First();
    q->Delete();
    EXPECT_TRUE(busca("caderno").isEmpty());
    EXPECT_EQ(busca("a"), (QStringList{"Borracha", "CAIXA", "Régua"}));  // "Lápis" has an "á"
    q->CancelUpdates();
    EXPECT_EQ(busca("CA"), (QStringList{"Caneta azul", "caderno"}));
    // Letter case counts again: the folded texts of the search before are
    // not the column's texts.
    q->SetFilterOptions(0);
    EXPECT_EQ(busca("ca"), QStringList{"caderno"});
}

TEST_F(ConsultaPg, FiltroLocalEOrdenacaoPorIndice) {
    auto q = consulta("select coditem, nome, grupo, preco, criado from item where coditem <= 4");
    q->Open();
    int dados = 0;
    QObject::connect(q.get(), &TConsulta::DadosAtualizados, [&] { ++dados; });
    // The expression that the search forms build.
    q->SetFilterOptions(foCaseInsensitive);
    q->SetFilter("nome like'%CA%' or grupo like'%zz%'");
    q->SetFiltered(true);
    EXPECT_EQ(q->RecordCount(), 2);  // "Caneta azul", "caderno"
    q->SetFilter("(nome like'%a%' or grupo like'%a%') and (nome like'%O%' or grupo like'%o%')");
    EXPECT_EQ(q->RecordCount(), 2);  // caderno, Borracha
    q->SetFilter("nome like'%''%'");
    EXPECT_EQ(q->RecordCount(), 0);
    EXPECT_THROW(q->SetFilter("(nome like'%a%') and ()"), EDatabaseError);
    EXPECT_EQ(q->Filter(), "nome like'%''%'");
    EXPECT_THROW(q->SetFilter("semcampo like'%a%'"), EDatabaseError);
    q->SetFilter("preco >= 2 and criado is not null");
    EXPECT_EQ(coluna(*q, "nome"), (QStringList{"Caneta azul", "caderno"}));
    q->SetFiltered(false);
    EXPECT_EQ(q->RecordCount(), 4);
    EXPECT_GT(dados, 0);

    q->SetIndexFieldNames("grupo ASC,nome DESC");
    EXPECT_EQ(coluna(*q, "nome"), (QStringList{"Lápis", "caderno", "Caneta azul", "Borracha"}));
    q->SetIndexFieldNames("preco");
    EXPECT_EQ(coluna(*q, "nome"), (QStringList{"Lápis", "Borracha", "Caneta azul", "caderno"}));
    q->SetIndexFieldNames("criado DESC");
    EXPECT_EQ(coluna(*q, "nome").last(), "Borracha");  // null last when descending
    EXPECT_THROW(q->SetIndexFieldNames("naoexiste ASC"), EDatabaseError);
    EXPECT_EQ(q->IndexFieldNames(), "criado DESC");

    EXPECT_TRUE(q->Locate("nome", Variant("CADERNO"), loCaseInsensitive));
    EXPECT_EQ(q->FieldByName("grupo").AsString(), "A");
    EXPECT_TRUE(q->Locate("grupo;nome", {Variant("B"), Variant("Bor")}, loPartialKey));
    EXPECT_EQ(q->FieldByName("nome").AsString(), "Borracha");
    EXPECT_FALSE(q->Locate("nome", Variant("CADERNO")));  // case matters without the option
    EXPECT_EQ(q->FieldByName("nome").AsString(), "Borracha");
    EXPECT_TRUE(q->Locate("coditem", Variant(qint32(2))));
}

// A sort list is taken apart by words: a last "ASC" or "DESC" (any case) is
// the direction, never the beginning of a name such as descricao or
// ascendente; a one-word part is a name, whatever it is.
TEST(SeparaOrdem, DirecaoSoComoUltimaPalavra) {
    const struct {
        QString lista;
        QStringList campos;  // name, "-" before a descending one, "!" after a written direction
    } casos[] = {
        {"uf, descricao DESC", {"uf", "-descricao!"}},
        {"descricao", {"descricao"}},
        {"ascendente ASC;descricao desc", {"ascendente!", "-descricao!"}},
        {" ascendente  Desc ,, descricao\tasc ", {"-ascendente!", "descricao!"}},
        {"desc", {"desc"}},
        {"asc DESC", {"-asc!"}},
        {"nome cidade ASC", {"nome cidade!"}},
        {" , ;", {}},
        {"", {}},
    };
    for (const auto& c : casos) {
        QStringList r;
        for (const TCampoOrdem& campo : TConsulta::SeparaOrdem(c.lista))
            r << (campo.decrescente ? "-" : "") + campo.nome + (campo.comDirecao ? "!" : "");
        EXPECT_EQ(r, c.campos) << c.lista.toStdString();
    }
}

// The dataset sorts by columns named descricao and ascendente, both ways.
TEST_F(ConsultaPg, OrdenaPorColunasQueComecamComDescEAsc) {
    auto q = consulta(
        "select * from (values (1, 'PR', 'Bola', 'Zinco'), (2, 'SP', 'Anel', 'Alfa'), (3, 'PR', 'Caixa', 'Maná'))"
        " as t(cod, uf, descricao, ascendente)");
    q->Open();
    const struct {
        const char* ordem;
        QStringList cods;
    } casos[] = {
        {"descricao", {"2", "1", "3"}},
        {"descricao DESC", {"3", "1", "2"}},
        {"ascendente ASC", {"2", "3", "1"}},
        {"ascendente desc", {"1", "3", "2"}},
        {"uf, descricao DESC", {"3", "1", "2"}},
        {"uf DESC; ascendente", {"2", "3", "1"}},
    };
    for (const auto& c : casos) {
        q->SetIndexFieldNames(c.ordem);
        EXPECT_EQ(coluna(*q, "cod"), c.cods) << c.ordem;
    }
}

// Texts sort by the rules of Portuguese: accented letters beside their plain
// ones, not after "Z"; letter case decides only between equal words.
TEST_F(ConsultaPg, OrdenacaoDeTextosPeloIdioma) {
    auto q = consulta(
        "select * from (values (1, 'Zé'), (2, 'Água'), (3, 'abacaxi'), (4, 'Ébano'), (5, 'eclipse'),"
        " (6, null), (7, 'água')) as t(cod, nome)");
    q->Open();
    q->SetIndexFieldNames("nome");
    EXPECT_EQ(coluna(*q, "cod"), (QStringList{"6", "3", "7", "2", "4", "5", "1"}));
    q->SetIndexFieldNames("nome DESC");
    EXPECT_EQ(coluna(*q, "cod"), (QStringList{"1", "5", "4", "2", "7", "3", "6"}));
}

TEST_F(ConsultaPg, RefreshMantemPosicaoEWhereEditado) {
    auto q = consulta("select coditem, nome from item where coditem <= 4 order by coditem");
    q->SetUpdatingTable("item");
    q->Open();
    q->Locate("coditem", Variant(qint32(3)));
    banco_->executa("update item set nome = 'Borracha branca' where coditem = 3;"
                    "insert into item (coditem, nome) values (0, 'Zero')");
    q->Refresh();
    EXPECT_EQ(q->RecordCount(), 5);
    EXPECT_EQ(q->FieldByName("coditem").AsInteger(), 3);
    EXPECT_EQ(q->FieldByName("nome").AsString(), "Borracha branca");
    banco_->executa("delete from item where coditem = 0; update item set nome = 'Borracha' where coditem = 3");

    q->DeleteWhere();
    q->AddWhere("nome like 'C%'");
    q->SetOrderBy("nome desc");
    EXPECT_FALSE(q->Active());
    q->Open();
    EXPECT_EQ(coluna(*q, "nome"), (QStringList{"Caneta azul"}));
}

TEST_F(ConsultaPg, RefreshSemTabelaDeAtualizacaoAchaALinhaPelaChavePrimaria) {
    // No update table set and no cached updates: the key comes from the
    // catalog of the first table at Refresh.
    auto q = consulta("select i.coditem, i.nome from item i where i.coditem <= 4 order by i.nome");
    q->Open();
    ASSERT_TRUE(q->Locate("nome", Variant("caderno")));
    const int cod = q->FieldByName("coditem").AsInteger();
    banco_->executa("insert into item (coditem, nome) values (0, 'Aaa')");
    q->Refresh();
    EXPECT_EQ(q->RecordCount(), 5);
    EXPECT_EQ(q->FieldByName("coditem").AsInteger(), cod);
    banco_->executa("delete from item where coditem = 0");
}

TEST_F(ConsultaPg, ChavePrimariaDoCatalogoNaOrdemDaChave) {
    banco_->executa("create table chave_dupla (b integer, a integer, c text, primary key (a, b));"
                    "create table sem_chave (x integer)");
    const struct {
        const char* tabela;
        QStringList chave;
    } casos[] = {
        {"emitente", {"codemitente"}},
        {"item", {"coditem"}},
        {"chave_dupla", {"a", "b"}},
        {"sem_chave", {}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.tabela);
        const TInfoTabela& info = con_->InfoTabela(caso.tabela);
        EXPECT_TRUE(info.existe);
        EXPECT_EQ(info.chavePrimaria, caso.chave);
        for (const TInfoColuna& c : info.colunas) EXPECT_EQ(c.chavePrimaria, caso.chave.contains(c.nome)) << c.nome.toStdString();
    }
}

TEST_F(ConsultaPg, ColunaDeMesmoNomeDeOutraTabelaNaoEhChaveNemGravada) {
    // e.codcidade (null: no emitente) comes before the update table's key.
    auto q = consulta("select e.codcidade, c.codcidade, c.nomecidade from cidade c"
                      " left join emitente e on e.codcidade = c.codcidade where c.codcidade = 2");
    q->SetCachedUpdates(true);
    q->Open();
    ASSERT_EQ(q->RecordCount(), 1);
    ASSERT_EQ(q->FieldCount(), 3);
    EXPECT_FALSE(q->Field(0).ColunaAtualizavel());
    EXPECT_TRUE(q->Field(1).ColunaAtualizavel());
    q->Edit();
    q->Field(0).SetAsInteger(3);  // in memory only
    q->FieldByName("nomecidade").SetAsString("Anápolis Nova");
    q->Post();
    q->ApplyUpdates();
    EXPECT_EQ(banco_->consulta("select string_agg(codcidade || ':' || nomecidade, ',' order by codcidade) from cidade"
                               " where codcidade in (2, 3)"),
              "2:Anápolis Nova,3:Palmas");
    banco_->executa("update cidade set nomecidade = 'Anápolis' where codcidade = 2");
}

TEST_F(ConsultaPg, ComandoQueFalhaNaTransacaoDesfazEAConexaoSegueUsavel) {
    const auto preparados = [&] { return con_->ExecuteScalar("select count(*) from pg_prepared_statements").ParaInt32(); };
    const int antes = preparados();
    con_->StartTransaction();
    con_->Execute("insert into vendedor (nome) values (:n)", {{"n", Variant("na transação")}});
    try {
        con_->Execute("insert into item (nome) values (:n)", {{"n", Variant(QString(40, 'x'))}});
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_TRUE(e.Message().contains("(30)")) << e.Message().toStdString();
        EXPECT_FALSE(e.Message().startsWith("ERROR")) << e.Message().toStdString();
    }
    EXPECT_FALSE(con_->InTransaction());
    EXPECT_EQ(banco_->consulta("select count(*) from vendedor where nome = 'na transação'"), "0");
    // The failed statement was released on the server (not left behind by
    // the aborted transaction).
    EXPECT_EQ(preparados(), antes);
    con_->Rollback();  // nothing left to roll back

    // A dataset's statement is kept prepared by the connection, once: the
    // failure in the transaction neither loses it nor prepares it twice.
    auto q = consulta("select 10 / :d::int as r");
    con_->StartTransaction();
    q->ParamByName("d").SetAsInteger(0);
    EXPECT_THROW(q->Open(), EDatabaseError);
    EXPECT_FALSE(con_->InTransaction());
    EXPECT_EQ(preparados(), antes + 1);
    q->ParamByName("d").SetAsInteger(2);
    q->Open();
    EXPECT_EQ(q->FieldByName("r").AsInteger(), 5);
    auto outra = consulta("select 10 / :d::int as r");
    outra->ParamByName("d").SetAsInteger(5);
    outra->Open();
    EXPECT_EQ(outra->FieldByName("r").AsInteger(), 2);
    EXPECT_EQ(preparados(), antes + 1);
}

TEST_F(ConsultaPg, ListaDeBancosComFiltroDoLogin) {
    TMetaDadosBancos meta(con_.get());
    meta.SetFilter("database_name not in ('postgres','template0','template1')and database_name <> ''");
    meta.SetFilterOptions(foCaseInsensitive);
    meta.SetFiltered(true);
    meta.Open();
    const QStringList nomes = coluna(meta, "database_name");
    EXPECT_TRUE(nomes.contains(banco_->nome()));
    EXPECT_FALSE(nomes.contains("postgres"));
    EXPECT_FALSE(nomes.contains("template1"));
    meta.SetFilter("database_name = '" + banco_->nome().toUpper() + "'");
    EXPECT_EQ(meta.RecordCount(), 1);
    EXPECT_THROW(meta.SetFilter("database_name between 1 and 2"), EDatabaseError);
}

TEST_F(ConsultaPg, AberturaSemTabelaDeAtualizacaoNaoLeCatalogo) {
    auto q = consulta("select m.codmesa, m.status from mesa m where m.nome = :nome");
    q->ParamByName("nome").SetAsString("1");
    q->Open();
    q->Close();
    q->Open();
    // Nothing read from the catalog for a plain lookup: the field has no
    // update-table information.
    EXPECT_FALSE(q->FieldByName("codmesa").ColunaAtualizavel());
    EXPECT_EQ(q->FieldByName("codmesa").DefaultExpression(), "");
}

// An UPDATE in upWhereChanged mode writes a row only where the columns it
// writes still hold what was read, on either dialect: another session's
// change of such a column, or its deletion of the row, leaves the dataset's
// change pending and raises ERegistroAlterado, nothing written; a change of
// another column is no clash; nulls compare as equal; the key-only default
// overwrites as before. `outra` runs SQL in another session, `le` reads
// one value there.
void ConfereAlteradoPorOutro(TConexao& con, const std::function<void(const QString&)>& outra,
                             const std::function<QString(const QString&)>& le) {
    outra("delete from nota;"
          "insert into nota (cod, texto, valor, quando) values (1, 'um', 1.5, '2024-01-02 10:00:00'),"
          " (2, null, 2.25, null), (3, 'tres', 3, null), (4, 'quatro', 4, null);");
    TConsulta q(&con);
    q.SetSQL("select cod, texto, valor, quando from nota order by cod");
    q.SetCachedUpdates(true);
    q.SetUpdateMode(TConsulta::TUpdateMode::upWhereChanged);
    q.Open();
    const auto edita = [&](int cod, const char* campo, const Variant& valor) {
        ASSERT_TRUE(q.Locate("cod", Variant(qint32(cod))));
        q.Edit();
        q.FieldByName(campo).SetAsVariant(valor);
        q.Post();
    };
    // The other session renamed row 1: this rename is refused, kept pending.
    outra("update nota set texto = 'UM DA OUTRA' where cod = 1");
    edita(1, "texto", Variant(QStringLiteral("um daqui")));
    EXPECT_THROW(q.ApplyUpdates(), ERegistroAlterado);
    EXPECT_TRUE(q.UpdatesPending());
    EXPECT_EQ(le("select texto from nota where cod = 1"), "UM DA OUTRA");
    q.CancelUpdates();
    // Another column changed there: no clash, both changes stay.
    outra("update nota set valor = 10 where cod = 3");
    edita(3, "texto", Variant(QStringLiteral("três daqui")));
    q.ApplyUpdates();
    EXPECT_EQ(le("select concat(texto, '/', valor) from nota where cod = 3"), "três daqui/10");
    // A null read still null: written; a null the other session filled: refused.
    edita(2, "texto", Variant(QStringLiteral("dois")));
    q.ApplyUpdates();
    EXPECT_EQ(le("select texto from nota where cod = 2"), "dois");
    outra("update nota set quando = '2025-05-05 05:05:05' where cod = 4");
    edita(4, "quando", Variant(TDateTime(ParaDataHoraNumero(QDate(2026, 1, 1)))));
    EXPECT_THROW(q.ApplyUpdates(), ERegistroAlterado);
    q.CancelUpdates();
    // A row the other session deleted.
    outra("delete from nota where cod = 4");
    edita(4, "valor", Variant(40.0));
    EXPECT_THROW(q.ApplyUpdates(), ERegistroAlterado);
    q.CancelUpdates();
    // The values read are the values compared: a row nobody touched since.
    edita(1, "valor", Variant(1.75));
    q.ApplyUpdates();
    EXPECT_EQ(le("select concat(texto, '/', valor) from nota where cod = 1"), "UM DA OUTRA/1.75");
    // By key alone, as before: the other session's change is overwritten.
    q.SetUpdateMode(TConsulta::TUpdateMode::upWhereKeyOnly);
    outra("update nota set texto = 'OUTRA VEZ' where cod = 2");
    edita(2, "texto", Variant(QStringLiteral("dois daqui")));
    q.ApplyUpdates();
    EXPECT_EQ(le("select texto from nota where cod = 2"), "dois daqui");
}

TEST_F(ConsultaPg, AlteracaoSoOndeOLidoAindaEsta) {
    banco_->executa("create table nota (cod integer primary key, texto varchar(30), valor double precision,"
                    " quando timestamp);");
    ConfereAlteradoPorOutro(
        *con_, [&](const QString& sql) { banco_->executa(sql); },
        [&](const QString& sql) { return banco_->consulta(sql); });
    // The server keeps microseconds, the dataset milliseconds: a date-time
    // read that way is still the value read.
    banco_->executa("update nota set quando = '2024-01-02 10:00:00.123456' where cod = 1");
    auto q = consulta("select cod, quando from nota where cod = 1");
    q->SetCachedUpdates(true);
    q->SetUpdateMode(TConsulta::TUpdateMode::upWhereChanged);
    q->Open();
    q->Edit();
    q->FieldByName("quando").SetAsDateTime(TDateTime(ParaDataHoraNumero(QDate(2026, 2, 3))));
    q->Post();
    q->ApplyUpdates();
    EXPECT_EQ(banco_->consulta("select quando from nota where cod = 1"), "2026-02-03 00:00:00");
    banco_->executa("drop table nota");
}

TEST(ConsultaMy, ConectaAbreEVinculaParametro) {
    BancoTesteMy banco("consulta_my");
    banco.executa("create table t (id int auto_increment primary key, nome varchar(60));"
                  "insert into t (nome) values ('um'), ('dois');");
    TConexao con;
    Conecta(con, banco);
    EXPECT_TRUE(con.EhMySQL());
    TConsulta q(&con);
    q.SetSQL("select id, nome from t where nome = :nome or nome = :outro");
    q.ParamByName("nome").SetAsString("dois");
    q.ParamByName("outro").SetAsString("x' or '1'='1");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("id").AsInteger(), 2);
    con.Execute("insert into t (nome) values (:n)", {{"n", Variant("três")}});
    EXPECT_EQ(con.UltimoIdInserido(), 3);
}

// A MariaDB text column holds only what its character set holds: a typed
// character it lacks is refused before anything is written, naming the
// field and the character as on PostgreSQL, whether the row is new or
// edited; what the column's set holds is saved as typed (in latin1 the
// five controls at 0x81, 0x8D, 0x8F, 0x90 and 0x9D too).
TEST(ConsultaMy, CaractereQueAColunaNaoGuardaRecusadoAntesDeGravar) {
    BancoTesteMy banco("consulta_my_conjunto");
    banco.executa("create table t (id int primary key, nome varchar(30) character set latin1,"
                  " bmp varchar(30) character set utf8mb3, livre varchar(30) character set utf8mb4);"
                  "insert into t values (1, 'um', 'um', 'um');");
    TConexao con;
    Conecta(con, banco);
    const QString emoji = QStringLiteral("\U0001F600");
    const struct {
        const char* campo;
        QString valor;
        QString recusa;  // empty: saved
    } casos[] = {
        {"nome", "Sol " + emoji, "O campo 'Nome' contém caracteres que o banco de dados (latin1) não aceita: " + emoji},
        {"nome", "Ilha ā", "O campo 'Nome' contém caracteres que o banco de dados (latin1) não aceita: ā"},
        {"nome", "São José €", ""},
        // the five bytes Windows-1252 leaves empty are controls of the same
        // code in MariaDB's latin1, which keeps them
        {"nome", "Ctl\u0081\u008D\u008F\u0090\u009D", ""},
        {"bmp", emoji, "O campo 'bmp' contém caracteres que o banco de dados (utf8mb3) não aceita: " + emoji},
        {"bmp", "Ilha ā", ""},
        {"livre", "Sol " + emoji, ""},
    };
    for (const bool novo : {true, false}) {
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(c.campo) + " " + c.valor.toStdString() + (novo ? " novo" : " editado"));
            TConsulta q(&con);
            q.SetSQL("select id, nome, bmp, livre from t order by id");
            q.DeclaraCampo("nome").SetDisplayLabel("Nome");
            q.Open();
            if (novo) {
                q.Append();
                q.FieldByName("id").SetAsInteger(2);
            } else {
                q.Edit();
            }
            q.FieldByName(c.campo).SetAsString(c.valor);
            QString erro;
            try {
                q.Post();
            } catch (const EDatabaseError& e) {
                erro = e.Message();
                q.Cancel();
            }
            EXPECT_EQ(erro, c.recusa);
            // Read back through the program's session (utf8mb4 end to end).
            const QString guardado =
                con.ExecuteScalar(QStringLiteral("select coalesce(max(%1), '-') from t where id = %2")
                                      .arg(c.campo)
                                      .arg(novo ? 2 : 1))
                    .ParaTexto();
            EXPECT_EQ(guardado, c.recusa.isEmpty() ? c.valor : (novo ? QStringLiteral("-") : QStringLiteral("um")));
            banco.executa("delete from t where id = 2; update t set nome = 'um', bmp = 'um', livre = 'um';");
        }
    }
}

TEST(ConsultaMy, AlteracaoSoOndeOLidoAindaEsta) {
    BancoTesteMy banco("consulta_my_lido");
    banco.executa("create table nota (cod int primary key, texto varchar(30), valor double, quando datetime);");
    TConexao con;
    Conecta(con, banco);
    ConfereAlteradoPorOutro(
        con, [&](const QString& sql) { banco.executa(sql); }, [&](const QString& sql) { return banco.consulta(sql); });
}

}  // namespace
