#pragma once
// Currency: a signed 64-bit count of ten-thousandths.
#include <QString>
#include <QtGlobal>

struct Currency {
    qint64 dezMilesimos = 0;

    constexpr Currency() = default;
    static constexpr Currency DeDezMilesimos(qint64 v) {
        Currency c;
        c.dezMilesimos = v;
        return c;
    }
    // Nearest ten-thousandth (halves away from zero).
    static Currency DeDouble(double v);
    double ParaDouble() const { return static_cast<double>(dezMilesimos) / 10000.0; }
    // Plain text with "." and only the decimals needed ("12.5", "3", "-0.0001").
    QString ParaTextoPonto() const;

    friend constexpr bool operator==(Currency a, Currency b) { return a.dezMilesimos == b.dezMilesimos; }
    friend constexpr auto operator<=>(Currency a, Currency b) { return a.dezMilesimos <=> b.dezMilesimos; }
};
