#pragma once
// Numbers and money as the printed reports write them, in Brazilian
// Portuguese and independent of the machine's locale: decimal comma, "."
// between thousands where the format asks for it, "R$ " before money.
#include "plataforma/textoexibicao.h"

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

// The number texts themselves (TextoNumeroGeral, TextoNumeroFixo,
// TextoMoeda) are the fields' own, in plataforma/textoexibicao.h.
// The number in the column's format (Nenhuma gives the general format).
QString TextoFormatado(TFormatoColuna formato, double valor);
