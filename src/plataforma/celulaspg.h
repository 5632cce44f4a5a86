#pragma once
// Cells of a PostgreSQL result read straight from libpq. Each value is the
// one the Qt PostgreSQL driver (Qt 6.4) gives through QSqlQuery::value() for
// the same cell: same QVariant type and value for every column type (bool,
// the integers, numeric by numerical precision policy, floats, texts,
// dates, times, timestamps in local time, bytea unescaped, anything else as
// text). Opening a whole result this way skips the driver's row-by-row
// machinery; the conversions themselves are the driver's own.
#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QVariant>
#include <QtSql/qtsqlglobal.h>

#include <vector>

class QSqlQuery;
typedef struct pg_result PGresult;

class TCelulasPg {
public:
    TCelulasPg(const PGresult* resultado, QSql::NumericalPrecisionPolicy politica);

    int Linhas() const { return linhas_; }
    int Colunas() const { return static_cast<int>(tipos_.size()); }
    // Value of a cell (0-based row and column); NULL gives a null QVariant of
    // the column's type.
    QVariant Valor(int linha, int coluna);
    bool Nulo(int linha, int coluna) const;

    // The complete PostgreSQL result held by a query that has just run, when
    // every row is already on the client and none was read; null otherwise
    // (other drivers, row-by-row results, results already being read).
    static const PGresult* ResultadoCompleto(const QSqlQuery& q);
    // The PostgreSQL result of a query (any state), or null.
    static const PGresult* Resultado(const QSqlQuery& q);

private:
    enum class Tipo : unsigned char { Booleano, Int64, Inteiro, Real, Data, Hora, DataHora, Bytes, Texto };
    static QMetaType metaTipo(Tipo t);

    const PGresult* res_;
    QSql::NumericalPrecisionPolicy politica_;
    int linhas_ = 0;
    std::vector<Tipo> tipos_;
    std::vector<bool> numeric_;
    // Timestamps already converted in this result, by their text: the local
    // time conversion is the costly part and the same instants repeat.
    QHash<QByteArray, QDateTime> datasHoras_;
};
