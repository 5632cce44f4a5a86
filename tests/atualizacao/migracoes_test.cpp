// Schema migrations against PostgreSQL: the runner on a short list, the
// program's own list, and the update entry on a base-schema database.
#include "apoio/bancoteste.h"
#include "atualizacao/atualizasistema.h"
#include "atualizacao/executormigracoes.h"
#include "atualizacao/listamigracoes.h"
#include "plataforma/excecao.h"
#include "plataforma/padroes.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QTcpServer>
#include <QTemporaryDir>

namespace {

TDadosConexaoBanco dadosDe(const BancoTestePg& banco) {
    const EnderecoServidor s = banco.servidor();
    return {s.host, s.porta, s.usuario, s.senha, banco.nome()};
}

TAtualizacaoBanco listaCurta() {
    // Five entries whose recorded version is their index, 0 to 4; starting at version v runs
    // entries v+1 through 4. Entry 1 repeats a column add, so its second statement fails but the
    // table u after it is still created. Entry 3 inserts 1, 'x' and 3, and only two rows survive.
    // Entry 4's function body has a semicolon inside dollar quotes.
    TAtualizacaoBanco l;
    l.ListaAtualizacoes.Add().SetSQL({"create table t (a int);"});
    l.ListaAtualizacoes.Add().SetSQL(
        {"alter table t add b int;", "alter table t add b int;", "create table u (x int);"});
    l.ListaAtualizacoes.Add();  // no statement
    l.ListaAtualizacoes.Add().SetSQL(
        {"insert into t (a) values (1);", "insert into t (a) values ('x');", "insert into t (a) values (3);"});
    l.ListaAtualizacoes.Add().SetSQL(
        {"create function f() returns text as $$ begin return 'a;b'; end; $$ language plpgsql;", "select 1;"});
    return l;
}

// Program folder of its own (no padroes.ini: no cloud connection attempt).
struct PastaProgramaPropria {
    QTemporaryDir dir;
    PastaProgramaPropria() { DefinePastaPrograma(dir.path()); }
    // The program folder is set back to an empty string on destruction, so the next test starts
    // without it.
    ~PastaProgramaPropria() { DefinePastaPrograma(QString()); }
};

struct ListaDefinida {
    // Each test declares this after the list it points to, so it is destroyed first and resets the
    // migration list to nullptr while the list still exists.
    explicit ListaDefinida(const TAtualizacaoBanco* l) { DefineListaMigracoes(l); }
    ~ListaDefinida() { DefineListaMigracoes(nullptr); }
};

QString colunas(const BancoTestePg& b) {
    // Fingerprints every public column as table.column:type:default:nullable in one sorted string,
    // so two databases compare equal only when all their columns match.
    return b.consulta(
        "select string_agg(table_name || '.' || column_name || ':' || data_type || ':' || "
        "coalesce(column_default, '') || ':' || is_nullable, ' | ' order by table_name, column_name) "
        "from information_schema.columns where table_schema = 'public'");
}

QString objetos(const BancoTestePg& b) {
    // The same for public relations: name and relkind, sorted by name, which covers tables,
    // sequences and indexes together.
    return b.consulta(
        "select string_agg(c.relname || ':' || c.relkind::text, ' ' order by c.relname) from pg_class c "
        "join pg_namespace n on n.oid = c.relnamespace where n.nspname = 'public'");
}

}  // namespace

// The executor over a short list, from each starting state of the version
// row (one test per case: each builds its own database).
struct CasoListaCurta {
    const char* nome;
    const char* preparo;     // after the configuracao table exists
    const char* versaoFinal; // configuracao.versaobanco afterwards
    int linhasT;             // rows of t (-1: no table t)
    // Whether table u and function f exist afterwards; u exists only if entry 1 ran, and f only if
    // entry 4 ran.
    bool temU, temF;
    int janelas;             // times the progress window was shown
};

const CasoListaCurta CasosListaCurta[] = {
    {"vazia", "insert into configuracao (versaobanco) values ('');", "4", 2, true, true, 1},
    {"nula", "insert into configuracao (versaobanco) values (null);", "4", 2, true, true, 1},
    {"meio", "insert into configuracao (versaobanco) values ('2'); create table t (a int, b int);", "4", 2,
     false, true, 1},
    {"ultima", "insert into configuracao (versaobanco) values ('4');", "4", -1, false, false, 0},
    {"alem", "insert into configuracao (versaobanco) values ('90');", "90", -1, false, false, 0},
    {"texto", "insert into configuracao (versaobanco) values ('abc');", "abc", -1, false, false, 0},
    {"negativa", "insert into configuracao (versaobanco) values ('-5');", "-5", -1, false, false, 0},
    {"sem_linha", "", "4", 2, true, true, 1},
    {"recusa",  // the database refuses to record version 2: the run ends there
     "insert into configuracao (versaobanco) values ('');"
     "create function recusa() returns trigger as $$ begin if new.versaobanco = '2' then "
     "raise exception 'recusado'; end if; return new; end; $$ language plpgsql;"
     "create trigger tr before update on configuracao for each row execute function recusa();",
     "1", 0, true, false, 1},
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const CasoListaCurta& c, std::ostream* os) { *os << c.nome; }

class MigracoesListaCurta : public ::testing::TestWithParam<CasoListaCurta> {};

TEST_P(MigracoesListaCurta, Executor) {
    const CasoListaCurta& c = GetParam();
    PastaProgramaPropria pasta;
    const TAtualizacaoBanco lista = listaCurta();
    ListaDefinida definida(&lista);
    BancoTestePg banco(QStringLiteral("mig_%1").arg(c.nome), QString());
    // Only configuracao exists before preparo runs, so a case can insert its version row, add a
    // trigger, or create t as if earlier entries had run.
    banco.executa(QStringLiteral("create table configuracao (codconfiguracao serial primary key, "
                                 "versaobanco varchar(20)); ") +
                  QString::fromUtf8(c.preparo));
    AtualizaSistema(dadosDe(banco), 0, true, false, false);

    EXPECT_EQ(banco.consulta("select versaobanco from configuracao"), c.versaoFinal);
    // Exactly one row must remain, including in sem_linha, where the run has to add the row
    // itself.
    EXPECT_EQ(banco.consulta("select count(*) from configuracao"), "1");
    // to_regclass returns null for a missing relation, so "t" means the table exists; linhasT -1
    // stands for no table.
    const bool temT = banco.consulta("select to_regclass('t') is not null") == "t";
    EXPECT_EQ(temT ? banco.consulta("select count(*) from t").toInt() : -1, c.linhasT);
    EXPECT_EQ(banco.consulta("select to_regclass('u') is not null") == "t", c.temU);
    EXPECT_EQ(banco.consulta("select to_regproc('f') is not null") == "t", c.temF);
    if (c.temF) {
        // Returning 'a;b' shows the whole dollar-quoted body reached the server as one statement,
        // not split at its inner semicolons.
        EXPECT_EQ(banco.consulta("select f()"), "a;b");
    }
    TFStatusAtualizacao* janela = EstadoAtualizacao().status;
    // The progress window is kept in the shared update state. After the run it must be hidden, and
    // its showing count must match janelas, which is 0 when nothing was applied.
    ASSERT_NE(janela, nullptr);
    EXPECT_EQ(janela->VezesExibida(), c.janelas);
    EXPECT_FALSE(janela->isVisible());
    if (c.janelas > 0 && QLatin1String(c.versaoFinal) == QLatin1String("4")) {
        // Only for runs that reached 4 after applying something: the label shows the last step
        // over the total, here 4 of 4.
        EXPECT_EQ(janela->LbStatus->text(), "Atualizando Banco de Dados Etapa : 4 De : 4");
    }
}

// Each instance is named after its case, as in MigracoesLista Curta/Estados.vazia.
INSTANTIATE_TEST_SUITE_P(Estados, MigracoesListaCurta, ::testing::ValuesIn(CasosListaCurta),
                         [](const ::testing::TestParamInfo<CasoListaCurta>& i) { return std::string(i.param.nome); });

TEST(Migracoes, ListaDoPrograma) {
    const TAtualizacaoBanco& lista = ListaMigracoesPrograma();
    // The program's list has 1764 entries, indexes 0 to 1763. The last adds two columns to
    // configuracao2, entry 1062 creates that table without them, and entry 224 is empty.
    ASSERT_EQ(lista.ListaAtualizacoes.Count(), 1764);
    EXPECT_EQ(lista.ListaAtualizacoes[1763].SQL(),
              (QStringList{"alter table configuracao2 add torvex_ip varchar(15);",
                           "alter table configuracao2 add torvex_porta integer default 0;"}));
    EXPECT_TRUE(lista.ListaAtualizacoes[1062].SQL().join('\n').contains("create table configuracao2 ("));
    EXPECT_FALSE(lista.ListaAtualizacoes[1062].SQL().join('\n').contains("torvex"));
    EXPECT_TRUE(lista.ListaAtualizacoes[224].SQL().isEmpty());
    EXPECT_EQ(lista.TotasAtualizacoes().size(), 1764);
    // Indexing one past the end throws Exception instead of reading out of range.
    EXPECT_THROW(lista.ListaAtualizacoes[1764], Exception);
}

TEST(Migracoes, BaseNovaChegaAUltimaVersao) {
    PastaProgramaPropria pasta;
    BancoTestePg banco("mig_base");
    // A database made from the base schema reaches 1763, the last index, after one showing of the
    // window at step 1763 of 1763.
    AtualizaSistema(dadosDe(banco), 0, true, false, false);
    EXPECT_EQ(banco.consulta("select versaobanco from configuracao"), "1763");
    EXPECT_EQ(EstadoAtualizacao().status->VezesExibida(), 1);
    EXPECT_EQ(EstadoAtualizacao().status->LbStatus->text(), "Atualizando Banco de Dados Etapa : 1763 De : 1763");
    EXPECT_EQ(banco.consulta("select count(*) from information_schema.columns where table_name = 'configuracao2' "
                             "and column_name in ('torvex_ip', 'torvex_porta')"),
              "2");
    // The single configuracao2 row gets null for the new text column and 0 from the integer
    // column's default.
    EXPECT_EQ(banco.consulta("select count(*) || ':' || coalesce(max(torvex_ip), 'nulo') || ':' || max(torvex_porta) "
                             "from configuracao2"),
              "1:nulo:0");
    // remove_acento on both sides, together with ilike, makes the comparison ignore both accents
    // and case.
    EXPECT_EQ(banco.consulta("select remove_acento('Ação Éxito çÇ') ilike remove_acento('acao exito cc')"), "t");
    for (const char* tabela : {"historicoregistro", "ordenacao", "ordenacaocampo", "configuracaoformulario",
                               "configuracaoformulariolistas", "relatorio", "relatoriocampo", "relatoriofiltro",
                               "relatorioordenacao"}) {
        // Each serial sequence is named table_codtable_seq, for example
        // ordenacao_codordenacao_seq. configuracaoformulariolistas is the one exception: its
        // column part repeats the table name without the cod prefix.
        EXPECT_EQ(banco.consulta(QStringLiteral("select to_regclass('%1_seq') is not null").arg(
                      tabela == QLatin1String("configuracaoformulariolistas")
                          ? "configuracaoformulariolistas_configuracaoformulariolistas"
                          : QString::fromLatin1(tabela) + "_cod" + QString::fromLatin1(tabela))),
                  "t")
            << tabela;
    }
    // a second run (the main block after the activation) finds nothing to do
    AtualizaSistema(dadosDe(banco), 0, true, false, false);
    // The showing count starts again for this run, so 0 here means the second run applied nothing
    // and never showed the window.
    EXPECT_EQ(EstadoAtualizacao().status->VezesExibida(), 0);
    EXPECT_EQ(banco.consulta("select versaobanco from configuracao"), "1763");
}

// The migrated fixture of the other tests holds the schema the whole list
// builds (a test of its own, so that no test runs the whole list more than
// once).
TEST(Migracoes, FixtureMigradaIgualABaseMigrada) {
    PastaProgramaPropria pasta;
    BancoTestePg banco("mig_base");
    // The whole list runs only here. The fixture loaded from base_migrada.sql must then equal the
    // migrated database column by column and object by object.
    AtualizaSistema(dadosDe(banco), 0, true, false, false);
    ASSERT_EQ(banco.consulta("select versaobanco from configuracao"), "1763");
    BancoTestePg fixture("mig_fixture", "base_migrada.sql");
    EXPECT_EQ(colunas(fixture), colunas(banco));
    EXPECT_EQ(objetos(fixture), objetos(banco));
    EXPECT_EQ(fixture.consulta("select versaobanco from configuracao"), "1763");
    EXPECT_EQ(fixture.consulta("select count(*) from configuracao2"), "1");
}

// A company database in each encoding the server supports receives the
// whole list: the same schema as the UTF8 one, and the accent helper strips
// every accent the database can hold. On UTF8 the helper is the one it has
// always been (each character mapped as by the first text of the helper).
class MigracoesCodificacao : public ::testing::TestWithParam<CodificacaoTeste> {};

TEST_P(MigracoesCodificacao, BaseNovaChegaAUltimaVersao) {
    PastaProgramaPropria pasta;
    BancoTestePg banco("mig_cod", "base.sql", GetParam());
    // Confirms the database was really created in the requested encoding before migrating, so a
    // silent fallback to UTF8 cannot pass.
    ASSERT_EQ(banco.consulta("show server_encoding"), NomeCodificacao(GetParam()));
    AtualizaSistema(dadosDe(banco), 0, true, false, false);
    EXPECT_EQ(banco.consulta("select versaobanco from configuracao"), "1763");
    BancoTestePg fixture("mig_cod_fixture", "base_migrada.sql", CodificacaoTeste::Utf8);
    EXPECT_EQ(colunas(banco), colunas(fixture));
    EXPECT_EQ(objetos(banco), objetos(fixture));
    // Expects every accented letter the encoding can hold to map to its plain letter, keeping
    // upper and lower case.
    EXPECT_EQ(banco.consulta("select remove_acento('Ação Éxito çÇ ÿ Ñ Ý ø Ø àâäå ÈÊË ìíîï ÒÓÔÕÖ ùúûü')"),
              "Acao Exito cC y N Y o O aaaa EEE iiii OOOOO uuuu");
    EXPECT_EQ(banco.consulta("select remove_acento('São Paulo') ilike remove_acento('SAO PAULO')"), "t");
    // provolatile 'i' marks the function immutable in the PostgreSQL catalog.
    EXPECT_EQ(banco.consulta("select provolatile from pg_proc where proname = 'remove_acento'"), "i");
    if (GetParam() == CodificacaoTeste::Utf8) {
        EXPECT_EQ(banco.consulta(
                      "select count(*) from generate_series(1, 65535) cp where (cp < 55296 or cp > 57343) and "
                      "remove_acento(chr(cp)) <> translate(chr(cp), "
                      "'áàâãäåāéèêëēíìîïīóòôõöøōúùûüūçñýÿÁÀÂÃÄÅĀÉÈÊËĒÍÌÎÏĪÓÒÔÕÖØŌÚÙÛÜŪÇÑÝ', "
                      "'aaaaaaaeeeeeiiiiiooooooouuuuucnyyAAAAAAAEEEEEIIIIIOOOOOOOUUUUUCNY')"),
                  "0");
    }
}

INSTANTIATE_TEST_SUITE_P(Codificacoes, MigracoesCodificacao,
                         ::testing::Values(CodificacaoTeste::Utf8, CodificacaoTeste::Latin1,
                                           CodificacaoTeste::Win1252),
                         [](const ::testing::TestParamInfo<CodificacaoTeste>& i) {
                             // Names each instance by its encoding's name.
                             return NomeCodificacao(i.param).toStdString();
                         });

// remove_acento missing from a company database: created again by this
// version's script once the stored version has reached the script's
// position (from the position itself on; below it the migrations run the
// script themselves); nothing while it exists. A script that fails leaves
// it missing and says so. A MariaDB company database has no such function:
// nothing is asked of it.
TEST(Migracoes, RemoveAcentoRecriadoDaPosicaoDoScriptEmDiante) {
    const TAtualizacaoBanco& lista = ListaMigracoesPrograma();
    BancoTestePg banco("mig_acento", "base_migrada.sql", CodificacaoTeste::Latin1);
    const auto existe = [&] {
        return banco.consulta("select to_regprocedure('remove_acento(text)') is not null").toStdString();
    };
    ASSERT_EQ(existe(), "t");
    // versao is the stored version and apagada drops the function first. executada and criada are
    // the expected results. Trace: one below PosicaoRemoveAcento nothing runs; at the position,
    // above it and at 1763 the script runs and recreates the function; with the function present
    // nothing runs; when creation is refused the script runs, nothing is created and the error
    // text comes back.
    const struct {
        int versao;
        bool apagada;
        bool recusada;  // the server refuses to create functions
        bool executada, criada;
    } casos[] = {
        {PosicaoRemoveAcento - 1, true, false, false, false},
        {PosicaoRemoveAcento, true, false, true, true},
        {PosicaoRemoveAcento + 1, true, false, true, true},
        {1763, true, false, true, true},
        {1763, false, false, false, false},
        {PosicaoRemoveAcento, true, true, true, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(QStringLiteral("versão %1%2%3").arg(c.versao).arg(c.apagada ? " sem a função" : "").arg(c.recusada ? " recusada" : "").toStdString());
        // The stored version is set before each case, because the call decides from it whether the
        // script is due.
        banco.executa(QStringLiteral("update configuracao set versaobanco = '%1';").arg(c.versao));
        if (c.apagada) banco.executa("drop function if exists remove_acento(text);");
        if (c.recusada)
            banco.executa("create function recusa_funcao() returns event_trigger language plpgsql as "
                          "$$ begin raise exception 'criação de função recusada'; end $$;"
                          "create event trigger recusa_funcao on ddl_command_start when tag in ('CREATE FUNCTION') "
                          "execute function recusa_funcao();");
        TRecriacaoRemoveAcento r;
        {
            // The connection lives only in this block, so the handle goes out of scope right after
            // the call.
            QSqlDatabase db = banco.abreConexao();
            r = RecriaRemoveAcentoSeFaltar(db, lista);
        }
        EXPECT_EQ(r.executada, c.executada);
        EXPECT_EQ(r.criada, c.criada);
        // The function must be missing only when it was dropped and not created again.
        EXPECT_EQ(existe(), c.apagada && !c.criada ? "f" : "t");
        if (c.recusada) {
            EXPECT_FALSE(r.erros.isEmpty());
            EXPECT_TRUE(r.erros.join(' ').contains("criação de função recusada")) << r.erros.join('|').toStdString();
            // Drops the trigger and its function, so later cases can create functions again.
            banco.executa("drop event trigger recusa_funcao; drop function recusa_funcao();");
        } else {
            EXPECT_TRUE(r.erros.isEmpty()) << r.erros.join('|').toStdString();
        }
        if (c.criada) {
            EXPECT_EQ(banco.consulta("select remove_acento('SÃO João Ç')"), "SAO Joao C");
        }
    }

    BancoTesteMy my("mig_acento_my");
    // A MariaDB database at version 1763 must not run the script and must report no error.
    my.executa("create table configuracao (codconfiguracao int auto_increment primary key, versaobanco varchar(20));"
               "insert into configuracao (versaobanco) values ('1763');");
    TRecriacaoRemoveAcento r;
    {
        QSqlDatabase db = my.abreConexao();
        r = RecriaRemoveAcentoSeFaltar(db, lista);
    }
    EXPECT_FALSE(r.executada);
    EXPECT_TRUE(r.erros.isEmpty()) << r.erros.join('|').toStdString();
}

TEST(Migracoes, ServidorFalhoOuNuvemMudaNaoParamOLogin) {
    PastaProgramaPropria pasta;
    // the central cloud database "answers" on a port that never speaks
    QTcpServer mudo;
    // Port 0 lets the system pick a free port. The listener accepts the connection but never
    // replies, and padroes.ini points the cloud connection at it.
    ASSERT_TRUE(mudo.listen(QHostAddress::LocalHost, 0));
    {
        QFile f(pasta.dir.filePath("padroes.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[nuvem]\nservidor=127.0.0.1\nporta=%1\nusuario=u\nsenha=s\nbanco=b\n")
                    .arg(mudo.serverPort())
                    .toUtf8());
    }
    const TAtualizacaoBanco lista = listaCurta();
    ListaDefinida definida(&lista);
    BancoTestePg banco("mig_nuvem", QString());
    banco.executa("create table configuracao (codconfiguracao serial primary key, versaobanco varchar(20));");
    QElapsedTimer relogio;
    relogio.start();
    AtualizaSistema(dadosDe(banco), 0, true, false, false);
    // The short list must still be applied, ending at 4, in under 10 s despite the silent cloud
    // server.
    EXPECT_LT(relogio.elapsed(), 10000);  // guard against a stall; the attempt gives up after 3 s
    EXPECT_EQ(banco.consulta("select versaobanco from configuracao"), "4");

    // company database server unreachable: nothing applied, nothing shown, no raise
    TDadosConexaoBanco morto = dadosDe(banco);
    // Port 1 on the loopback stands for an unreachable company database. The call must return
    // without showing the window, and no exception may escape the test.
    morto.porta = 1;
    AtualizaSistema(morto, 0, true, false, false);
    EXPECT_EQ(EstadoAtualizacao().status->VezesExibida(), 0);
}
