#include "relatorios/formatonumero.h"

#include <cmath>

namespace {

// Digits of |valor| with `casas` decimals, split at the point.
void partes(double valor, int casas, QString& inteira, QString& decimais) {
    const QString t = QString::number(std::fabs(valor), 'f', casas);
    const qsizetype ponto = t.indexOf(QLatin1Char('.'));
    inteira = ponto < 0 ? t : t.left(ponto);
    decimais = ponto < 0 ? QString() : t.mid(ponto + 1);
}

bool negativoAposArredondar(double valor, int casas) {
    if (!(valor < 0)) return false;
    // -0,001 with 2 decimals is written "0,00", never "-0,00".
    const QString t = QString::number(-valor, 'f', casas);
    for (QChar c : t)
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9')) return true;
    return false;
}

}  // namespace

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

QString TextoNumeroGeral(double valor) {
    if (!std::isfinite(valor)) return QString();
    if (valor == 0) return QStringLiteral("0");
    QString t = QString::number(valor, 'g', 15);
    const qsizetype e = t.indexOf(QLatin1Char('e'));
    if (e >= 0) {
        QString exp = t.mid(e + 1);
        const bool negativo = exp.startsWith(QLatin1Char('-'));
        if (negativo || exp.startsWith(QLatin1Char('+'))) exp.remove(0, 1);
        while (exp.size() > 1 && exp.startsWith(QLatin1Char('0'))) exp.remove(0, 1);
        t = t.left(e) + QLatin1Char('E') + (negativo ? QStringLiteral("-") : QString()) + exp;
    }
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    return t;
}

QString TextoNumeroFixo(double valor, int casas) {
    if (!std::isfinite(valor)) return QString();
    QString inteira, decimais;
    partes(valor, casas, inteira, decimais);
    QString r = negativoAposArredondar(valor, casas) ? QStringLiteral("-") : QString();
    r += inteira;
    if (casas > 0) r += QLatin1Char(',') + decimais;
    return r;
}

QString TextoMoeda(double valor, int casas) {
    if (!std::isfinite(valor)) return QString();
    QString inteira, decimais;
    partes(valor, casas, inteira, decimais);
    QString agrupada;
    for (qsizetype i = 0; i < inteira.size(); ++i) {
        if (i > 0 && (inteira.size() - i) % 3 == 0) agrupada += QLatin1Char('.');
        agrupada += inteira[i];
    }
    QString r = negativoAposArredondar(valor, casas) ? QStringLiteral("-R$ ") : QStringLiteral("R$ ");
    r += agrupada;
    if (casas > 0) r += QLatin1Char(',') + decimais;
    return r;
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
