// The data-access generic on a real MariaDB database (the MySQL dialect):
// upserts with the key read back, list inserts, typed reads into Nullable
// values, hostile texts written, updated and searched, every comparison kind,
// company filters on deletes and on the paged synchronisation download.
#include "apoio/bancoteste.h"
#include "comparacoesdao.h"
#include "compactacao/zlibframework.h"
#include "entidades/Mesa.h"
#include "entidades/PagamentoParcial.h"
#include "orm/clDAO.h"
#include "plataforma/conexao.h"
#include "plataforma/excecao.h"

#include <QSqlError>
#include <QSqlQuery>
#include <gtest/gtest.h>

// Readable failures for texts.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// A cloud table with a company column and a change time (the shape of the
// synchronised tables), and a value of every kind the mapper reads.
class TNuvem : public TclEntidade {
public:
    qint32 Id = 0;
    qint32 EmpresaId = 0;
    QString Nome;
    qint64 Grande = 0;
    bool Ativo = false;
    double Valor = 0;
    TDate Dia;
    TDateTime Quando;
    Nullable<qint32> NQtd;
    Nullable<qint64> NGrande;
    Nullable<double> NValor;
    Nullable<TDateTime> NData;
    Nullable<bool> NAtivo;
    Nullable<QString> NTexto;
    TDateTime UpdatedAt;

    static const TInfoClasse& Info() {
        using C = TNuvem;
        static const TInfoClasse info = TDescreve<C>("TNuvem")
            .Atributos(Tabela("nuvem", "nuvem", "n"))
            .Prop("Id", &C::Id, Campo("id", "id", "n"), PKPg(), PKMy(), AutoIncMy())
            .Prop("EmpresaId", &C::EmpresaId, Campo("empresa_id", "empresa_id", "n"))
            .Prop("Nome", &C::Nome, Campo("nome", "nome", "n"), FormatField(10, 0))
            .Prop("Grande", &C::Grande, Campo("grande", "grande", "n"))
            .Prop("Ativo", &C::Ativo, Campo("ativo", "ativo", "n"))
            .Prop("Valor", &C::Valor, Campo("valor", "valor", "n"), FormatField(10, 2))
            .Prop("Dia", &C::Dia, Campo("dia", "dia", "n"))
            .Prop("Quando", &C::Quando, Campo("quando", "quando", "n"))
            .Prop("NQtd", &C::NQtd, Campo("nqtd", "nqtd", "n"))
            .Prop("NGrande", &C::NGrande, Campo("ngrande", "ngrande", "n"))
            .Prop("NValor", &C::NValor, Campo("nvalor", "nvalor", "n"))
            .Prop("NData", &C::NData, Campo("ndata", "ndata", "n"))
            .Prop("NAtivo", &C::NAtivo, Campo("nativo", "nativo", "n"))
            .Prop("NTexto", &C::NTexto, Campo("ntexto", "ntexto", "n"))
            .Prop("UpdatedAt", &C::UpdatedAt, Campo("updated_at", "updated_at", "n"));
        return info;
    }
    const TInfoClasse& ClasseInfo() const override { return Info(); }
};

QString Gunzip(const QString& base64) { return NovoZLibBase64()->Decompress().GZip().Text(base64)->AsString(); }

TDateTime Momento(int ano, int mes, int dia, int h, int m, int s = 0) {
    return TDateTime(ParaDataHoraNumero(QDate(ano, mes, dia), QTime(h, m, s)));
}

class DaoMy : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        banco = new BancoTesteMy("ormb_daomy", "base_mysql.sql");
        banco->executa(
            "CREATE TABLE nuvem (id int NOT NULL AUTO_INCREMENT PRIMARY KEY, empresa_id int NOT NULL DEFAULT 0,"
            "  nome varchar(10) NULL, grande bigint NULL, ativo tinyint(1) NULL, valor double NULL, dia date NULL,"
            "  quando datetime NULL, nqtd int NULL, ngrande bigint NULL, nvalor double NULL, ndata datetime NULL,"
            "  nativo tinyint(1) NULL, ntexto varchar(40) NULL, updated_at datetime NULL) "
            "ENGINE=InnoDB DEFAULT CHARSET=utf8mb4;");
        conexao = new TConexao();
        Conecta(*conexao, *banco);
    }
    static void TearDownTestSuite() {
        delete conexao;
        delete banco;
    }
    // The exact text of a column, read through a connection of the test's
    // own (the command-line client would escape backslashes).
    static QString Texto(const QString& sql) {
        QSqlDatabase db = banco->abreConexao();
        QString r;
        {
            QSqlQuery q(db);
            if (!q.exec(sql)) ADD_FAILURE() << q.lastError().text().toStdString();
            else if (q.next()) r = q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString();
        }
        const QString nome = db.connectionName();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(nome);
        return r;
    }
    void SetUp() override { banco->executa("DELETE FROM pagamentos; DELETE FROM nuvem;"); }
    static BancoTesteMy* banco;
    static TConexao* conexao;
};
BancoTesteMy* DaoMy::banco = nullptr;
TConexao* DaoMy::conexao = nullptr;

TEST_F(DaoMy, DialetoDaConexao) {
    auto dao = TclDAO<TPagamentoParcial>::New(conexao, true);
    EXPECT_FALSE(dao->IsPg());
    EXPECT_NE(dao->Conn(), conexao) << "private connection";
    EXPECT_TRUE(dao->Conn()->Connected());
    EXPECT_FALSE(TclDAO<TPagamentoParcial>::New(conexao, false)->IsPg());
    EXPECT_EQ(TclDAO<TPagamentoParcial>::New(conexao, false)->Conn(), conexao);
}

// A pagamento saved twice: the first save inserts and reads the generated
// key back, the second updates the same row through the upsert.
TEST_F(DaoMy, PagamentoInsertOrUpdateLeAChaveDeVolta) {
    auto dao = TclDAO<TPagamentoParcial>::New(conexao, true);
    TPagamentoParcial p;
    p.Valorpago = 12.5;
    p.Nomepagador = "MARIA";
    p.Descformapgto = "PIX";
    p.Horapagamento = TTime(0.75);
    p.Datahorainsercao = Momento(2024, 3, 5, 18, 30, 15);
    p.Cancelado = false;
    p.Tef = true;
    p.Codformapagamento = 0;  // FK: null
    dao->InsertOrUpdate(p, 7);
    ASSERT_GT(p.Codpagamentoparcial, 0);
    const QString id = QString::number(p.Codpagamentoparcial);
    EXPECT_EQ(Texto("select concat_ws('|', valor, nomepagador, descricao, horapagamento, created_at, cancelado, tef, "
                    "ifnull(forma_pagamento_app_id, 'null'), empresa_id) from pagamentos where id = " + id),
              "12.5|MARIA|PIX|18:00:00|2024-03-05 18:30:15|0|1|null|0");
    // read back from the row
    EXPECT_DOUBLE_EQ(p.Valorpago, 12.5);
    EXPECT_TRUE(p.Tef);
    EXPECT_FALSE(p.Cancelado);
    EXPECT_EQ(ParaQDateTime(p.Datahorainsercao.valor), QDateTime(QDate(2024, 3, 5), QTime(18, 30, 15)));
    EXPECT_EQ(ParaQDateTime(p.Horapagamento.valor).time(), QTime(18, 0));

    const qint32 chave = p.Codpagamentoparcial;
    p.Valorpago = 20;
    p.Cancelado = true;
    p.Codformapagamento = 3;
    dao->InsertOrUpdate(p, 0);
    EXPECT_EQ(p.Codpagamentoparcial, chave) << "the same row";
    EXPECT_EQ(Texto("select count(*) from pagamentos"), "1");
    EXPECT_EQ(Texto("select concat_ws('|', valor, cancelado, forma_pagamento_app_id) from pagamentos where id = " + id),
              "20|1|3");

    // the typed selection, count and limit
    banco->executa("INSERT INTO pagamentos (valor, nomepagador) VALUES (1, 'A'), (2, 'B'), (3, 'C');");
    EXPECT_EQ(dao->Count(), 4);
    EXPECT_EQ(dao->AddWhere("valorpago", 2.0, twMaiorIgual).Count(), 3);
    EXPECT_EQ(dao->Find(2).Itens().Count(), 2);
    std::unique_ptr<TPagamentoParcial> achado = dao->AddWhere("nomepagador", "B", twIgual).Find(0).First();
    EXPECT_DOUBLE_EQ(achado->Valorpago, 2);
    EXPECT_FALSE(achado->Cancelado) << "column default";
    EXPECT_THROW(dao->InsertSemPkERetorno(p), Exception);
    try {
        dao->InsertSemPkERetorno(p);
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Função não suportada para Mysql");
    }
    banco->executa("DELETE FROM pagamentos;");
}

// Lists inserted with the upsert tail: a second insert of the same keys
// updates the rows instead of failing.
TEST_F(DaoMy, InsertDeListaComUpsertEDeleteDaEmpresa) {
    auto dao = TclDAO<TPagamentoParcial>::New(conexao, true);
    TObjectList<TPagamentoParcial> lista;
    for (int i = 0; i < 3; ++i) {
        auto e = std::make_unique<TPagamentoParcial>();
        e->Codpagamentoparcial = 100 + i;
        e->Nomepagador = "P" + QString::number(i);
        e->Valorpago = i;
        lista.Add(std::move(e));
    }
    dao->Insert(false, lista, 0);
    EXPECT_EQ(Texto("select group_concat(nomepagador order by id) from pagamentos"), "P0,P1,P2");
    lista[1].Nomepagador = "NOVO";
    dao->Insert(false, lista, 0);
    EXPECT_EQ(Texto("select group_concat(nomepagador order by id) from pagamentos"), "P0,NOVO,P2");
    TObjectList<TPagamentoParcial> vazia;
    dao->Insert(false, vazia, 0);

    // deletes on MySQL are limited to the company when one is given
    banco->executa("UPDATE pagamentos SET empresa_id = 3;");
    dao->Delete("codpagamentoparcial", 100, 4);
    EXPECT_EQ(Texto("select count(*) from pagamentos"), "3") << "other company: kept";
    dao->Delete("codpagamentoparcial", 100, 3);
    EXPECT_EQ(Texto("select count(*) from pagamentos"), "2");
    dao->Delete(TCamposValor{NovoCampoValor("codpagamentoparcial", 101, twMaiorIgual)}, 9);
    EXPECT_EQ(Texto("select count(*) from pagamentos"), "2");
    dao->Delete(TCamposValor{NovoCampoValor("codpagamentoparcial", 101, twMaiorIgual)}, 0);
    EXPECT_EQ(Texto("select count(*) from pagamentos"), "0");
    EXPECT_THROW(dao->Delete("naoexiste", 1, 0), Exception);
}

// Texts with quotes, backslashes, NUL and SQL on MySQL, where a backslash
// inside '...' is an escape. Literals of the mapper turn the quote into a
// blank and double the backslash; descriptors double both. The value is cut
// to its maximum size (15 for nomepagador) before it is escaped.
TEST_F(DaoMy, TextosHostisGravadosAlteradosEBuscados) {
    struct Caso {
        QString valor;
        QString gravado;    // nomepagador after InsertOrUpdate / Update of the entity
        QString descritor;  // nomepagador after Update from descriptors
    };
    const std::vector<Caso> casos = {
        {"O'Brien", "O Brien", "O'Brien"},
        {"x\\'y", "x\\ y", "x\\'y"},
        {"12345678901234\\", "12345678901234\\", "12345678901234\\"},
        {"12345678901234\\'; x", "12345678901234\\", "12345678901234\\"},
        {"1234567890123\\\\9", "1234567890123\\\\", "1234567890123\\\\"},
        {QString("a") + QChar(0) + "b", "ab", "ab"},
        {"'; drop table mesa; --", " ; drop table m", "'; drop table m"},
    };
    auto dao = TclDAO<TPagamentoParcial>::New(conexao, true);
    for (const auto& c : casos) {
        SCOPED_TRACE(c.valor.toStdString());
        TPagamentoParcial p;
        p.Nomepagador = c.valor;
        p.Descformapgto = c.valor;
        dao->InsertOrUpdate(p, 0);
        ASSERT_GT(p.Codpagamentoparcial, 0);
        const QString id = QString::number(p.Codpagamentoparcial);
        const QString sel = "select nomepagador from pagamentos where id = " + id;
        const QString semNul = QString(c.valor).remove(QChar(0));
        EXPECT_EQ(Texto(sel), c.gravado);
        EXPECT_EQ(p.Nomepagador, c.gravado) << "entity read back";
        EXPECT_EQ(Texto("select descricao from pagamentos where id = " + id), QString(semNul).replace('\'', ' '));

        // searched by the stored text; the hostile value itself breaks nothing
        EXPECT_EQ(dao->AddWhere("nomepagador", c.gravado, twIgual).Count(), 1);
        EXPECT_EQ(dao->AddWhere("nomepagador", c.valor, twIgual).Count(), c.gravado == c.descritor ? 1 : 0);
        EXPECT_EQ(dao->AddWhere("nomepagador", c.gravado, twLikeEnd).Count(), 1);
        EXPECT_EQ(dao->AddWhere("descformapgto", c.valor, twLikeAll).Count(), semNul.contains('\'') ? 0 : 1);

        // the entity written back unchanged does not grow
        dao->Update(p);
        EXPECT_EQ(Texto(sel), c.gravado);

        // assignments from descriptors keep the quote
        dao->Update(TCamposValor{NovoCampoValor("nomepagador", c.valor, twIgual)},
                    TCamposValor{NovoCampoValor("codpagamentoparcial", p.Codpagamentoparcial, twIgual)});
        EXPECT_EQ(Texto(sel), c.descritor);
        EXPECT_EQ(dao->AddWhere("nomepagador", c.valor, twIgual).Count(), 1);
        EXPECT_EQ(dao->AddWhere("nomepagador", c.valor, twLikeAll).Count(), 1);
        // list elements are not cut: the list names the stored text
        EXPECT_EQ(dao->AddWhereIn("nomepagador", QStringList{"zz", c.descritor}).Count(), 1);
        dao->Delete("codpagamentoparcial", p.Codpagamentoparcial, 0);
    }
    EXPECT_EQ(Texto("select count(*) from pagamentos"), "0");
}

// Values of every kind written by the upsert and read back into the entity,
// Nullable values with and without a value, 64-bit integers kept whole.
TEST_F(DaoMy, LeituraTipadaEmNullable) {
    auto dao = TclDAO<TNuvem>::New(conexao, true);
    TNuvem cheio;
    cheio.Nome = "CHEIO";
    cheio.Grande = 5000000000LL;
    cheio.Ativo = true;
    cheio.Valor = 2.5;
    cheio.Dia = TDate(45356);
    cheio.Quando = Momento(2024, 3, 5, 18, 30, 15);
    cheio.NQtd = 7;
    cheio.NGrande = -6000000000LL;
    cheio.NValor = 1.25;
    cheio.NData = Momento(2024, 3, 5, 0, 0);
    cheio.NAtivo = false;
    cheio.NTexto = QStringLiteral("texto");
    dao->InsertOrUpdate(cheio, 5);
    ASSERT_GT(cheio.Id, 0);
    EXPECT_EQ(cheio.EmpresaId, 5);
    EXPECT_EQ(Texto("select concat_ws('|', empresa_id, grande, ativo, valor, dia, quando, nqtd, ngrande, nvalor, ndata, "
                    "nativo, ntexto) from nuvem where id = " + QString::number(cheio.Id)),
              "5|5000000000|1|2.5|2024-03-05|2024-03-05 18:30:15|7|-6000000000|1.25|2024-03-05 00:00:00|0|texto");

    TNuvem vazio;
    vazio.Nome = "VAZIO";
    dao->InsertOrUpdate(vazio, 5);
    EXPECT_EQ(Texto("select concat_ws('|', ifnull(nqtd, 'n'), ifnull(ngrande, 'n'), ifnull(nvalor, 'n'), "
                    "ifnull(ndata, 'n'), ifnull(nativo, 'n'), ifnull(ntexto, 'n'), ifnull(quando, 'n')) from nuvem "
                    "where id = " + QString::number(vazio.Id)),
              "n|n|n|n|n|n|n");

    std::unique_ptr<TNuvem> a = dao->AddWhere("nome", "CHEIO", twIgual).Find(0).First();
    EXPECT_EQ(a->Id, cheio.Id);
    EXPECT_EQ(a->Grande, 5000000000LL);
    EXPECT_TRUE(a->Ativo);
    EXPECT_DOUBLE_EQ(a->Valor, 2.5);
    EXPECT_EQ(ParaQDateTime(a->Dia.valor).date(), QDate(2024, 3, 5));
    EXPECT_EQ(ParaQDateTime(a->Quando.valor), QDateTime(QDate(2024, 3, 5), QTime(18, 30, 15)));
    ASSERT_TRUE(a->NQtd.GetHasValue());
    EXPECT_EQ(a->NQtd.GetValue(), 7);
    ASSERT_TRUE(a->NGrande.GetHasValue());
    EXPECT_EQ(a->NGrande.GetValue(), -6000000000LL);
    ASSERT_TRUE(a->NValor.GetHasValue());
    EXPECT_DOUBLE_EQ(a->NValor.GetValue(), 1.25);
    ASSERT_TRUE(a->NData.GetHasValue());
    EXPECT_EQ(ParaQDateTime(a->NData.GetValue().valor), QDateTime(QDate(2024, 3, 5), QTime(0, 0)));
    ASSERT_TRUE(a->NAtivo.GetHasValue());
    EXPECT_FALSE(a->NAtivo.GetValue());
    EXPECT_EQ(a->NTexto.GetValue(), "texto");

    std::unique_ptr<TNuvem> b = dao->AddWhere("nome", "VAZIO", twIgual).Find(0).First();
    EXPECT_EQ(b->Id, vazio.Id);
    EXPECT_FALSE(b->NQtd.GetHasValue());
    EXPECT_FALSE(b->NGrande.GetHasValue());
    EXPECT_FALSE(b->NValor.GetHasValue());
    EXPECT_FALSE(b->NData.GetHasValue());
    EXPECT_FALSE(b->NAtivo.GetHasValue());
    EXPECT_FALSE(b->NTexto.GetHasValue());
    EXPECT_FALSE(b->Ativo);

    // the 64-bit value also survives an update as text
    a->Grande = -9000000000LL;
    dao->Update(QStringList{"grande"}, *a);
    EXPECT_EQ(Texto("select grande from nuvem where id = " + QString::number(a->Id)), "-9000000000");
    banco->executa("DELETE FROM nuvem;");
}

// Every comparison kind against the server, the two digits-only kinds
// included (every non-digit removed before the comparison).
TEST_F(DaoMy, DezesseisTiposDeComparacao) {
    banco->executa(
        "INSERT INTO nuvem (id, nome, valor) VALUES (1, 'abc', 1), (2, 'ABD', 2), (3, 'x-12-y', 3), (4, NULL, 4),"
        "  (5, '12ab', 5);");
    auto dao = TclDAO<TNuvem>::New(conexao, true);
    std::vector<CasoComparacao> casos = ComparacoesComuns("id");
    casos.insert(casos.end(), {{NovoCampoValor("nome", "b", twLikeAll), 3},
                               {NovoCampoValor("nome", "B", twLikeAllSemAcento), 3},
                               {NovoCampoValor("nome", "ab", twLikeEnd), 2}});
    for (const auto& c : casos) EXPECT_EQ(dao->AddWhere(c.v).Count(), c.qtd) << "tipo " << int(c.v.TipoWhere);

    // Digits only: 'x-12-y' and '12ab' read 12, and 'a1b2c' reads 12 only
    // when every non-digit is removed, not just the first run of them.
    banco->executa("INSERT INTO nuvem (id, nome, valor) VALUES (6, 'a1b2c', 6);");
    const std::vector<CasoComparacao> soDigitos = {
        {NovoCampoValor("nome", "12", twLikeAllOnlyNumber), 3},
        {NovoCampoValor("nome", "2", twLikeAllOnlyNumber), 3},
        {NovoCampoValor("nome", "12", twLikeEndOnlyNumber), 3},
        {NovoCampoValor("nome", "2", twLikeEndOnlyNumber), 0},
        {NovoCampoValor("nome", "x", twLikeAllOnlyNumber), 0},
    };
    for (const auto& c : soDigitos)
        EXPECT_EQ(dao->AddWhere(c.v).Count(), c.qtd) << "tipo " << int(c.v.TipoWhere) << " " << c.v.AsString.toStdString();
    banco->executa("DELETE FROM nuvem;");
}

// One page of a synchronisation download on MySQL, limited to one company:
// 301 changed rows of company 1 among rows of company 2.
TEST_F(DaoMy, DownloadPaginadoDaEmpresa) {
    auto dao = TclDAO<TNuvem>::New(conexao, true);
    TObjectList<TNuvem> lista;
    for (int i = 1; i <= 301; ++i) {
        auto e = std::make_unique<TNuvem>();
        e->Nome = "n" + QString::number(i);
        e->UpdatedAt = TDateTime(ParaDataHoraNumero(QDate(2024, 1, 1), QTime(0, 0).addSecs(60 * i)));
        lista.Add(std::move(e));
    }
    dao->Insert(true, lista, 1);
    TObjectList<TNuvem> outra;
    for (int i = 0; i < 4; ++i) {
        auto e = std::make_unique<TNuvem>();
        e->Nome = "o" + QString::number(i);
        e->UpdatedAt = Momento(2025, 1, 1, 0, 0);
        outra.Add(std::move(e));
    }
    dao->Insert(true, outra, 2);
    EXPECT_EQ(Texto("select concat_ws('|', count(*), sum(empresa_id = 1)) from nuvem"), "305|301");
    EXPECT_EQ(dao->AddEmpresaID(2).Count(), 4);
    EXPECT_EQ(dao->Count(), 305);

    TAtualizacaoApp<TNuvem> att;
    att.Pagina = 1;
    att.Empresa_id = 1;
    dao->FindUpdate(att);
    EXPECT_EQ(att.QtdRegistros, 301);
    EXPECT_EQ(att.QtdPagina, 2);
    ASSERT_TRUE(att.Dados);
    EXPECT_EQ(att.Dados->Count(), 300);
    EXPECT_EQ((*att.Dados)[0].Nome, "n1");
    EXPECT_EQ(ParaQDateTime(att.MaxDate.valor), QDateTime(QDate(2024, 1, 1), QTime(5, 1)));
    EXPECT_EQ(att.DataInicio.valor, att.MaxDate.valor);

    TAtualizacaoApp<TNuvem> p2;
    p2.Pagina = 2;
    p2.Empresa_id = 1;
    dao->FindUpdate(p2);
    ASSERT_EQ(p2.Dados->Count(), 1);
    EXPECT_EQ((*p2.Dados)[0].Nome, "n301");
    EXPECT_EQ((*p2.Dados)[0].EmpresaId, 1);

    TAtualizacaoApp<TNuvem> depois;
    depois.Pagina = 1;
    depois.Empresa_id = 1;
    depois.DataInicio = Momento(2024, 1, 1, 5, 0);
    dao->FindUpdate(depois);
    EXPECT_EQ(depois.QtdRegistros, 1);
    EXPECT_EQ(depois.Dados->Count(), 1);

    TAtualizacaoApp<TNuvem> todas;
    todas.Pagina = 1;
    dao->FindUpdate(todas);
    EXPECT_EQ(todas.QtdRegistros, 305);
    EXPECT_EQ(ParaQDateTime(todas.MaxDate.valor), QDateTime(QDate(2025, 1, 1), QTime(0, 0)));

    // the newest change as gzip text
    EXPECT_EQ(Gunzip(dao->UltimoUpdate(1)), "2024-01-01 05:01:00");
    // the company filter applies whatever the value: company 0 has no rows
    EXPECT_EQ(Gunzip(dao->UltimoUpdate(0)), "1899-12-30 00:00:00");
    banco->executa("DELETE FROM nuvem;");
}

// TMesa has no MySQL table: every operation stops with a clear error
// before anything reaches the server.
TEST_F(DaoMy, MesaSemTabelaNoMySQLRecusa) {
    auto dao = TclDAO<TMesa>::New(conexao, true);
    const QString tabela = "A entidade TMesa não tem nome de tabela no MySQL.";
    const QString coluna = "A propriedade Codmesa da entidade TMesa não tem nome de coluna no MySQL.";
    auto mensagem = [](const std::function<void()>& f) {
        try {
            f();
        } catch (const Exception& e) {
            return e.Message();
        }
        return QStringLiteral("<sem erro>");
    };
    EXPECT_EQ(mensagem([&] { dao->AddWhere("status", "LIVRE", twIgual).Find(0); }), coluna);
    EXPECT_EQ(mensagem([&] { dao->Count(); }), coluna);
    TMesa m;
    m.Nome = "X";
    EXPECT_EQ(mensagem([&] { dao->InsertOrUpdate(m, 0); }), tabela);
    EXPECT_EQ(mensagem([&] { dao->Update(m); }), tabela);
    EXPECT_EQ(mensagem([&] { dao->Delete("codmesa", 1, 0); }), coluna);
    EXPECT_EQ(mensagem([&] { dao->Insert(false, *std::make_unique<TObjectList<TMesa>>(), 0); }), "<sem erro>")
        << "an empty list sends nothing";
}

}  // namespace
