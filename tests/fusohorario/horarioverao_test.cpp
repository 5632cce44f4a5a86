// Date-times whose wall-clock time the local zone skips (the start of
// daylight-saving time in São Paulo: 2018-11-04 went from 00:00 straight to
// 01:00) read and write as the wall-clock value they are, on PostgreSQL and
// MariaDB. Qt turns such a local QDateTime invalid, so this executable runs
// in that zone from its first instruction.
#include "apoio/bancoteste.h"
#include "apoio/suitedoisdialetos.h"
#include "compactacao/zlibframework.h"
#include "orm/clDAO.h"
#include "orm/json/jsonbr.h"
#include "plataforma/conexao.h"
#include "plataforma/consulta.h"
#include "plataforma/formatos.h"

#include <gtest/gtest.h>

#include <QFile>
#include <cstdlib>
#include <ctime>

static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Before main, so before Qt or anything else asks for the local zone.
const bool fusoDefinido = [] {
    setenv("TZ", "America/Sao_Paulo", 1);
    tzset();
    return true;
}();

class TMarcaVerao : public TclEntidade {
public:
    qint32 Cod = 0;
    QString CnpjEmitente;
    qint32 EmpresaId = 0;
    TDateTime UpdatedAt;
    Nullable<TDateTime> NMomento;
    static const TInfoClasse& Info() {
        using C = TMarcaVerao;
        static const TInfoClasse info = TDescreve<C>("TMarcaVerao")
            .Atributos(Tabela("marcaverao", "marcaverao", "m"))
            .Prop("Cod", &C::Cod, Campo("cod", "cod", "m"), PKPg(), PKMy())
            .Prop("CnpjEmitente", &C::CnpjEmitente, Campo("cnpjemitente", "cnpjemitente", "m"))
            .Prop("EmpresaId", &C::EmpresaId, Campo("empresa_id", "empresa_id", "m"))
            .Prop("UpdatedAt", &C::UpdatedAt, Campo("updated_at", "updated_at", "m"))
            .Prop("NMomento", &C::NMomento, Campo("nmomento", "nmomento", "m"));
        return info;
    }
    const TInfoClasse& ClasseInfo() const override { return Info(); }
};

QString Gunzip(const QString& b64) { return NovoZLibBase64()->Decompress().GZip().Text(b64)->AsString(); }

double Quando(int a, int m, int d, int h, int n, int s) { return ParaDataHoraNumero(QDate(a, m, d), QTime(h, n, s)); }

const char* const Tabela =
    "CREATE TABLE marcaverao (cod int PRIMARY KEY, cnpjemitente varchar(18), empresa_id int, updated_at %1, "
    "nmomento %1);"
    "INSERT INTO marcaverao VALUES (1, '111', 1, '2018-11-04 00:30:00', '2018-11-04 00:45:05');";

class HorarioDeVerao : public SuiteDoisDialetos<HorarioDeVerao> {
protected:
    static void SetUpTestSuite() {
        CriaBancos(QStringLiteral("verao"), QString::fromLatin1(Tabela).arg("timestamp"),
                   QString::fromLatin1(Tabela).arg("datetime"));
    }
    void SetUp() override {
        // The zone is really in force here: tzdata knows it and Qt finds no
        // such local time.
        ASSERT_TRUE(QFile::exists(QStringLiteral("/usr/share/zoneinfo/America/Sao_Paulo")))
            << "tzdata is not installed";
        ASSERT_FALSE(QDateTime(QDate(2018, 11, 4), QTime(0, 30)).isValid());
        SuiteDoisDialetos::SetUp();
    }
};

}  // namespace

TEST_F(HorarioDeVerao, LidaComoORelogioMarcava) {
    const double meiaHora = Quando(2018, 11, 4, 0, 30, 0), quarentaCinco = Quando(2018, 11, 4, 0, 45, 5);
    const QString json =
        "{\"cod\":1,\"cnpjemitente\":\"111\",\"empresa_id\":1,\"updated_at\":\"2018-11-04 00:30:00\","
        "\"nmomento\":\"2018-11-04 00:45:05\"}";
    // The same wall clock typed as text (a date alone is its midnight, which
    // that day skipped too).
    for (const char* texto : {"04/11/2018 00:30:00", "2018-11-04 00:30:00", "2018-11-04T00:30:00"})
        EXPECT_EQ(Variant(QString(texto)).ParaDataHora().valor, meiaHora) << texto;
    for (const char* texto : {"04/11/2018", "2018-11-04"})
        EXPECT_EQ(Variant(QString(texto)).ParaDataHora().valor, Quando(2018, 11, 4, 0, 0, 0)) << texto;

    for (TConexao* conexao : {conexaoPg_, conexaoMy_}) {
        SCOPED_TRACE(conexao == conexaoPg_ ? "PostgreSQL" : "MariaDB");
        auto dao = TclDAO<TMarcaVerao>::New(conexao, true);
        dao->Find(0);
        EXPECT_EQ(dao->ItensJson(), "[" + json + "]");
        EXPECT_EQ(Gunzip(dao->UltimoUpdateCl("111")), QString("2018-11-04 00:30:00"));
        const auto primeiro = dao->First();
        EXPECT_EQ(primeiro->UpdatedAt.valor, meiaHora);
        EXPECT_EQ(primeiro->NMomento.GetValue().valor, quarentaCinco);

        // The dataset, without and with a parameter (on PostgreSQL the one
        // reads through the driver's result, the other straight from libpq).
        for (const char* sql : {"select updated_at, nmomento from marcaverao",
                                "select updated_at, nmomento from marcaverao where cod = :cod"}) {
            SCOPED_TRACE(sql);
            TConsulta q(conexao);
            q.SetSQL(sql);
            if (q.FindParam("cod")) q.ParamByName("cod").SetAsInteger(1);
            q.Open();
            ASSERT_FALSE(q.Eof());
            EXPECT_EQ(q.FieldByName("updated_at").AsDateTime().valor, meiaHora);
            EXPECT_EQ(q.FieldByName("updated_at").AsString(), QString("04/11/2018 00:30:00"));
            EXPECT_EQ(q.FieldByName("nmomento").AsVariant().ParaDataHora().valor, quarentaCinco);
        }
    }
}

TEST_F(HorarioDeVerao, GravadaComoORelogioMarcava) {
    for (TConexao* conexao : {conexaoPg_, conexaoMy_}) {
        const bool pg = conexao == conexaoPg_;
        SCOPED_TRACE(pg ? "PostgreSQL" : "MariaDB");
        // Through the mapper's SQL literals.
        auto dao = TclDAO<TMarcaVerao>::New(conexao, true);
        TObjectList<TMarcaVerao> lista;
        auto e = std::make_unique<TMarcaVerao>();
        e->Cod = 2;
        e->UpdatedAt = TDateTime(Quando(2018, 11, 4, 0, 10, 20));
        lista.Add(std::move(e));
        dao->Insert(false, lista, 0);

        // Through the dataset, by its bound parameters.
        TConsulta q(conexao);
        q.SetSQL("select cod, updated_at, nmomento from marcaverao where cod = 2");
        q.Open();
        q.Edit();
        q.FieldByName("nmomento").SetAsDateTime(TDateTime(Quando(2018, 11, 4, 0, 59, 59)));
        q.Post();

        const QString sql = pg ? "select updated_at::text || ' ' || nmomento::text from marcaverao where cod = 2"
                               : "select concat(updated_at, ' ', nmomento) from marcaverao where cod = 2";
        EXPECT_EQ(pg ? pg_->consulta(sql) : my_->consulta(sql), QString("2018-11-04 00:10:20 2018-11-04 00:59:59"));
        conexao->Execute("delete from marcaverao where cod = 2");
    }
}
