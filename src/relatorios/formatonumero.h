#pragma once
// Numbers and money as the printed reports write them, in Brazilian
// Portuguese and independent of the machine's locale: decimal comma, "."
// between thousands where the format asks for it, "R$ " before money.
#include <QString>
#include <Qt>

// The report column's display format (`relatoriocampo.formato`).
enum class TFormatoColuna {
    Nenhuma,      // "Nenhuma": the value as the field shows it
    Casas2,       // "2 Casas Decimais": 1234,50
    Casas4,       // "4 Casas Decimais": 1234,5000
    Moeda2,       // "R$ 2 Casas Decimais": R$ 1.234,50
    Moeda4,       // "R$ 4 Casas Decimais": R$ 1.234,5000
};

// The format named by the stored word; any other word is Nenhuma.
TFormatoColuna FormatoColunaDe(const QString& formato);
// Horizontal alignment named by `relatoriocampo.alinhamento` ("Esquerda",
// "Centralizado", "Direita"); any other word is left.
Qt::Alignment AlinhamentoColunaDe(const QString& alinhamento);

// General format: up to 15 significant digits, decimal comma, no thousands
// separator, exponent only for very large or small values ("1234,5", "0,3",
// "-2", "1E20").
QString TextoNumeroGeral(double valor);
// Fixed decimals, decimal comma, no thousands separator ("1234,50", "-0,50").
QString TextoNumeroFixo(double valor, int casas);
// Money: "R$ " and the value with "." between thousands and a decimal comma;
// negative values start with "-" ("-R$ 1.234,50").
QString TextoMoeda(double valor, int casas);
// The number in the column's format (Nenhuma gives the general format).
QString TextoFormatado(TFormatoColuna formato, double valor);
