/*
 * Maps the definition's stored words for format and alignment to their enum values, and writes a
 * number in a column's format. The matches are exact and case-sensitive, so "2 casas decimais" or
 * a word with a trailing space falls back to Nenhuma or to left alignment. TextoFormatado sends
 * each format to the fixed, money or general number writer, with Nenhuma leaving the switch for
 * the general one.
 */
#include "relatorios/formatonumero.h"

TFormatoColuna FormatoColunaDe(const QString& formato) {
    if (formato == QLatin1String("2 Casas Decimais")) return TFormatoColuna::Casas2;
    if (formato == QLatin1String("4 Casas Decimais")) return TFormatoColuna::Casas4;
    if (formato == QLatin1String("R$ 2 Casas Decimais")) return TFormatoColuna::Moeda2;
    if (formato == QLatin1String("R$ 4 Casas Decimais")) return TFormatoColuna::Moeda4;
    return TFormatoColuna::Nenhuma;
}

Qt::Alignment AlinhamentoColunaDe(const QString& alinhamento) {
    if (alinhamento == QLatin1String("Centralizado")) return Qt::AlignHCenter;
    if (alinhamento == QLatin1String("Direita")) return Qt::AlignRight;
    return Qt::AlignLeft;
}

QString TextoFormatado(TFormatoColuna formato, double valor) {
    switch (formato) {
        case TFormatoColuna::Casas2: return TextoNumeroFixo(valor, 2);
        case TFormatoColuna::Casas4: return TextoNumeroFixo(valor, 4);
        case TFormatoColuna::Moeda2: return TextoMoeda(valor, 2);
        case TFormatoColuna::Moeda4: return TextoMoeda(valor, 4);
        case TFormatoColuna::Nenhuma: break;
    }
    return TextoNumeroGeral(valor);
}
