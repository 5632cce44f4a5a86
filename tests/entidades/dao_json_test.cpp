// The data-access object's six JSON and gzip operations on PostgreSQL and
// MariaDB, and the one reader of nullable values: the mapper, the public
// field routines and the Variant routine read the same fields alike.
#include "apoio/bancoteste.h"
#include "apoio/suitedoisdialetos.h"
#include "compactacao/zlibframework.h"
#include "orm/clDAO.h"
#include "orm/clMapeador.h"
#include "orm/clRTTIHelper.h"
#include "orm/datahoratexto.h"
#include "plataforma/conexao.h"
#include "plataforma/consulta.h"
#include "plataforma/formatos.h"

#include <gtest/gtest.h>

// Lets gtest print mismatched QString values as quoted text in its failure messages.
static void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace {

// Entity mapped to the sincrojson table, with cod as the key on both PostgreSQL and MariaDB; its
// description is a function-local static, built once and shared by every instance through
// ClasseInfo.
class TSincroJson : public TclEntidade {
public:
    qint32 Cod = 0;
    QString Nome;
    QString CnpjEmitente;
    qint32 EmpresaId = 0;
    TDateTime UpdatedAt;
    static const TInfoClasse& Info() {
        using C = TSincroJson;
        static const TInfoClasse info = TDescreve<C>("TSincroJson")
            .Atributos(Tabela("sincrojson", "sincrojson", "s"))
            .Prop("Cod", &C::Cod, Campo("cod", "cod", "s"), PKPg(), PKMy())
            .Prop("Nome", &C::Nome, Campo("nome", "nome", "s"))
            .Prop("CnpjEmitente", &C::CnpjEmitente, Campo("cnpjemitente", "cnpjemitente", "s"))
            .Prop("EmpresaId", &C::EmpresaId, Campo("empresa_id", "empresa_id", "s"))
            .Prop("UpdatedAt", &C::UpdatedAt, Campo("updated_at", "updated_at", "s"));
        return info;
    }
    const TInfoClasse& ClasseInfo() const override { return Info(); }
};

// Entity with no table attribute; it is filled only from an open query. Each nullable kind is
// paired with one plain TTime, Hora, so the test can compare how a null reads into a nullable and
// into a plain property.
class TLeitura : public TclEntidade {
public:
    Nullable<TDateTime> NMomento;
    Nullable<TDate> NDia;
    Nullable<TTime> NHora;
    TTime Hora;
    Nullable<qint32> NInt;
    Nullable<bool> NBool;
    Nullable<double> NReal;
    Nullable<QString> NTexto;
    static const TInfoClasse& Info() {
        using C = TLeitura;
        static const TInfoClasse info = TDescreve<C>("TLeitura")
            .Prop("NMomento", &C::NMomento, Campo("nmomento", "nmomento"))
            .Prop("NDia", &C::NDia, Campo("ndia", "ndia"))
            .Prop("NHora", &C::NHora, Campo("nhora", "nhora"))
            .Prop("Hora", &C::Hora, Campo("hora", "hora"))
            .Prop("NInt", &C::NInt, Campo("nint", "nint"))
            .Prop("NBool", &C::NBool, Campo("nbool", "nbool"))
            .Prop("NReal", &C::NReal, Campo("nreal", "nreal"))
            .Prop("NTexto", &C::NTexto, Campo("ntexto", "ntexto"));
        return info;
    }
    const TInfoClasse& ClasseInfo() const override { return Info(); }
};

// Decodes the base64 text and then gunzips it, so the DAO's gzip outputs can be compared with the
// plain JSON.
QString Gunzip(const QString& b64) { return NovoZLibBase64()->Decompress().GZip().Text(b64)->AsString(); }

// Gives the expected date-time number for a date and time; the time parts default to 0, so
// Quando(2024, 5, 1) is midnight of that day.
double Quando(int a, int m, int d, int h = 0, int n = 0, int s = 0) {
    return ParaDataHoraNumero(QDate(a, m, d), QTime(h, n, s));
}

// %1 takes the timestamp column type of each dialect. The second name holds a double quote, so the
// JSON must escape it, as the expected text below shows.
const char* const TabelaSincro =
    "CREATE TABLE sincrojson (cod int PRIMARY KEY, nome varchar(20), cnpjemitente varchar(18), empresa_id int, "
    "updated_at %1);"
    "INSERT INTO sincrojson VALUES (1, 'a', '111', 1, '2024-01-01 10:00:00'),"
    " (2, 'b\"x', '222', 2, '2024-03-04 05:06:07');";

class DaoJson : public SuiteDoisDialetos<DaoJson> {
protected:
    static void SetUpTestSuite() {
        // The leitura table has one row with values and one row of nulls. The fractional seconds
        // on PostgreSQL check that the date-times read as whole seconds on both dialects, and
        // MariaDB stores the boolean as tinyint(1).
        CriaBancos(QStringLiteral("ormj"),
                   QString::fromLatin1(TabelaSincro).arg("timestamp") +
                       "CREATE TABLE leitura (nmomento timestamp, ndia date, nhora time, hora time, nint int, "
                       "nbool boolean, nreal float8, ntexto text);"
                       "INSERT INTO leitura VALUES ('2024-05-01 14:30:15.7', '2024-05-01', '10:30:00', '10:30:00', 5, "
                       "true, 2.5, 'x'), (null, null, null, null, null, null, null, null);",
                   QString::fromLatin1(TabelaSincro).arg("datetime") +
                       "CREATE TABLE leitura (nmomento datetime, ndia date, nhora time, hora time, nint int, "
                       "nbool tinyint(1), nreal double, ntexto text);"
                       "INSERT INTO leitura VALUES ('2024-05-01 14:30:15', '2024-05-01', '10:30:00', '10:30:00', 5, "
                       "1, 2.5, 'x'), (null, null, null, null, null, null, null, null);");
    }
};

}  // namespace

TEST_F(DaoJson, SeisOperacoesNosDoisDialetos) {
    const QString primeira =
        "{\"cod\":1,\"nome\":\"a\",\"cnpjemitente\":\"111\",\"empresa_id\":1,\"updated_at\":\"2024-01-01 10:00:00\"}";
    const QString segunda =
        "{\"cod\":2,\"nome\":\"b\\\"x\",\"cnpjemitente\":\"222\",\"empresa_id\":2,\"updated_at\":\"2024-03-04 05:06:07\"}";
    for (TConexao* conexao : {conexaoPg_, conexaoMy_}) {
        const bool pg = conexao == conexaoPg_;
        SCOPED_TRACE(pg ? "PostgreSQL" : "MariaDB");
        auto dao = TclDAO<TSincroJson>::New(conexao, true);
        ASSERT_EQ(dao->IsPg(), pg);
        // Ordering by cod makes the first record row 1 and keeps the list in key order on both
        // dialects.
        dao->Order("cod").Find(0);
        EXPECT_EQ(dao->FirstJson(), primeira);
        EXPECT_EQ(Gunzip(dao->FirstGzip()), primeira);
        // The list joins the objects with a comma and a blank, in key order.
        EXPECT_EQ(dao->ItensJson(), "[" + primeira + ", " + segunda + "]");
        EXPECT_EQ(Gunzip(dao->ItensGzip()), "[" + primeira + ", " + segunda + "]");
        EXPECT_TRUE(dao->ItensGzip().startsWith("H4sI"));

        // The company filter applies in MySQL only.
        EXPECT_EQ(Gunzip(dao->UltimoUpdate(1)), pg ? "2024-03-04 05:06:07" : "2024-01-01 10:00:00");
        // The search by cnpjemitente finds only row 1, so its update time comes back on both
        // dialects.
        EXPECT_EQ(Gunzip(dao->UltimoUpdateCl("111")), "2024-01-01 10:00:00");
        // When no row matches, the answer is still a date text, the zero date, not an empty
        // string.
        EXPECT_EQ(Gunzip(dao->UltimoUpdateCl("999")), "1899-12-30 00:00:00");

        // Nothing found: a new entity, its zero date as the writer's "null" text.
        dao->AddWhere("cod", 99, twIgual).Find(0);
        EXPECT_EQ(dao->FirstJson(),
                  "{\"cod\":0,\"nome\":\"\",\"cnpjemitente\":\"\",\"empresa_id\":0,\"updated_at\":\"null\"}");
        // An empty result gives an empty JSON array, although FirstJson above still writes a new
        // entity.
        EXPECT_EQ(dao->ItensJson(), "[]");
    }
}

TEST_F(DaoJson, UmLeitorDeNullables) {
    const TInfoClasse& c = TLeitura::Info();
    for (TConexao* conexao : {conexaoPg_, conexaoMy_}) {
        const bool pg = conexao == conexaoPg_;
        SCOPED_TRACE(pg ? "PostgreSQL" : "MariaDB");
        TConsulta q(conexao);
        // Because false sorts before true, "nint is null" puts the row with values first and the
        // all-null row second on both dialects.
        q.SetSQL("select * from leitura order by nint is null, nint");
        q.Open();
        // The row counter and the cursor advance together, so each pass reads the row that linha
        // names.
        for (int linha = 0; linha < 2; ++linha, q.Next()) {
            SCOPED_TRACE(linha);
            TLeitura pelaClasse, pelosCampos, pelosVariants;
            // The mapper fills the first entity in one call; the loop below fills the other two
            // property by property.
            TMapeador(c, pg).DataSetToEntity(q, pelaClasse);
            for (const TPropriedade& p : c.Propriedades()) {
                // Each property name in lower case is its column name, for example NMomento
                // becomes nmomento.
                const TCampo& f = q.FieldByName(p.Nome().toLower());
                SetValorPropriedade(p, pg, f, &pelosCampos);
                // Nullable properties go through the Variant routine and the others through
                // SetValorField, so the third entity combines both routines.
                if (p.Tipo().EhNullable()) SetNullableVariant(p, &pelosVariants, p.Tipo(), f.AsVariant());
                else SetValorField(p, pg, f, &pelosVariants);
            }
            for (const TLeitura* e : {&pelaClasse, &pelosCampos, &pelosVariants}) {
                if (linha == 1) {
                    EXPECT_FALSE(e->NMomento.GetHasValue() || e->NDia.GetHasValue() || e->NHora.GetHasValue() ||
                                 e->NInt.GetHasValue() || e->NBool.GetHasValue() || e->NReal.GetHasValue() ||
                                 e->NTexto.GetHasValue());
                    // On a null column the plain TTime holds 0, while every nullable property
                    // reports no value.
                    EXPECT_EQ(e->Hora.valor, 0.0);
                    continue;
                }
                // Dates through their text: whole seconds; a time of day
                // alone in a date property holds 0; a TIME column (text in
                // MySQL) read as a time by a time property.
                EXPECT_EQ(e->NMomento.GetValue().valor, Quando(2024, 5, 1, 14, 30, 15));
                EXPECT_EQ(e->NDia.GetValue().valor, Quando(2024, 5, 1));
                EXPECT_TRUE(e->NHora.GetHasValue());
                EXPECT_EQ(e->NHora.GetValue().valor, 0.0);
                // The time 10:30 is 10.5 hours, which is 10.5/24 = 0.4375 of a day;
                // EXPECT_DOUBLE_EQ allows for rounding.
                EXPECT_DOUBLE_EQ(e->Hora.valor, 10.5 / 24);
                EXPECT_EQ(e->NInt.GetValue(), 5);
                // On MariaDB the tinyint value 1 reads as true.
                EXPECT_EQ(e->NBool.GetValue(), true);
                EXPECT_EQ(e->NReal.GetValue(), 2.5);
                EXPECT_EQ(e->NTexto.GetValue(), "x");
            }
        }
    }
}
