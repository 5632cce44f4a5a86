/*
 * Compiles a formula text into postfix steps with a recursive-descent reader, then evaluates those
 * steps per row on a stack of doubles. AnalisadorExpressao is a friend that writes straight into
 * the TExpressao it is given: its step list, the deepest stack the steps reach, and the first
 * error. Once an error is set, every rule stops. Compila throws the steps away on error, so Valida
 * fails and Avalia gives no value. For example, 2 + "Preço" * 3 becomes Numero 2, Coluna k, Numero
 * 3, Multiplica, Soma, and its stack peaks at 3.
 */
#include "relatorios/expressao.h"

#include <cmath>

// Recursive-descent reader of the formula grammar:
//   soma    := produto (("+" | "-") produto)*
//   produto := unario (("*" | "/") unario)*
//   unario  := ("-" | "+") unario | primario
//   primario:= numero | '"' legenda '"' | "(" soma ")"
class AnalisadorExpressao {
public:
    // Keeps references to the text, the resolver and the target, so all three must outlive the
    // reader; Compila uses it only as a temporary.
    AnalisadorExpressao(const QString& texto, const TExpressao::ResolveLegenda& resolve, TExpressao& destino)
        : t_(texto), resolve_(resolve), d_(destino) {}

    // A blank formula fails at once. After the sum is read, any leftover non-blank character
    // fails: in "1 2" the reader stops after 1 and reports '2'.
    void analisa() {
        pulaBrancos();
        if (pos_ >= t_.size()) return falha(QStringLiteral("Fórmula vazia"));
        soma();
        if (!falhou()) {
            pulaBrancos();
            if (pos_ < t_.size()) falha(QStringLiteral("Caractere inesperado '%1'").arg(t_[pos_]));
        }
    }

private:
    // Deep enough for any formula a person types; bounds the recursion.
    static constexpr int ProfundidadeMaxima = 200;

    // The error text doubles as the failure flag; falha keeps only the first message, so callers
    // unwinding after a failure cannot overwrite the precise reason.
    bool falhou() const { return !d_.erro_.isEmpty(); }
    void falha(const QString& motivo) {
        if (d_.erro_.isEmpty()) d_.erro_ = motivo;
    }
    void pulaBrancos() {
        while (pos_ < t_.size() && t_[pos_].isSpace()) ++pos_;
    }
    // Skips blanks before comparing, which lets spaces stand between any two tokens.
    bool le(QChar c) {
        pulaBrancos();
        if (pos_ < t_.size() && t_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    // efeitoPilha is the net change in stack depth: +1 for a pushed value, -1 for a binary
    // operator (pops two, pushes one), 0 for negation. The running peak becomes pilhaMaxima_,
    // which sizes Avalia's stack.
    void emite(TExpressao::Op op, int efeitoPilha, double numero = 0, int coluna = -1) {
        d_.codigo_.push_back({op, numero, coluna});
        pilha_ += efeitoPilha;
        if (pilha_ > d_.pilhaMaxima_) d_.pilhaMaxima_ = pilha_;
    }

    // Loops rather than recursing, so operators chain to the left: 8 - 3 - 2 emits 8 3 - 2 -,
    // which gives 3.
    void soma() {
        produto();
        while (!falhou()) {
            if (le(QLatin1Char('+'))) {
                produto();
                emite(TExpressao::Op::Soma, -1);
            } else if (le(QLatin1Char('-'))) {
                produto();
                emite(TExpressao::Op::Subtrai, -1);
            } else {
                break;
            }
        }
    }
    // Binds tighter than soma because soma reads each operand through it: 1+2*3 emits 1 2 3 * +.
    void produto() {
        unario();
        while (!falhou()) {
            if (le(QLatin1Char('*'))) {
                unario();
                emite(TExpressao::Op::Multiplica, -1);
            } else if (le(QLatin1Char('/'))) {
                unario();
                emite(TExpressao::Op::Divide, -1);
            } else {
                break;
            }
        }
    }
    // Every level of parentheses also passes through here (primario, soma, produto, unario), so
    // the depth count bounds both nesting kinds. Unary plus emits nothing; --2 emits 2 Nega Nega.
    void unario() {
        if (falhou()) return;
        if (++profundidade_ > ProfundidadeMaxima) return falha(QStringLiteral("Fórmula aninhada demais"));
        if (le(QLatin1Char('-'))) {
            unario();
            emite(TExpressao::Op::Nega, 0);
        } else if (le(QLatin1Char('+'))) {
            unario();
        } else {
            primario();
        }
        --profundidade_;
    }
    void primario() {
        if (falhou()) return;
        pulaBrancos();
        if (pos_ >= t_.size()) return falha(QStringLiteral("Fórmula incompleta"));
        const QChar c = t_[pos_];
        if (c == QLatin1Char('(')) {
            ++pos_;
            soma();
            if (!falhou() && !le(QLatin1Char(')'))) falha(QStringLiteral("Falta ')'"));
            return;
        }
        if (c == QLatin1Char('"')) {
            // The caption runs to the next double quote and has no escape, so a caption cannot
            // contain a quote character.
            const qsizetype fim = t_.indexOf(QLatin1Char('"'), pos_ + 1);
            if (fim < 0) return falha(QStringLiteral("Falta '\"'"));
            const QString legenda = t_.mid(pos_ + 1, fim - pos_ - 1);
            pos_ = fim + 1;
            // Without a resolver, every caption counts as unknown.
            const int coluna = resolve_ ? resolve_(legenda) : -1;
            if (coluna < 0) return falha(QStringLiteral("Campo desconhecido \"%1\"").arg(legenda));
            emite(TExpressao::Op::Coluna, 1, 0, coluna);
            return;
        }
        // A leading separator also starts a number, so ".5" reads 0.5.
        if (c.isDigit() || c == QLatin1Char('.') || c == QLatin1Char(',')) return numero();
        falha(QStringLiteral("Caractere inesperado '%1'").arg(c));
    }
    // Takes digits and at most one separator, normalised to '.', so "1,5" becomes 1.5. A second
    // separator ends the number: "1.2.3" reads 1.2, and analisa then reports the leftover '.'.
    void numero() {
        QString digitos;
        bool separador = false;
        while (pos_ < t_.size()) {
            const QChar c = t_[pos_];
            if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
                digitos += c;
            } else if ((c == QLatin1Char('.') || c == QLatin1Char(',')) && !separador) {
                separador = true;
                digitos += QLatin1Char('.');
            } else {
                break;
            }
            ++pos_;
        }
        bool ok = false;
        const double v = digitos.toDouble(&ok);
        // A lone separator reaches here as "." and is rejected.
        if (!ok || digitos == QLatin1String(".")) return falha(QStringLiteral("Número inválido"));
        emite(TExpressao::Op::Numero, 1, v);
    }

    const QString& t_;
    const TExpressao::ResolveLegenda& resolve_;
    TExpressao& d_;
    qsizetype pos_ = 0;
    int pilha_ = 0;
    int profundidade_ = 0;
};

TExpressao TExpressao::Compila(const QString& formula, const ResolveLegenda& resolve) {
    TExpressao e;
    AnalisadorExpressao(formula, resolve, e).analisa();
    // Steps emitted before the failure are dropped, so Valida reports false.
    if (!e.erro_.isEmpty()) e.codigo_.clear();
    return e;
}

std::optional<double> TExpressao::Avalia(std::span<const double> valores) const {
    if (!Valida()) return std::nullopt;
    // Small formulas use the stack; the bound comes from the compiler.
    double fixa[32];
    std::vector<double> grande;
    double* pilha = fixa;
    if (pilhaMaxima_ > 32) {
        grande.resize(static_cast<size_t>(pilhaMaxima_));
        pilha = grande.data();
    }
    int topo = 0;
    for (const Passo& p : codigo_) {
        switch (p.op) {
            case Op::Numero: pilha[topo++] = p.numero; break;
            case Op::Coluna: {
                // An index beyond the given values reads as 0, and a NaN (a null value) also
                // counts as 0.
                const auto i = static_cast<size_t>(p.coluna);
                const double v = i < valores.size() ? valores[i] : 0.0;
                pilha[topo++] = std::isnan(v) ? 0.0 : v;
                break;
            }
            case Op::Nega: pilha[topo - 1] = -pilha[topo - 1]; break;
            // The right operand is popped first: for 8 - 3, topo drops from 2 to 1 and pilha[0]
            // becomes 8 - 3.
            case Op::Soma: --topo; pilha[topo - 1] += pilha[topo]; break;
            case Op::Subtrai: --topo; pilha[topo - 1] -= pilha[topo]; break;
            case Op::Multiplica: --topo; pilha[topo - 1] *= pilha[topo]; break;
            case Op::Divide:
                --topo;
                // Only an exact zero divisor is caught here; other overflows are caught at the
                // end.
                if (pilha[topo] == 0) return std::nullopt;
                pilha[topo - 1] /= pilha[topo];
                break;
        }
    }
    // Well-formed code leaves exactly one value, at the bottom of the stack.
    const double r = pilha[0];
    // A result that overflowed to infinity, or became NaN, gives no value.
    if (!std::isfinite(r)) return std::nullopt;
    return r;
}

QString TExpressao::MensagemColuna(const QString& coluna, const TExpressao& e, Colunas colunas) {
    if (e.Valida()) return QString();
    QString m = QStringLiteral("A coluna \"%1\" não pode ser calculada: %2.").arg(coluna, e.Erro());
    // Tells an unknown caption apart by the message prefix, so the text set in primario must keep
    // starting with these words.
    if (e.Erro().startsWith(QLatin1String("Campo desconhecido")))
        m += colunas == SoVisiveis
                 ? QStringLiteral(" Uma fórmula só pode usar as colunas numéricas visíveis do relatório.")
                 : QStringLiteral(" Uma fórmula só pode usar as colunas numéricas do relatório.");
    return m;
}

QString TExpressao::VerificaColuna(const QString& coluna, const QString& formula, const QStringList& legendas,
                                   Colunas colunas) {
    // Returns the first caption that matches regardless of case, so duplicate captions resolve to
    // the earliest one.
    const TExpressao e = Compila(formula, [&](const QString& legenda) {
        for (int i = 0; i < legendas.size(); ++i)
            if (legendas[i].compare(legenda, Qt::CaseInsensitive) == 0) return i;
        return -1;
    });
    return MensagemColuna(coluna, e, colunas);
}
