#pragma once
// The formulas of calculated report columns. A formula may hold only
// numbers ("12", "1.5" or "1,5"), the operators + - * /, parentheses, unary
// minus (and plus) and the caption of a numeric column of the same report
// in double quotes ("Preço"; letter case ignored). Nothing else is read: a
// name, a function call or any other character is a syntax error. No
// script engine ever sees what the user typed.
//
// A formula is compiled once per print (captions resolved to column
// indexes) and then evaluated per row on that row's numbers, where a null
// value counts as 0. A formula that does not compile, and a row whose value
// divides by zero or leaves the range of doubles, has no value: the printed
// cell stays empty.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <span>
#include <vector>

class TExpressao {
public:
    // Resolves a caption (as written between the quotes) to the index of its
    // value in the numbers handed to Avalia, or -1 when no numeric column of
    // the report has that caption.
    using ResolveLegenda = std::function<int(const QString& legenda)>;

    TExpressao() = default;  // no formula: never has a value
    static TExpressao Compila(const QString& formula, const ResolveLegenda& resolve);

    bool Valida() const { return erro_.isEmpty() && !codigo_.empty(); }
    // Why the formula did not compile (empty when it did).
    const QString& Erro() const { return erro_; }
    // The value for one row; `valores[i]` is the number of the column that
    // caption index i names.
    std::optional<double> Avalia(std::span<const double> valores) const;

    // Which columns a formula may name: to print, the visible numeric
    // columns (a hidden one has no value in the printed row); to save, every
    // numeric column of the report (a hidden one may be ticked later).
    enum Colunas { SoVisiveis, TodasNumericas };
    // The message for a calculated column whose formula does not compile,
    // naming the column and why (empty when it compiles).
    static QString MensagemColuna(const QString& coluna, const TExpressao& e, Colunas colunas = SoVisiveis);
    // Compiles `formula` against the captions formulas may name (letter
    // case ignored) and gives MensagemColuna's text.
    static QString VerificaColuna(const QString& coluna, const QString& formula, const QStringList& legendas,
                                  Colunas colunas = SoVisiveis);

private:
    enum class Op : unsigned char { Numero, Coluna, Soma, Subtrai, Multiplica, Divide, Nega };
    struct Passo {
        Op op;
        double numero = 0;
        int coluna = -1;
    };
    friend class AnalisadorExpressao;

    std::vector<Passo> codigo_;  // postfix order
    int pilhaMaxima_ = 0;
    QString erro_;
};
