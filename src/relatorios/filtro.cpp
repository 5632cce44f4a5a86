/*
 * Turns report filter definitions and the prompt's answers into SQL conditions with bound
 * parameters, and builds the print query. TipoValorDe maps a stored field type to a kind of
 * answer. CondicaoFiltro checks the operator, quotes the column for the dialect and binds the
 * answer, which valorDaResposta converts. MontaConsultaImpressao first runs VerificaFiltros, then
 * gathers one condition per answered filter, wraps the module SELECT without its WHERE as a
 * subquery, and builds the client-side sort text. A bad definition or answer raises
 * EFiltroRelatorio, so no partial query is returned.
 */
#include "relatorios/filtro.h"

#include "plataforma/condicaotexto.h"
#include "plataforma/textosql.h"
#include "relatorios/definicao.h"

#include <QDate>
#include <QLocale>
#include <cmath>

namespace {

const char* const AliasConsulta = "relatorio";

// The column as a quoted identifier of the subquery ("relatorio"."x" on
// PostgreSQL, `relatorio`.`x` on MariaDB).
QString identificador(const QString& nome, bool mysql) {
    const QChar aspa = mysql ? QLatin1Char('`') : QLatin1Char('"');
    QString n = nome;
    // Doubling the quote character inside the name keeps the identifier closed: a"b on PostgreSQL
    // becomes "a""b".
    n.replace(aspa, QString(2, aspa));
    return QLatin1String(AliasConsulta) + QLatin1Char('.') + aspa + n + aspa;
}

// The operator words match exactly, including accents and letter case.
bool contem(const QString& f) { return f == QStringLiteral("Contém"); }
bool naoContem(const QString& f) { return f == QStringLiteral("Não Contém"); }

[[noreturn]] void respostaInvalida(const QString& legenda, const QString& resposta, const QString& esperado) {
    throw EFiltroRelatorio(QStringLiteral("Valor inválido no filtro \"%1\": \"%2\". Informe %3.")
                               .arg(legenda, resposta, esperado));
}

// The answer as the value bound for its kind; an invalid QVariant when the
// answer is empty.
QVariant valorDaResposta(TTipoValor tipo, const QString& resposta, const QString& legenda) {
    // Numbers and dates are trimmed. A text answer is kept exactly as typed, blanks included, and
    // is always a valid value.
    const QString t = resposta.trimmed();
    switch (tipo) {
        case TTipoValor::TNenhum: return resposta;
        case TTipoValor::TInteiro: {
            if (t.isEmpty()) return QVariant();
            bool ok = false;
            // Anything outside 32 bits, such as 3000000000, fails toInt and is rejected.
            const qint32 v = t.toInt(&ok);
            if (!ok) respostaInvalida(legenda, resposta, QStringLiteral("um número inteiro"));
            return v;
        }
        case TTipoValor::TFloat: {
            if (t.isEmpty()) return QVariant();
            QString n = t;
            // Parsing with the C locale after swapping the comma makes "1,5" and "1.5" both give
            // 1.5 on any user locale. "1.000,5" becomes "1.000.5" and is rejected.
            n.replace(QLatin1Char(','), QLatin1Char('.'));
            bool ok = false;
            const double v = QLocale::c().toDouble(n, &ok);
            if (!ok || !std::isfinite(v)) respostaInvalida(legenda, resposta, QStringLiteral("um número"));
            return v;
        }
        case TTipoValor::TData: {
            // A masked date box with nothing typed shows only its separators.
            QString digitos = t;
            // The empty mask "__/__/____" strips to nothing and adds no condition. A partly typed
            // "12/__/____" keeps its digits, is parsed, and fails as an invalid date.
            digitos.remove(QLatin1Char('/')).remove(QLatin1Char('_')).remove(QLatin1Char(' '));
            if (digitos.isEmpty()) return QVariant();
            // The format needs two digits for day and month; an impossible day, such as the 31st
            // of February, gives an invalid date.
            const QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
            if (!d.isValid()) respostaInvalida(legenda, resposta, QStringLiteral("uma data no formato dd/mm/aaaa"));
            return d;
        }
    }
    return QVariant();
}

}  // namespace

// Any type not listed, TStringField included, takes text answers.
TTipoValor TipoValorDe(const QString& tipocampo) {
    if (tipocampo == QLatin1String("TIntegerField") || tipocampo == QLatin1String("TSmallintField") ||
        tipocampo == QLatin1String("TWordField"))
        return TTipoValor::TInteiro;
    if (tipocampo == QLatin1String("TFloatField") || tipocampo == QLatin1String("TCurrencyField") ||
        tipocampo == QLatin1String("TBCDField") || tipocampo == QLatin1String("TFMTBCDField"))
        return TTipoValor::TFloat;
    if (tipocampo == QLatin1String("TDateField")) return TTipoValor::TData;
    return TTipoValor::TNenhum;
}

// Both numeric kinds share one list. A type with no list here gets an empty one even when
// TipoValorDe maps it to a kind.
QStringList OperadoresFiltro(const QString& tipocampo) {
    const TTipoValor numero = TipoValorDe(tipocampo);
    if (numero == TTipoValor::TInteiro || numero == TTipoValor::TFloat)
        return {QStringLiteral("Maior ou Igual"), QStringLiteral("Menor ou Igual"), QStringLiteral("Maior"),
                QStringLiteral("Menor"), QStringLiteral("Igual"), QStringLiteral("Diferente")};
    if (tipocampo == QLatin1String("TStringField"))
        return {QStringLiteral("Igual"), QStringLiteral("Diferente"), QStringLiteral("Contém"),
                QStringLiteral("Não Contém")};
    if (tipocampo == QLatin1String("TDateField"))
        return {QStringLiteral("Igual"), QStringLiteral("Menor ou Igual"), QStringLiteral("Menor"),
                QStringLiteral("Maior"), QStringLiteral("Maior ou Igual")};
    return {};
}

bool OperadorConhecido(const QString& filtro) {
    // An operator is known when it has a SQL comparison or is one of the two "contains" words.
    return !OperadorComparacaoSql(filtro).isEmpty() || contem(filtro) || naoContem(filtro);
}

std::optional<TCondicaoFiltroRelatorio> CondicaoFiltro(const QString& coluna, const QString& filtro, TTipoValor tipo,
                                              const QString& resposta, const QString& legenda,
                                              const QString& parametro, const TDobraCaixa& dobra) {
    if (!OperadorConhecido(filtro))
        throw EFiltroRelatorio(
            QStringLiteral("O filtro \"%1\" tem o operador \"%2\", que não é conhecido. O relatório não foi impresso.")
                .arg(legenda, filtro));
    const QString col = identificador(coluna, dobra.mysql);
    const QString marca = QLatin1Char(':') + parametro;
    if (contem(filtro) || naoContem(filtro)) {
        // A pattern over the column's text, whatever its kind.
        const QString alvo = tipo == TTipoValor::TNenhum ? col : TextoSql(col, dobra.mysql);
        if (tipo != TTipoValor::TNenhum && resposta.trimmed().isEmpty()) return std::nullopt;
        TCondicaoFiltroRelatorio c;
        c.parametros.append({parametro, QVariant(PadraoContem(resposta))});
        const QString caixa = parametro + QStringLiteral("_caixa");
        // The fold may add its own parameters under the answer's name plus "_caixa".
        c.parametros += dobra.Parametros(caixa);
        const QString condicao = SqlContem(dobra, alvo, marca, caixa);
        // "Não Contém" also keeps rows whose column is null, which not(...) alone would drop
        // because its result would be unknown.
        c.texto = contem(filtro) ? condicao : QStringLiteral("(%1 is null or not (%2))").arg(alvo, condicao);
        return c;
    }
    const QVariant valor = valorDaResposta(tipo, resposta, legenda);
    // Only an empty number or date answer gets here without a value.
    if (!valor.isValid()) return std::nullopt;
    TCondicaoFiltroRelatorio c;
    c.texto = QStringLiteral("%1 %2 %3").arg(col, OperadorComparacaoSql(filtro), marca);
    c.parametros.append({parametro, valor});
    return c;
}

QString CampoConhecido(const QStringList& campos, const QString& nome) {
    // Returns the list's own spelling, so the statement names the field exactly as the module
    // query does.
    for (const QString& c : campos)
        if (c.compare(nome.trimmed(), Qt::CaseInsensitive) == 0) return c;
    return QString();
}

void VerificaFiltros(const std::vector<TFiltroDefinicao>& filtros, const QStringList& camposModulo) {
    for (const TFiltroDefinicao& f : filtros) {
        if (CampoConhecido(camposModulo, f.campo).isEmpty())
            throw EFiltroRelatorio(QStringLiteral("O filtro \"%1\" usa o campo \"%2\", que não existe na lista do "
                                                  "módulo. O relatório não foi impresso.")
                                       .arg(f.caption, f.campo));
        if (!OperadorConhecido(f.filtro))
            throw EFiltroRelatorio(QStringLiteral("O filtro \"%1\" tem o operador \"%2\", que não é conhecido. O "
                                                  "relatório não foi impresso.")
                                       .arg(f.caption, f.filtro));
    }
}

// Runs CondicaoFiltro only for its exceptions, with a throwaway parameter name and the default
// fold, and discards the condition. The field name is not checked here.
void VerificaResposta(const TFiltroDefinicao& filtro, const QString& resposta) {
    CondicaoFiltro(filtro.campo, filtro.filtro, TipoValorDe(filtro.tipocampo), resposta, filtro.caption,
                   QStringLiteral("filtro"));
}

TConsultaImpressao MontaConsultaImpressao(const QString& sqlModulo, const QStringList& camposModulo,
                                          const std::vector<TFiltroDefinicao>& filtros, const QStringList& respostas,
                                          const std::vector<TOrdenacaoDefinicao>& ordenacao,
                                          const TDobraCaixa& dobra) {
    VerificaFiltros(filtros, camposModulo);
    TConsultaImpressao r;
    const QString semWhere = TextoSQL::RemoveWhere(sqlModulo);
    QStringList condicoes;
    for (size_t i = 0; i < filtros.size(); ++i) {
        const TFiltroDefinicao& f = filtros[i];
        // A missing answer falls back to the filter's default value, so a shorter answer list
        // still works.
        const QString resposta = static_cast<qsizetype>(i) < respostas.size() ? respostas[static_cast<qsizetype>(i)]
                                                                               : f.valorpadrao;
        // Parameters are numbered by filter position, so skipped filters leave gaps: answering
        // only filters 1 and 3 binds filtro1 and filtro3.
        const auto c = CondicaoFiltro(CampoConhecido(camposModulo, f.campo), f.filtro, TipoValorDe(f.tipocampo),
                                      resposta, f.caption, QStringLiteral("filtro%1").arg(i + 1), dobra);
        if (!c) continue;
        condicoes << c->texto;
        r.parametros += c->parametros;
    }
    if (condicoes.isEmpty()) {
        r.sql = semWhere;
    } else {
        // Trailing semicolons would break the statement once it sits inside parentheses, as in
        // select * from (...) relatorio where relatorio."x" >= :filtro1.
        QString interno = semWhere.trimmed();
        while (interno.endsWith(QLatin1Char(';'))) interno.chop(1);
        r.sql = QStringLiteral("select * from (%1) %2 where %3")
                    .arg(interno, QLatin1String(AliasConsulta), condicoes.join(QStringLiteral(" and ")));
    }
    QStringList partes;
    for (const TOrdenacaoDefinicao& o : ordenacao) {
        // Sort fields use the list's spelling, unquoted, and an unknown one stops the whole print.
        const QString campo = CampoConhecido(camposModulo, o.campo);
        if (campo.isEmpty())
            throw EFiltroRelatorio(QStringLiteral("A ordenação \"%1\" usa o campo \"%2\", que não existe na lista do "
                                                  "módulo. O relatório não foi impresso.")
                                       .arg(o.caption, o.campo));
        partes << campo + (o.decrescente ? QStringLiteral(" desc") : QString());
    }
    // A leading space, then the fields joined by commas: " nome desc,codcidade".
    if (!partes.isEmpty()) r.ordem = QLatin1Char(' ') + partes.join(QLatin1Char(','));
    return r;
}
