#pragma once
// Plain routines over SQL text: the ":name" parameters of a statement and
// the editing of the WHERE and ORDER BY clauses of a SELECT. They work on the
// top level of the statement only: text inside quotes, comments and
// parentheses (subqueries, function calls) is never taken for a clause.
#include <QString>
#include <QStringList>

namespace TextoSQL {

// Names of the ":name" parameters in order of first appearance (each name
// once). "::type" casts, text in quotes ('...', "...", $$...$$) and comments
// are not parameters.
QStringList NomesParametros(const QString& sql);

// The statement with every parameter replaced by "?" (for binding by
// position) and, in `ordem`, the parameter name of each "?" in order (a name
// used twice appears twice).
QString ParaPosicional(const QString& sql, QStringList* ordem);
// The statement with the parameters numbered the PostgreSQL way ($1, $2...,
// one number per name, letter case ignored) and, in `nomes`, the name of
// each number in order.
QString ParaNumerado(const QString& sql, QStringList* nomes);

// Removes the WHERE clause of the top-level SELECT.
QString RemoveWhere(const QString& sql);
// Adds `condicao` to the WHERE clause of the top-level SELECT: creates the
// clause after the FROM part and its joins and before GROUP BY / HAVING /
// WINDOW / ORDER BY / LIMIT / OFFSET / FOR / UNION, or joins it to the
// existing conditions with AND (an existing or new condition holding a
// top-level OR is put in parentheses, so that the meaning is kept).
QString AdicionaWhere(const QString& sql, const QString& condicao);
// Sets the ORDER BY of the top-level SELECT to " " + `ordem` (replacing one
// that exists, or adding it before LIMIT / OFFSET / FOR); an empty `ordem`
// removes the clause.
QString DefineOrderBy(const QString& sql, const QString& ordem);

// The first table of the FROM part of the top-level SELECT and its alias
// (empty when there is none, e.g. "select 1" or a subquery).
struct TabelaFrom {
    QString tabela;  // as written, without quotes
    QString alias;
};
TabelaFrom PrimeiraTabela(const QString& sql);

// The expression of each item of the top-level SELECT's column list (of its
// first part, before UNION / INTERSECT / EXCEPT), as written, without its
// alias: "select m.nome, e.nome as estado, count(*) total from ..." gives
// "m.nome", "e.nome", "count(*)". DISTINCT [ON (...)] and ALL are no item.
// A last word after a name, a quoted name, a literal or a closing bracket is
// an alias unless it is NULL, TRUE, FALSE, UNKNOWN or END. Empty for a text
// that is not a SELECT.
QStringList ExpressoesSelect(const QString& sql);

// True when the statement is a SELECT (or WITH ... SELECT / VALUES / SHOW)
// that returns rows.
bool RetornaLinhas(const QString& sql);

}  // namespace TextoSQL
