/*
 * Builds the SQL for typed searches. It maps comparison words to operators and turns a typed text
 * into a "contains" like pattern. It then writes the like condition, folding both sides through
 * TDobraCaixa::SqlCom on PostgreSQL and leaving a plain like on MySQL.
 */
#include "plataforma/condicaotexto.h"

QString OperadorComparacaoSql(const QString& operador) {
    if (operador == QLatin1String("Igual")) return QStringLiteral("=");
    if (operador == QLatin1String("Diferente")) return QStringLiteral("<>");
    if (operador == QLatin1String("Maior")) return QStringLiteral(">");
    if (operador == QLatin1String("Maior ou Igual")) return QStringLiteral(">=");
    if (operador == QLatin1String("Menor")) return QStringLiteral("<");
    if (operador == QLatin1String("Menor ou Igual")) return QStringLiteral("<=");
    return QString();
}

QString EscapaPadraoLike(const QString& texto) {
    // A text with no backslash is returned as is; one backslash becomes two.
    if (!texto.contains(QLatin1Char('\\'))) return texto;
    QString r = texto;
    r.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    return r;
}

QString PadraoContem(const QString& texto) { return QLatin1Char('%') + EscapaPadraoLike(texto) + QLatin1Char('%'); }

QString TextoSql(const QString& expressao, bool mysql) {
    return QStringLiteral("cast(") + expressao + (mysql ? QStringLiteral(" as char)") : QStringLiteral(" as text)"));
}

QString SqlContemCom(const TDobraCaixa& dobra, const QString& expressao, const QString& padrao, const QString& sqlDe,
                     const QString& sqlPara) {
    // MySQL skips the fold texts entirely, so sqlDe and sqlPara are ignored there.
    if (dobra.mysql) return expressao + QStringLiteral(" like ") + padrao;
    // The pattern is cast as text before the fold so both sides pass through SqlCom the same way.
    return dobra.SqlCom(expressao, sqlDe, sqlPara) + QStringLiteral(" like ") +
           dobra.SqlCom(TextoSql(padrao, false), sqlDe, sqlPara);
}

QString SqlContem(const TDobraCaixa& dobra, const QString& expressao, const QString& padrao, const QString& parametro) {
    // For example, parametro "busca" yields ":busca_de" and ":busca_para".
    return SqlContemCom(dobra, expressao, padrao, QLatin1Char(':') + parametro + QStringLiteral("_de"),
                        QLatin1Char(':') + parametro + QStringLiteral("_para"));
}
