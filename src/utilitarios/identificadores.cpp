/*
 * Validates, cleans and lays out the text of CPF, CNPJ and phone fields. SomenteNumeros strips
 * separators first. ConfereCPFCNPJ then picks CPF or CNPJ by the length that is left and formats a
 * valid one. VerificaCPFCNPJ and FormataTelefone write a result back only while the field's
 * dataset is editing or inserting.
 */
#include "utilitarios/identificadores.h"

#include "plataforma/consulta.h"
#include "utilitarios/alerta.h"

namespace {

bool soDigitos(const QString& t) {
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

bool umSoCaractere(const QString& t) {
    for (QChar c : t)
        if (c != t.front()) return false;
    return true;
}

// Precondition: position i holds a decimal digit; the validators check this with soDigitos before
// calling.
int digito(const QString& t, int i) { return t[i].unicode() - '0'; }

// Check digit of the first `n` digits with the given weights.
int digitoVerificador(const QString& t, const int* pesos, int n) {
    int soma = 0;
    for (int i = 0; i < n; ++i) soma += digito(t, i) * pesos[i];
    // Modulo-11 rule: a remainder of 0 or 1 gives digit 0. For 12345678909 the first nine digits
    // with weights 10..2 sum to 210, and 210 % 11 is 1, so the tenth digit is 0. The second pass
    // over ten digits sums to 255, remainder 2, so the last digit is 9.
    const int r = soma % 11;
    return r < 2 ? 0 : 11 - r;
}

bool editando(const TCampo& campo) {
    const TDataSetState e = campo.DataSet()->State();
    return e == TDataSetState::dsEdit || e == TDataSetState::dsInsert;
}

}  // namespace

QString SomenteNumeros(const QString& texto) {
    QString r;
    r.reserve(texto.size());
    for (QChar c : texto) {
        switch (c.unicode()) {
            case '.': case ' ': case ',': case '-': case '/': case '(': case ')': break;
            default: r += c;
        }
    }
    return r;
}

bool ValidaCPF(const QString& texto) {
    if (texto.size() != 11 || !soDigitos(texto) || umSoCaractere(texto)) return false;
    static const int p1[] = {10, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int p2[] = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    return digitoVerificador(texto, p1, 9) == digito(texto, 9) && digitoVerificador(texto, p2, 10) == digito(texto, 10);
}

bool ValidaCNPJ(const QString& texto) {
    // Unlike a CPF, repeated digits are no reason to refuse: fourteen zeros
    // have both check digits right (every other repeated digit fails them).
    if (texto.size() != 14 || !soDigitos(texto)) return false;
    // The first check digit uses the weights from 5 onwards (pesos + 1, twelve digits); the second
    // uses all thirteen, starting at 6.
    static const int pesos[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    return digitoVerificador(texto, pesos + 1, 12) == digito(texto, 12) &&
           digitoVerificador(texto, pesos, 13) == digito(texto, 13);
}

QString FormataCPF(const QString& texto) {
    QString r = texto;
    // Inserts go from the right so each one leaves the earlier positions in place: 12345678909
    // becomes 123456789-09, then 123456.789-09, then 123.456.789-09. A shorter text gets only the
    // marks its length reaches.
    if (r.size() >= 9) r.insert(9, QLatin1Char('-'));
    if (r.size() >= 6) r.insert(6, QLatin1Char('.'));
    if (r.size() >= 3) r.insert(3, QLatin1Char('.'));
    return r;
}

QString FormataCNPJ(const QString& texto) {
    QString r = texto;
    // Same right-to-left order: 11222333000181 becomes 11.222.333/0001-81.
    if (r.size() >= 12) r.insert(12, QLatin1Char('-'));
    if (r.size() >= 8) r.insert(8, QLatin1Char('/'));
    if (r.size() >= 5) r.insert(5, QLatin1Char('.'));
    if (r.size() >= 2) r.insert(2, QLatin1Char('.'));
    return r;
}

TResultadoCPFCNPJ ConfereCPFCNPJ(const QString& texto) {
    const QString t = SomenteNumeros(texto);
    if (t.isEmpty()) return {true, QString()};  // blanks and separators only: an empty field
    if (t.size() == 11 && ValidaCPF(t)) return {true, FormataCPF(t)};
    if (t.size() == 14 && ValidaCNPJ(t)) return {true, FormataCNPJ(t)};
    // Letters survive SomenteNumeros, so a text containing them fails soDigitos and lands here.
    return {};
}

void VerificaCPFCNPJ(TCampo& campo, bool informa) {
    if (!editando(campo)) return;
    const QString atual = campo.AsString();
    const TResultadoCPFCNPJ r = ConfereCPFCNPJ(atual);
    if (r.valido) {
        // The field is written only on a change, so an already formatted value stays untouched,
        // and an empty result empties a field that held only separators.
        if (r.texto != atual) campo.SetAsString(r.texto);
        return;
    }
    // The text stays as typed, to be corrected: emptied, an optional field
    // would pass for right.
    if (informa) ExibeAlerta(QStringLiteral("Valor Digitado Incorretamente"), TAPressioneESC);
}

QString TextoTelefone(const QString& texto) {
    const QString t = SomenteNumeros(texto);
    switch (t.size()) {
        // Eight digits: "12345678" becomes "(  )1234-5678"; eleven digits: "11987654321" becomes
        // "(11)98765-4321".
        case 8: return QStringLiteral("(  )") + t.left(4) + QLatin1Char('-') + t.mid(4);
        case 9: return QStringLiteral("(  )") + t.left(5) + QLatin1Char('-') + t.mid(5);
        case 10: return QLatin1Char('(') + t.left(2) + QLatin1Char(')') + t.mid(2, 4) + QLatin1Char('-') + t.mid(6);
        case 11: return QLatin1Char('(') + t.left(2) + QLatin1Char(')') + t.mid(2, 5) + QLatin1Char('-') + t.mid(7);
        // This returns the original text, separators included, not the stripped digits.
        default: return texto;
    }
}

void FormataTelefone(TCampo& campo) {
    if (!editando(campo)) return;
    const QString atual = campo.AsString();
    const QString novo = TextoTelefone(atual);
    if (novo != atual) campo.SetAsString(novo);
}

QString FloatParaTextoPonto(double valor) {
    // The 'g' format with 15 significant digits chooses between plain and exponent notation,
    // giving forms such as 1e+20 or 1.5e-07, which the block below rewrites.
    QString t = QString::number(valor, 'g', 15);
    const qsizetype e = t.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        // Exponent written as the general format does: "E", the sign only
        // when negative, no leading zeros (1E20, 1.5E-7).
        QString exp = t.mid(e + 1);
        bool negativo = exp.startsWith(QLatin1Char('-'));
        if (exp.startsWith(QLatin1Char('+')) || negativo) exp.remove(0, 1);
        while (exp.size() > 1 && exp.startsWith(QLatin1Char('0'))) exp.remove(0, 1);
        t = t.left(e) + QLatin1Char('E') + (negativo ? QStringLiteral("-") : QString()) + exp;
    }
    return t;
}
