#pragma once
// Splits a PostgreSQL script into its statements, the way the server's own
// lexer sees them: a ";" ends a statement only outside quoted text
// ('...', E'...' with backslash escapes), quoted identifiers ("..."), line
// comments (--), block comments (/* */, nested) and dollar-quoted bodies
// ($$...$$, $tag$...$tag$). Statements come back trimmed, without their ";";
// pieces holding nothing but blanks and comments are dropped.
#include <QString>
#include <QStringList>

QStringList DivideScriptSQL(const QString& script);
