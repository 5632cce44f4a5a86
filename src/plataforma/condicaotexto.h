#pragma once
// The conditions the program writes for what a user types in a search or a
// filter (the Filtro tab, the report filters, the paging component's search,
// the mapper's "like" kinds): one operator map and one way to say "this text
// contains that", so that a typed text finds the same rows wherever it is
// typed.
//
// "Contém" is a like with the typed text between "%": a "%" or "_" typed by
// the user keeps its pattern meaning, a backslash is searched as typed (it
// escapes the next character in a like, on PostgreSQL and MariaDB alike, so
// it is doubled in the pattern). Letter case is ignored by the session's
// fold (TDobraCaixa, codificacaobanco.h) on PostgreSQL, and by the column's
// collation on MariaDB.
#include "plataforma/codificacaobanco.h"

#include <QString>

// The SQL operator of a comparison word ("Igual" "=", "Diferente" "<>",
// "Maior" ">", "Maior ou Igual" ">=", "Menor" "<", "Menor ou Igual" "<=");
// empty for any other word ("Contém" included).
QString OperadorComparacaoSql(const QString& operador);

// A typed text put inside a like pattern: every backslash doubled, "%" and
// "_" kept.
QString EscapaPadraoLike(const QString& texto);
// The pattern that finds `texto` anywhere: "%" + EscapaPadraoLike(texto) +
// "%". It is what a "Contém" binds (or writes as a literal).
QString PadraoContem(const QString& texto);

// The text of the SQL expression `expressao` ("cast(x as text)" on
// PostgreSQL, "cast(x as char)" on MariaDB, `mysql`).
QString TextoSql(const QString& expressao, bool mysql);

// "`expressao` contains the pattern `padrao`": `padrao` is the statement's
// form of a PadraoContem text (a ":name" parameter or a quoted literal).
// On PostgreSQL both sides are folded by `dobra`, whose two texts the
// statement holds as `sqlDe` and `sqlPara` (unused when !dobra.Traduz());
// on MariaDB (dobra.mysql) a plain like.
QString SqlContemCom(const TDobraCaixa& dobra, const QString& expressao, const QString& padrao, const QString& sqlDe,
                     const QString& sqlPara);
// The same with the fold's texts as the parameters named after `parametro`
// (TDobraCaixa::Sql; bind dobra.Parametros(parametro) with the statement).
QString SqlContem(const TDobraCaixa& dobra, const QString& expressao, const QString& padrao, const QString& parametro);
