#pragma once
// The dataset's client-side filter language, compiled once per filter text
// and evaluated per row. It needs neither a dataset nor a server: a filter
// is compiled against a list of columns (name and type, in the order of the
// row's values) and evaluated over one row's values.
//
// Grammar: conditions joined by and / or / not, with brackets. A condition
// is field [not] like 'pattern' (% or * any text, _ one character), field
// [not] in (values), field is [not] null, or field op value with op one of
// = <> != < > <= >=. Fields are names (any letter case) or [quoted names];
// values are 'texts' ('' for a quote), numbers, true, false and null.
// Letter case, when ignored, is ignored by the session's rule (its
// TDobraCaixa::Texto, codificacaobanco.h), the one the server's searches
// follow.
// Compiling raises EDatabaseError: "Expressão de filtro inválida: <text>"
// for a text that does not parse, "Field 'x' not found" for an unknown name.
#include "plataforma/campoconsulta.h"
#include "plataforma/codificacaobanco.h"

#include <QString>
#include <QVariant>
#include <QVector>
#include <memory>
#include <vector>

// A column the filter may name. "like" matches the value's shown text
// (textoexibicao.h: "Sim" for a true Boolean whose display values are
// "Sim;Não", "R$ 1.234,50" for money), as the grid shows it; comparisons
// (= < > in) compare the stored values.
struct TColunaFiltro {
    QString nome;
    TTipoCampo tipo = TTipoCampo::ftUnknown;
    QString valoresExibicao{};  // display values of a Boolean column
};

class TFiltroConsulta {
public:
    // `dobra`: the session's fold, used when letter case is ignored (the
    // default folds every letter, as a session of a database of characters).
    TFiltroConsulta(const QString& expressao, const QVector<TColunaFiltro>& colunas, bool ignoraCaixa,
                    const TDobraCaixa& dobra = {});
    ~TFiltroConsulta();
    TFiltroConsulta(const TFiltroConsulta&) = delete;
    TFiltroConsulta& operator=(const TFiltroConsulta&) = delete;

    // Whether a row (its values in column order) passes the filter.
    bool Avalia(const QVector<QVariant>& valores) const;
    // When the whole filter is one plain search ("campo like '%texto%'",
    // as the live filter writes it): its column, text and letter case (the
    // text already folded by the filter's fold when case is ignored).
    bool BuscaSimples(int& campo, QString& texto, Qt::CaseSensitivity& caixa) const;
    // The fold the filter ignores letter case by.
    const TDobraCaixa& Dobra() const { return dobra_; }

    // Parse tree (used by the parser in filtroconsulta.cpp).
    enum class Tipo { Ou, E, Nao, Comparacao, Like, In, EhNulo };
    struct Operando;
    struct No;

private:
    QVector<TColunaFiltro> colunas_;
    bool ignoraCaixa_ = false;
    TDobraCaixa dobra_;
    std::unique_ptr<No> raiz_;
    // The tree holds only "and", "or" and plain-contains likes over text
    // (the search forms' live filters): evaluated by a lean path.
    bool soContem_ = false;
};
