/*
 * Converts a double to the ten-thousandths count and prints that count as dot-decimal text.
 */
#include "plataforma/moeda.h"

#include "plataforma/variante.h"

#include <cmath>
#include <limits>

Currency Currency::DeDouble(double v) {
    const double escala = v * 10000.0;
    // The qint64 maximum is about 9.22e18, so NaN, infinities and scaled values at or past 9.2e18
    // throw EValorNaoCabe.
    if (!std::isfinite(escala) || std::fabs(escala) >= 9.2e18)
        throw EValorNaoCabe(TFalhaConversao{Variant(v).TextoParaMensagem(), false,
                                            Variant::DescricaoTipo(Variant::Tipo::Moeda), QString()});
    return DeDezMilesimos(std::llround(escala));
}

QString Currency::ParaTextoPonto() const {
    const bool negativo = dezMilesimos < 0;
    // Work on the magnitude as unsigned so the minimum value does not overflow.
    quint64 m = negativo ? (~static_cast<quint64>(dezMilesimos) + 1) : static_cast<quint64>(dezMilesimos);
    QString inteiro = QString::number(m / 10000);
    QString frac = QStringLiteral("%1").arg(m % 10000, 4, 10, QLatin1Char('0'));
    while (frac.endsWith(QLatin1Char('0'))) frac.chop(1);
    QString t = negativo ? QStringLiteral("-") + inteiro : inteiro;
    if (!frac.isEmpty()) t += QLatin1Char('.') + frac;
    return t;
}
