// Cells of a PostgreSQL result read straight from libpq against the values
// the Qt driver gives through QSqlQuery::value(), for a table of values of
// every column type, under several numerical precision policies, session
// time zones and local time zones.
#include "apoio/bancoteste.h"
#include "plataforma/celulaspg.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>

namespace {

// One column per type; the rows are the cases.
const char* const Tabela =
    "create table valores (caso int, b boolean, i2 smallint, i4 integer, i8 bigint, o oid, rp regproc, x xid,"
    " f4 real, f8 double precision, n numeric, n2 numeric(12,2), t text, vc varchar(20), bp char(6), nm name,"
    " d date, tm time, ttz timetz, ts timestamp(6), tstz timestamptz(6), ba bytea, j json, u uuid, iv interval,"
    " arr int[], ch \"char\");"
    "insert into valores values"
    // zeros and empties
    " (1, false, 0, 0, 0, 0, '-', '0', 0, 0, 0, 0, '', '', '', '', '2000-01-01', '00:00', '00:00+00',"
    "  '2000-01-01 00:00', '2000-01-01 00:00+00', '', '{}', '00000000-0000-0000-0000-000000000000', '0',"
    "  '{}', 'a'),"
    // lows and negatives
    " (2, true, -32768, -2147483648, -9223372036854775808, 4294967295, 'now', '4294967295', -3.4e38,"
    "  -1.7976931348623157e308, '-0.000000000000000000000000000001', -9999999999.99, 'x', 'y', 'ab', 'nome',"
    "  '1900-02-28', '23:59:59.999999', '12:34:56.789+05:30', '1969-07-20 20:17:40.123456',"
    "  '1900-01-01 00:00:00+00', '\\x00ff00', '[1, \"ç\"]', 'a0eebc99-9c0b-4ef8-bb6d-6bb9bd380a11',"
    "  '-1 year 2 days 03:04:05.6', '{1,NULL,-3}', 'z'),"
    // highs and many digits
    " (3, true, 32767, 2147483647, 9223372036854775807, 1, 'int4in', '1', 3.4e38, 1.7976931348623157e308,"
    "  '12345678901234567890.123456789012345678901234567890', 9999999999.99, repeat('ação ', 200), 'xy  ',"
    "  'abcdef', repeat('n', 63), '9999-12-31', '24:00:00', '00:00:00-15:59', '9999-12-31 23:59:59.999999',"
    "  '2038-01-19 03:14:07.999999-03', '\\x0001027f805cff', 'null', null, '1 mon', '{{1,2},{3,4}}', '\\'),"
    // special floats, fractions, BC and infinities
    " (4, null, 1, -1, 1, null, null, null, 'NaN', 'Infinity', 'NaN', 0.5, 'Ação çñ 日本 😀', 'São Paulo',"
    "  'é', 'ã', '0044-03-15 BC', '12:00:00.5', '12:00:00.5-03', 'infinity', '-infinity', '\\x5c27',"
    "  '\"x\"', null, null, null, 'é'),"
    " (5, false, null, null, -1, null, null, null, '-Infinity', '-Infinity', 'Infinity', -0.01, E'linha\\n\\ttab',"
    "  null, ' ', null, '1970-01-01', '00:00:00.000001', null, '1970-01-01 00:00:00.0005',"
    "  '1969-12-31 23:59:59.999-02:30', null, null, null, null, null, null),"
    " (6, null, 7, 7, 4611686018427387904, 7, null, null, 1e-45, 5e-324, '1e400', 123.45, null, null, null, null,"
    "  '2019-11-03', '01:30', '01:30-02', '2019-11-03 00:30:00', '2019-02-16 23:30:00-02', '\\x',"
    "  null, null, null, null, null),"
    " (7, null, null, null, null, null, null, null, -0.0, -0.0, '-0', -0.0, null, null, null, null,"
    "  '2018-11-04', '12:34', '12:34+00', '2018-11-04 00:15:00', '1912-06-01 12:00:00-03:06:28', null,"
    "  null, null, null, null, null),"
    // all NULL
    " (8, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null, null,"
    "  null, null, null, null, null, null, null, null, null);";

// Builds the failure text for one cell. A QDateTime is shown with its ISO text to the millisecond,
// its time spec, its UTC offset and its validity, because iguais compares those too. Any other
// value is shown with its type name ("invalid" when there is none), its text and its null and
// valid flags.
QString descreve(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime d = v.toDateTime();
        return QStringLiteral("QDateTime(%1 spec %2 offset %3 valid %4)")
            .arg(d.toString(Qt::ISODateWithMs))
            .arg(int(d.timeSpec()))
            .arg(d.offsetFromUtc())
            .arg(d.isValid());
    }
    return QStringLiteral("%1(%2 null %3 valid %4)")
        .arg(QString::fromLatin1(v.typeName() ? v.typeName() : "invalid"))
        .arg(v.toString())
        .arg(v.isNull())
        .arg(v.isValid());
}

// Compares strictly: validity, type id and nullness must match first. Two invalid variants, or two
// null ones of the same type, are equal whatever they hold.
bool iguais(const QVariant& a, const QVariant& b) {
    if (a.isValid() != b.isValid() || a.typeId() != b.typeId() || a.isNull() != b.isNull()) return false;
    if (!a.isValid() || a.isNull()) return true;
    switch (a.typeId()) {
        case QMetaType::Double: {
            const double x = a.toDouble(), y = b.toDouble();
            // Doubles are compared bit by bit, so -0.0 (case 7) differs from 0.0 (case 1). Any two
            // NaNs count as equal, although NaN == NaN is false.
            return std::memcmp(&x, &y, sizeof x) == 0 || (std::isnan(x) && std::isnan(y));
        }
        case QMetaType::QDateTime: {
            const QDateTime x = a.toDateTime(), y = b.toDateTime();
            // Both sides must have the same time spec. For two invalid date-times there is no
            // instant to compare, so only their date and time parts are compared.
            if (x.isValid() != y.isValid() || x.timeSpec() != y.timeSpec()) return false;
            if (!x.isValid()) return x.date() == y.date() && x.time() == y.time();
            // A valid pair must match on the instant, the offset, the wall date and time, and the
            // daylight flag. The same instant carried with another offset or spec therefore fails.
            return x.toMSecsSinceEpoch() == y.toMSecsSinceEpoch() && x.offsetFromUtc() == y.offsetFromUtc() &&
                   x.date() == y.date() && x.time() == y.time() && x.isDaylightTime() == y.isDaylightTime();
        }
        // The text form must match as well as operator==. For example, two char(6) values that
        // compare equal but differ in trailing blanks would still fail.
        default: return a == b && a.toString() == b.toString();
    }
}

// Sets the process's TZ for as long as the object lives. tzset() makes the C library's local time
// follow the change at once.
class FusoLocal {
public:
    // Whether TZ was set is kept apart from its value. qgetenv gives an empty array both for an
    // unset variable and for an empty one, and the destructor must tell those cases apart to
    // restore the variable or remove it.
    explicit FusoLocal(const char* tz) : antes_(qgetenv("TZ")), tinha_(qEnvironmentVariableIsSet("TZ")) {
        qputenv("TZ", tz);
        tzset();
    }
    ~FusoLocal() {
        if (tinha_) qputenv("TZ", antes_); else qunsetenv("TZ");
        tzset();
    }

private:
    QByteArray antes_;
    bool tinha_;
};

// The database and its valores table are created once for the whole suite and dropped after its
// last test. Every test opens its own connection to this shared database.
class CelulasPg : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        banco_ = new BancoTestePg("celulaspg", QString());
        banco_->executa(QString::fromUtf8(Tabela));
    }
    static void TearDownTestSuite() {
        delete banco_;
        banco_ = nullptr;
    }
    static BancoTestePg* banco_;
};
BancoTestePg* CelulasPg::banco_ = nullptr;

// Runs 4 local zones × 3 session zones × 4 policies = 48 passes. Each pass compares 8 rows × 27
// columns = 216 cells, so 10368 cells are compared on the first readings alone.
TEST_F(CelulasPg, MesmosValoresQueODriverParaCadaTipoPoliticaEFuso) {
    QSqlDatabase db = banco_->abreConexao();
    ASSERT_TRUE(db.isOpen());
    const QSql::NumericalPrecisionPolicy politicas[] = {QSql::LowPrecisionDouble, QSql::HighPrecision,
                                                       QSql::LowPrecisionInt64, QSql::LowPrecisionInt32};
    const char* fusosSessao[] = {"UTC", "America/Sao_Paulo", "Asia/Kathmandu"};
    const char* fusosLocais[] = {"UTC", "America/Sao_Paulo", "Asia/Kathmandu", "America/New_York"};
    int celulas = 0;
    for (const char* local : fusosLocais) {
        // Declared outside the session loop, so all 12 runs for one local zone happen under it. TZ
        // is restored before the next local zone is set.
        FusoLocal fuso(local);
        for (const char* sessao : fusosSessao) {
            QSqlQuery s(db);
            // The session zone is set on the same connection that the queries use, so the server
            // sends timestamptz and timetz text in that zone.
            ASSERT_TRUE(s.exec(QStringLiteral("set time zone '%1'").arg(QLatin1String(sessao))))
                << s.lastError().text().toStdString();
            for (const auto politica : politicas) {
                QSqlQuery q(db);
                q.setNumericalPrecisionPolicy(politica);
                ASSERT_TRUE(q.exec(QStringLiteral("select * from valores order by caso")))
                    << q.lastError().text().toStdString();
                // Taken straight after exec and before any next(). Once rows have begun to be
                // read, ResultadoCompleto gives nullptr (see the next test).
                const PGresult* res = TCelulasPg::ResultadoCompleto(q);
                ASSERT_NE(res, nullptr) << "o resultado completo devia estar disponível";
                // The policy is read back from the query, not taken from the loop variable, so
                // both readings use the policy the query actually holds.
                TCelulasPg lidas(res, q.numericalPrecisionPolicy());
                ASSERT_EQ(lidas.Colunas(), q.record().count());
                ASSERT_EQ(lidas.Linhas(), 8);
                int linhas = 0;
                while (q.next()) {
                    for (int c = 0; c < lidas.Colunas(); ++c) {
                        const QVariant doDriver = q.value(c);
                        // q.at() is the current row, 0 to 7, which is the same row index Valor
                        // expects.
                        const QVariant direto = lidas.Valor(q.at(), c);
                        EXPECT_TRUE(iguais(doDriver, direto))
                            << "fuso local " << local << ", sessão " << sessao << ", política " << int(politica)
                            << ", caso " << q.value(0).toInt() << ", coluna "
                            << q.record().fieldName(c).toStdString() << ": driver "
                            << descreve(doDriver).toStdString() << ", direto " << descreve(direto).toStdString();
                        ++celulas;
                    }
                    ++linhas;
                }
                EXPECT_EQ(linhas, 8);
                // A second reading of the same cells (timestamps then come from the
                // conversions already made) gives the same values again.
                q.seek(-1);
                while (q.next())
                    for (int c = 0; c < lidas.Colunas(); ++c)
                        EXPECT_TRUE(iguais(q.value(c), lidas.Valor(q.at(), c)))
                            << "segunda leitura, caso " << q.value(0).toInt() << ", coluna " << c;
            }
        }
    }
    // Catches a run whose loops never executed, which would otherwise pass with no comparisons
    // made.
    EXPECT_GT(celulas, 0);
}

// ResultadoCompleto gives a result only for a select run with scrolling allowed, whose rows have
// not yet been read.
TEST_F(CelulasPg, ResultadoSoQuandoCompletoENaoLido) {
    QSqlDatabase db = banco_->abreConexao();
    ASSERT_TRUE(db.isOpen());
    {
        QSqlQuery q(db);
        q.setForwardOnly(true);  // row by row: not complete
        ASSERT_TRUE(q.exec(QStringLiteral("select caso from valores")));
        EXPECT_EQ(TCelulasPg::ResultadoCompleto(q), nullptr);
    }
    {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("select caso from valores")));
        EXPECT_NE(TCelulasPg::ResultadoCompleto(q), nullptr);
        ASSERT_TRUE(q.next());  // already being read
        EXPECT_EQ(TCelulasPg::ResultadoCompleto(q), nullptr);
    }
    {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("update valores set caso = caso where false")));
        EXPECT_EQ(TCelulasPg::ResultadoCompleto(q), nullptr);  // not a select
    }
    {
        // A prepared statement with a parameter runs to its whole result too.
        QSqlQuery q(db);
        ASSERT_TRUE(q.prepare(QStringLiteral("select caso, t from valores where caso > ? order by caso")));
        q.addBindValue(2);
        ASSERT_TRUE(q.exec());
        const PGresult* res = TCelulasPg::ResultadoCompleto(q);
        ASSERT_NE(res, nullptr);
        TCelulasPg lidas(res, q.numericalPrecisionPolicy());
        // The bound 2 selects cases 3 to 8 of the eight rows, which is 6 rows.
        EXPECT_EQ(lidas.Linhas(), 6);
    }
}

}  // namespace
