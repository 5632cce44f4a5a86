/*
 * Reads the cells of a PostgreSQL result straight from libpq and turns them into QVariants. The
 * constructor maps each column's type OID once to a Tipo and a numeric flag. Valor then converts a
 * cell's text by that Tipo, using the precision policy for numeric columns and a per-object cache
 * for timestamps. Resultado pulls the PGresult out of a QSqlQuery's driver handle, and
 * ResultadoCompleto adds the checks that make reading the whole result at once possible. The
 * object only keeps the pointer and reads through it in Valor, so the result must stay alive while
 * the object is used.
 */
#include "plataforma/celulaspg.h"

#include <QDate>
#include <QSqlQuery>
#include <QSqlResult>
#include <QString>
#include <QTime>
#include <libpq-fe.h>

#include <cstdlib>
#include <cstring>

// QtCore's own text-to-double conversion (exported by QtCore, declared in
// its private headers), the one the PostgreSQL driver parses floats with.
Q_CORE_EXPORT double qstrntod(const char* s00, qsizetype len, char const** se, bool* ok);

namespace {

// Column type OIDs, grouped the way the driver groups them into Qt types.
enum : Oid {
    oidBool = 16, oidBytea = 17, oidInt8 = 20, oidInt2 = 21, oidInt4 = 23, oidRegproc = 24, oidXid = 28,
    oidCid = 29, oidFloat4 = 700, oidFloat8 = 701, oidAbstime = 702, oidReltime = 703, oidNumeric = 1700,
    oidDate = 1082, oidTime = 1083, oidTimetz = 1266, oidTimestamp = 1114, oidTimestamptz = 1184,
    // The driver's "oid" type number (it names pseudo-type void's number;
    // columns of type oid, 26, therefore come as text).
    oidOidDoDriver = 2278,
};

// Cap on the timestamp cache: once 4096 distinct texts are stored, new ones are still converted
// but no longer kept.
constexpr int maxDatasHoras = 4096;

}  // namespace

// Qt type of a column (a NULL comes as a null value of it).
QMetaType TCelulasPg::metaTipo(Tipo t) {
    // Texto, and any value not listed, falls through to QString.
    switch (t) {
        case Tipo::Booleano: return QMetaType::fromType<bool>();
        case Tipo::Int64: return QMetaType::fromType<qlonglong>();
        case Tipo::Inteiro: return QMetaType::fromType<int>();
        case Tipo::Real: return QMetaType::fromType<double>();
        case Tipo::Data: return QMetaType::fromType<QDate>();
        case Tipo::Hora: return QMetaType::fromType<QTime>();
        case Tipo::DataHora: return QMetaType::fromType<QDateTime>();
        case Tipo::Bytes: return QMetaType::fromType<QByteArray>();
        case Tipo::Texto: break;
    }
    return QMetaType::fromType<QString>();
}

// tipos_ and numeric_ are indexed by column; numeric_ marks only type numeric, so the precision
// policy never touches float4 or float8 columns.
TCelulasPg::TCelulasPg(const PGresult* resultado, QSql::NumericalPrecisionPolicy politica)
    : res_(resultado), politica_(politica) {
    linhas_ = PQntuples(res_);
    const int n = PQnfields(res_);
    tipos_.resize(static_cast<size_t>(n));
    numeric_.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const Oid t = PQftype(res_, i);
        Tipo tipo = Tipo::Texto;
        switch (t) {
            case oidBool: tipo = Tipo::Booleano; break;
            case oidInt8: tipo = Tipo::Int64; break;
            // Note that a column of real type oid (26) is not listed here, so it falls to default
            // and reads as text.
            case oidInt2: case oidInt4: case oidOidDoDriver: case oidRegproc: case oidXid: case oidCid:
                tipo = Tipo::Inteiro;
                break;
            case oidNumeric: case oidFloat4: case oidFloat8: tipo = Tipo::Real; break;
            case oidAbstime: case oidReltime: case oidDate: tipo = Tipo::Data; break;
            case oidTime: case oidTimetz: tipo = Tipo::Hora; break;
            case oidTimestamp: case oidTimestamptz: tipo = Tipo::DataHora; break;
            case oidBytea: tipo = Tipo::Bytes; break;
            default: break;
        }
        tipos_[static_cast<size_t>(i)] = tipo;
        numeric_[static_cast<size_t>(i)] = t == oidNumeric;
    }
}

bool TCelulasPg::Nulo(int linha, int coluna) const { return PQgetisnull(res_, linha, coluna) != 0; }

QVariant TCelulasPg::Valor(int linha, int coluna) {
    // A NULL int4 cell gives a null QVariant of type int rather than an invalid one, so the caller
    // still sees the column's type.
    if (PQgetisnull(res_, linha, coluna)) return QVariant(metaTipo(tipos_[static_cast<size_t>(coluna)]), nullptr);
    const char* val = PQgetvalue(res_, linha, coluna);
    const int tam = PQgetlength(res_, linha, coluna);
    switch (tipos_[static_cast<size_t>(coluna)]) {
        // libpq sends booleans as "t" or "f"; only the first byte is read.
        case Tipo::Booleano: return QVariant(val[0] == 't');
        case Tipo::Texto: return QString::fromUtf8(val, tam);
        case Tipo::Int64:
            // Non-negative values come unsigned, as the driver gives them.
            if (val[0] == '-') return QByteArray::fromRawData(val, tam).toLongLong();
            // For example, "42" gives qulonglong 42, while "-5" gives qlonglong -5 from the branch
            // above.
            return QByteArray::fromRawData(val, tam).toULongLong();
        case Tipo::Inteiro: return static_cast<int>(std::strtol(val, nullptr, 10));
        case Tipo::Real: {
            const bool numeric = numeric_[static_cast<size_t>(coluna)];
            // The server's text comes back untouched, e.g. "123.4500" keeps its trailing zeros and
            // every digit.
            if (numeric && politica_ == QSql::HighPrecision) return QString::fromLatin1(val, tam);
            bool ok = false;
            double d = qstrntod(val, tam, nullptr, &ok);
            // qstrntod rejects the server's words for special values, which are matched
            // case-insensitively; any other unparsed text gives an invalid QVariant.
            if (!ok) {
                if (qstricmp(val, "NaN") == 0)
                    d = qQNaN();
                else if (qstricmp(val, "Infinity") == 0)
                    d = qInf();
                else if (qstricmp(val, "-Infinity") == 0)
                    d = -qInf();
                else
                    return QVariant();
            }
            if (numeric) {
                // The casts truncate toward zero: "2.9" gives 2, "-2.9" gives -2.
                if (politica_ == QSql::LowPrecisionInt64) return QVariant(static_cast<qlonglong>(d));
                if (politica_ == QSql::LowPrecisionInt32) return QVariant(static_cast<int>(d));
            }
            return d;
        }
        case Tipo::Data: return QDate::fromString(QString::fromLatin1(val, tam), Qt::ISODate);
        case Tipo::Hora: return QTime::fromString(QString::fromLatin1(val, tam), Qt::ISODate);
        case Tipo::DataHora: {
            // The lookup wraps libpq's bytes without copying them. The insert below copies them
            // with QByteArray(val, tam), because the stored key must not point into the result's
            // buffer.
            const auto achado = datasHoras_.constFind(QByteArray::fromRawData(val, tam));
            if (achado != datasHoras_.constEnd()) return *achado;
            const QDateTime dh =
                QDateTime::fromString(QString::fromLatin1(val, tam), Qt::ISODate).toTimeSpec(Qt::LocalTime);
            if (datasHoras_.size() < maxDatasHoras) datasHoras_.insert(QByteArray(val, tam), dh);
            return dh;
        }
        case Tipo::Bytes: {
            size_t n = 0;
            // The unescaped bytes are allocated by libpq, copied into the QByteArray, then
            // released with PQfreemem; a failed unescape gives an empty array.
            unsigned char* dados = PQunescapeBytea(reinterpret_cast<const unsigned char*>(val), &n);
            if (!dados) return QByteArray();
            QByteArray ba(reinterpret_cast<const char*>(dados), static_cast<qsizetype>(n));
            PQfreemem(dados);
            return ba;
        }
    }
    return QVariant();
}

const PGresult* TCelulasPg::Resultado(const QSqlQuery& q) {
    const QSqlResult* r = q.result();
    if (!r) return nullptr;
    const QVariant h = r->handle();
    // The pointer type name is accepted in either spelling.
    if (h.isValid() && (qstrcmp(h.typeName(), "PGresult*") == 0 || qstrcmp(h.typeName(), "pg_result*") == 0))
        return *static_cast<PGresult* const*>(h.constData());
    return nullptr;
}

const PGresult* TCelulasPg::ResultadoCompleto(const QSqlQuery& q) {
    // Only an active, scrollable SELECT still positioned before its first row qualifies, so no row
    // has been read through the driver yet.
    if (!q.isActive() || !q.isSelect() || q.isForwardOnly() || q.at() != QSql::BeforeFirstRow) return nullptr;
    const PGresult* res = Resultado(q);
    // PGRES_TUPLES_OK excludes errors and statements that return no rows.
    if (!res || PQresultStatus(res) != PGRES_TUPLES_OK) return nullptr;
    return res;
}
