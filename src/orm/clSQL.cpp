/*
 * Builds the text of each SQL statement for one entity class by joining keywords with the pieces
 * the mapper FRtti writes: column lists, the table name, joins, key conditions and value lists.
 * Each method writes into the caller's string and returns the builder so calls chain. Select,
 * Count, MaxUpdate, MontaTable, MontaVerificaExiste and Delete replace the string, while
 * SelectPaginado, UltimoUpdate, MontaInsert and the Update overloads append to it, so a caller can
 * put a prefix in first. FPg picks the dialect: it changes the paging clause and whether Delete
 * adds the empresa_id filter.
 */
#include "orm/clSQL.h"

#include <QHash>

// comAlias asks the mapper for the aliased form, which the SELECT, count and max texts use;
// INSERT, UPDATE, DELETE and MontaTable ask for the plain name.
QString TConstrutorSQL::Tabela(bool comAlias) const {
    QString t;
    FRtti.TableName(t, comAlias);
    return t;
}

QString TConstrutorSQL::Joins() const {
    QString j;
    FRtti.JoinTables(j);
    // No joins give an empty string, so the statement gets no stray blanks; otherwise the text is
    // padded on both sides so it can sit straight after the table name.
    if (j.trimmed().isEmpty()) return QString();
    return QLatin1Char(' ') + j + QLatin1Char(' ');
}

TConstrutorSQL& TConstrutorSQL::Select(QString& aSQL) {
    // The whole selection of an entity never changes: written once per
    // entity and dialect.
    thread_local QHash<const TMetaEntidade*, QString> prontos;
    // The cache key is the address of the mapper's entity metadata, so each entity class is
    // assembled once per thread; being thread_local, the hash needs no lock.
    const TMetaEntidade* meta = &FRtti.Meta();
    auto it = prontos.constFind(meta);
    if (it != prontos.constEnd()) {
        aSQL = *it;
        return *this;
    }
    QString s;
    FRtti.FieldsSelect(s);
    aSQL = QLatin1String("SELECT ") + s + QLatin1String(" FROM ") + Tabela(true) + Joins();
    prontos.insert(meta, aSQL);
    return *this;
}

TConstrutorSQL& TConstrutorSQL::SelectItem(const TclEntidade& aValue, QString& aSQL) {
    Select(aSQL);
    QString w;
    // An empty key condition leaves the plain selection, so the statement then returns every row.
    FRtti.WhereChave(aValue, true, w);
    if (!w.trimmed().isEmpty()) aSQL += QLatin1String(" where ") + w + QLatin1Char(' ');
    return *this;
}

// Unlike the parameterless Select, this one is not cached, since the text depends on aCampos.
TConstrutorSQL& TConstrutorSQL::Select(const QStringList& aCampos, QString& aSQL) {
    QString s;
    FRtti.FieldsSelect(aCampos, s);
    aSQL = QLatin1String("SELECT ") + s + QLatin1String(" FROM ") + Tabela(true) + Joins();
    return *this;
}

TConstrutorSQL& TConstrutorSQL::SelectAgrupado(const TCamposAgrupado& aCampos, QString& aSQL) {
    QString a, g;
    FRtti.FieldsSelect(aCampos, a);
    aSQL = QLatin1String("SELECT ") + a + QLatin1String(" FROM ") + Tabela(true) + Joins();
    // GROUP BY is added only when the mapper yields grouping columns for aCampos; with none the
    // text is the plain aggregate selection.
    FRtti.GroupFields(aCampos, g);
    if (!g.trimmed().isEmpty()) aSQL += QLatin1String(" GROUP BY ") + g;
    return *this;
}

// Appends to aSQL. Rows are ordered by the primary keys so each page is a fixed slice. Pages start
// at 1: with 300 rows a page, Pagina 3 gives OFFSET 600 in the non-Pg form, while the Pg form
// leaves the arithmetic to the server as OFFSET( 3 - 1) * 300.
TConstrutorSQL& TConstrutorSQL::SelectPaginado(int Pagina, QString& aSQL) {
    QString s, k;
    FRtti.FieldsSelect(s);
    FRtti.OrderByPKs(k);
    aSQL += QLatin1String(" SELECT ") + s + QLatin1String(" FROM ") + Tabela(true) + Joins() +
            QLatin1String(" ORDER BY ") + k;
    const QString n = QString::number(RegistrosPorPagina);
    // The non-Pg offset is computed in 64 bits, so a large page number does not overflow int in
    // the multiplication.
    if (FPg)
        aSQL += QLatin1String("   LIMIT ") + n + QLatin1String(" OFFSET( ") + QString::number(Pagina) +
                QLatin1String(" - 1) * ") + n + QLatin1String("   ");
    else
        aSQL += QLatin1String("   LIMIT ") + n + QLatin1String(" OFFSET ") +
                QString::number((static_cast<qint64>(Pagina) - 1) * RegistrosPorPagina) + QLatin1String("   ");
    return *this;
}

TConstrutorSQL& TConstrutorSQL::Count(QString& aSQL) {
    // Counts over the aliased table alone, without the joins Select adds.
    aSQL = QLatin1String(" SELECT count(*) as qtd from ") + Tabela(true);
    return *this;
}

// MaxUpdate replaces aSQL and names the result max; UltimoUpdate appends and names it updated_at.
TConstrutorSQL& TConstrutorSQL::MaxUpdate(QString& aSQL) {
    aSQL = QLatin1String(" SELECT max(updated_at) as max from ") + Tabela(true);
    return *this;
}

TConstrutorSQL& TConstrutorSQL::UltimoUpdate(QString& aSQL) {
    aSQL += QLatin1String(" SELECT max(updated_at) as updated_at FROM ") + Tabela(true);
    return *this;
}

// Reads one row back by key from the plain table, with the insert column list including
// auto-increment columns (IgnoreAutoInc false). Throughout this class the flag given to WhereChave
// follows the one given to Tabela.
TConstrutorSQL& TConstrutorSQL::MontaTable(const TclEntidade& aValue, QString& aSQL) {
    QString f, w;
    FRtti.FieldsInsert(false, f);
    FRtti.WhereChave(aValue, false, w);
    aSQL = QLatin1String("SELECT ") + f + QLatin1String(" from ") + Tabela(false) + QLatin1String(" WHERE ") + w;
    return *this;
}

// Selects only the key columns, so any row in the result tells the caller the record exists.
TConstrutorSQL& TConstrutorSQL::MontaVerificaExiste(const TclEntidade& aValue, QString& aSQL) {
    QString c, w;
    FRtti.FieldsChave(c);
    FRtti.WhereChave(aValue, true, w);
    aSQL = QLatin1String("SELECT ") + c + QLatin1String(" from ") + Tabela(true) + QLatin1String(" WHERE ") + w;
    return *this;
}

// Columns, values and upsert assignments all take the same IgnoreAutoInc, so the three lists stay
// aligned; the values come from the callback so one body serves a single item and a list.
void TConstrutorSQL::MontaInsert(bool IgnoreAutoInc, const std::function<void(QString&)>& valores,
                                 QString& aSQL) {
    QString f, v, u;
    const QString t = Tabela(false);
    FRtti.FieldsInsert(IgnoreAutoInc, f);
    valores(v);
    FRtti.FieldsUpsert(IgnoreAutoInc, u);
    aSQL += QLatin1String("INSERT INTO ") + t + QLatin1String(" (") + f + QLatin1String(") ") +
            QLatin1String(" VALUES ") + v;
    // The ON DUPLICATE KEY UPDATE tail is written only when the mapper gives upsert assignments,
    // since an empty tail would not be valid SQL.
    if (!u.isEmpty()) aSQL += QLatin1String("  ON DUPLICATE KEY UPDATE  ") + u;
}

TConstrutorSQL& TConstrutorSQL::InsertItem(bool IgnoreAutoInc, const TclEntidade& Item, QString& aSQL) {
    MontaInsert(IgnoreAutoInc, [&](QString& v) { FRtti.ValuesInsert(IgnoreAutoInc, Item, v); }, aSQL);
    return *this;
}

TConstrutorSQL& TConstrutorSQL::InsertList(bool IgnoreAutoInc, const TListaEntidades& Lista, QString& aSQL) {
    MontaInsert(IgnoreAutoInc, [&](QString& v) { FRtti.ValuesInsert(IgnoreAutoInc, Lista, v); }, aSQL);
    return *this;
}

// The SET list holds the fields FieldsUpdate picks from aValue; the key in WHERE comes from the
// same entity, unaliased.
TConstrutorSQL& TConstrutorSQL::Update(const TclEntidade& aValue, QString& aSQL) {
    QString p, w;
    const QString t = Tabela(false);
    FRtti.FieldsUpdate(aValue, p);
    FRtti.WhereChave(aValue, false, w);
    aSQL += QLatin1String("UPDATE ") + t + QLatin1String(" SET ") + p + QLatin1String(" WHERE ") + w;
    return *this;
}

TConstrutorSQL& TConstrutorSQL::Update(const TclEntidade& aValue, const QStringList& aCampos, QString& aSQL) {
    QString p, w;
    const QString t = Tabela(false);
    FRtti.FieldsUpdate(aValue, aCampos, p);
    FRtti.WhereChave(aValue, false, w);
    aSQL += QLatin1String("UPDATE ") + t + QLatin1String(" SET ") + p + QLatin1String(" WHERE ") + w;
    return *this;
}

// With valores non-null, the mapper writes parameter names for both SET and WHERE and appends
// their values there, so one list binds the whole statement.
TConstrutorSQL& TConstrutorSQL::Update(const TCamposValor& aCampos, const TCamposValor& aChaves, QString& aSQL,
                                       TValoresVinculados* valores, const TDobraCaixa& dobra) {
    QString p, d;
    const QString t = Tabela(false);
    FRtti.FieldsUpdate(aCampos, p, valores);
    FRtti.WhereUpdate(aChaves, d, valores, dobra);
    aSQL += QLatin1String("UPDATE ") + t + QLatin1String(" SET ") + p + QLatin1String(" WHERE ") + d;
    return *this;
}

// aOrder is cleared first, so the result holds only the order fields of aCampos.
TConstrutorSQL& TConstrutorSQL::Order(const TCamposOrder& aCampos, QString& aOrder) {
    aOrder.clear();
    FRtti.FieldsOrder(aCampos, aOrder);
    return *this;
}

// aValue goes in as a number, so it needs no quoting. The empresa_id filter is added only outside
// Pg and only for a positive id, so 0 or a negative id deletes by the field alone.
TConstrutorSQL& TConstrutorSQL::Delete(const QString& aField, qint32 aValue, qint32 Empresa_Id, QString& aSQL) {
    const QString col = FRtti.GetNomeCampo(aField);
    aSQL = QLatin1String("DELETE FROM ") + Tabela(false) + QLatin1String(" WHERE ") + col + QLatin1String(" = ") +
           QString::number(aValue);
    if (!FPg && Empresa_Id > 0) aSQL += QLatin1String(" and empresa_id = ") + QString::number(Empresa_Id);
    return *this;
}

// Conditions come from aCampos through the same WhereUpdate as the descriptor Update, with the
// same empresa_id rule as the other Delete.
TConstrutorSQL& TConstrutorSQL::Delete(const TCamposValor& aCampos, qint32 Empresa_Id, QString& aSQL,
                                       TValoresVinculados* valores, const TDobraCaixa& dobra) {
    QString d;
    FRtti.WhereUpdate(aCampos, d, valores, dobra);
    aSQL = QLatin1String("DELETE FROM ") + Tabela(false) + QLatin1String(" WHERE ") + d;
    if (!FPg && Empresa_Id > 0) aSQL += QLatin1String(" and empresa_id = ") + QString::number(Empresa_Id);
    return *this;
}
