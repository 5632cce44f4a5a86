// The client-side filter language on its own: a table of expressions over a
// few rows, with no dataset and no server.
#include "plataforma/excecao.h"
#include "plataforma/filtroconsulta.h"

#include <gtest/gtest.h>

#include <QDate>

namespace {

// The fifth column, codigo, holds each row's code, which passam reports.
const QVector<TColunaFiltro> kColunas = {
    {"nome", TTipoCampo::ftString},
    {"preco", TTipoCampo::ftFloat},
    {"ativo", TTipoCampo::ftBoolean},
    {"criado", TTipoCampo::ftDate},
    {"codigo", TTipoCampo::ftInteger},
};

// Rows: (nome, preco, ativo, criado, codigo).
const QVector<QVector<QVariant>> kLinhas = {
    {QString("Caneta azul"), 2.5, true, QDate(2024, 1, 2), 1},
    {QString("caderno"), 10.0, false, QDate(2024, 3, 1), 2},
    {QString("Borracha"), 1.0, true, QVariant(), 3},
    {QString("d'água"), QVariant(), QVariant(), QDate(2023, 12, 31), 4},
};

// Codes of the rows that pass.
QString passam(const QString& expressao, bool ignoraCaixa) {
    // The expression is parsed here, so invalid text throws before any row is evaluated.
    TFiltroConsulta f(expressao, kColunas, ignoraCaixa);
    QStringList r;
    for (const auto& l : kLinhas)
        if (f.Avalia(l)) r << l[4].toString();
    // Codes of passing rows in row order, joined by commas, for example "1,2", or "" when none
    // pass.
    return r.join(',');
}

struct CasoFiltro {
    const char* expressao;
    bool ignoraCaixa;
    const char* esperado;
};

TEST(FiltroConsulta, TabelaDeExpressoes) {
    // With ignoraCaixa false, 'ca%' passes only "caderno", since "Caneta azul" starts with a
    // capital; with true it passes both. '*' works like '%', as in '*zul'. A null value fails a
    // comparison: "preco <> 1" leaves out row 4, while "not (ativo = true)" lets row 4 pass
    // because its null ativo fails the inner test. "codigo = null" passes nothing, unlike "is
    // null".
    const CasoFiltro casos[] = {
        {"nome like 'ca%'", false, "2"},
        {"nome like 'ca%'", true, "1,2"},
        {"NOME LIKE '%a'", true, "3,4"},
        {"nome like 'c_derno'", false, "2"},
        {"nome like '*zul'", false, "1"},
        {"nome not like '%a%'", true, ""},
        {"nome like '%''%'", false, "4"},
        {"[nome] = 'Borracha'", false, "3"},
        {"nome = 'borracha'", false, ""},
        {"nome = 'borracha'", true, "3"},
        {"preco >= 2", false, "1,2"},
        {"preco < 2.5 or preco > 5", false, "2,3"},
        {"preco <> 1", false, "1,2"},
        {"preco != 1", false, "1,2"},
        {"preco is null", false, "4"},
        {"preco is not null and ativo = true", false, "1,3"},
        {"ativo = false", false, "2"},
        {"not (ativo = true)", false, "2,4"},
        {"codigo in (1, 3, 9)", false, "1,3"},
        {"codigo not in (1, 3)", false, "2,4"},
        {"nome in ('caderno', 'BORRACHA')", true, "2,3"},
        {"criado >= '01/01/2024'", false, "1,2"},
        {"criado < '01/01/2024'", false, "4"},
        {"(nome like '%a%' or preco > 5) and (codigo <= 2)", true, "1,2"},
        {"codigo = null", false, ""},
    };
    for (const CasoFiltro& c : casos)
        EXPECT_EQ(passam(c.expressao, c.ignoraCaixa), c.esperado) << c.expressao;
}

TEST(FiltroConsulta, TextoInvalidoOuCampoDesconhecidoRecusados) {
    // Each text fails in the constructor with a message starting "Expressão de filtro inválida",
    // including the unsupported between and the unclosed quote or bracket.
    const char* invalidos[] = {"nome like", "(nome = 'a'", "nome = 'a' and ()", "nome between 1 and 2",
                               "nome = 'sem fim", "nome # 2", "[nome = 1"};
    for (const char* e : invalidos) {
        try {
            TFiltroConsulta f(e, kColunas, false);
            // Reached only when the constructor accepted the text.
            ADD_FAILURE() << e;
        } catch (const EDatabaseError& erro) {
            EXPECT_TRUE(erro.Message().startsWith("Expressão de filtro inválida")) << e;
        }
    }
    try {
        // A well-formed expression over an unknown column gets its own message naming the field.
        TFiltroConsulta f("semcampo = 1", kColunas, false);
        ADD_FAILURE();
    } catch (const EDatabaseError& erro) {
        EXPECT_EQ(erro.Message(), "Field 'semcampo' not found");
    }
}

}  // namespace

namespace {

// "like" matches a value's shown text: a yes/no column by its display
// values, money as "R$", dates as dd/mm/yyyy; comparisons keep the stored
// values.
TEST(FiltroConsulta, LikeNoTextoExibido) {
    // The third member gives the display texts of the yes/no column, "Sim" for true and "Não" for
    // false, which like matches; the other columns use their type's default display.
    const QVector<TColunaFiltro> colunas = {{"exterior", TTipoCampo::ftBoolean, "Sim;Não"},
                                            {"saldo", TTipoCampo::ftCurrency},
                                            {"dia", TTipoCampo::ftDate},
                                            {"codigo", TTipoCampo::ftInteger}};
    // Row 3 is null apart from codigo, so no like or comparison on those columns lets it pass.
    const QVector<QVector<QVariant>> linhas = {{true, -1234.5, QDate(2026, 1, 2), 1},
                                               {false, 10.0, QDate(2025, 12, 31), 2},
                                               {QVariant(), QVariant(), QVariant(), 3}};
    const struct {
        const char* expressao;
        const char* esperado;
    } casos[] = {
        {"exterior like '%sim%'", "1"},
        {"exterior like '%NÃO%'", "2"},
        {"exterior like '%tru%' or exterior like '%als%'", ""},
        {"exterior like 'S_m'", "1"},
        {"exterior = true", "1"},
        {"saldo like '%R$ 1.234,50%'", "1"},
        {"saldo like '%-R$%' or saldo like '%R$ 10,00'", "1,2"},
        {"saldo < 0", "1"},
        {"dia like '%/2025%'", "2"},
        {"(exterior like '%n%' or dia like '%n%') and (codigo like '%2%')", "2"},
    };
    for (const auto& c : casos) {
        // ignoraCaixa is true here, so '%sim%' matches "Sim" and '%n%' matches "Não".
        TFiltroConsulta f(QString::fromUtf8(c.expressao), colunas, true);
        QStringList r;
        for (const auto& l : linhas)
            if (f.Avalia(l)) r << l[3].toString();
        EXPECT_EQ(r.join(',').toStdString(), c.esperado) << c.expressao;
    }
}

}  // namespace
