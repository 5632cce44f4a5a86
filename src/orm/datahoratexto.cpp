/*
 * Converts date-time numbers to text and text back to numbers. FormataDataHora walks a format
 * string run by run, filling each letter run from the date and time that ParaDataEHora splits the
 * number into, with separators from FormatSettings(). DataHoraParaTexto picks the format and adds
 * the time only for a fractional value. TextoParaDataHora tries fixed character layouts in turn
 * through parte and aplica, and DataHoraPeloTexto gives the same result directly for QDate and
 * QDateTime values before falling back to the dataset text.
 */
#include "orm/datahoratexto.h"

#include "plataforma/consulta.h"
#include "plataforma/datahora.h"
#include "plataforma/formatos.h"

#include <QDate>
#include <QTime>
#include <cmath>
#include <optional>

namespace {

// Zero-padded to at least two digits: 7 gives "07", while 123 stays "123".
QString doisDigitos(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

// Characters [inicio, inicio + tamanho) (1-based) as an integer: optional
// sign and digits only.
std::optional<int> parte(const QString& texto, int inicio, int tamanho) {
    // mid is 0-based, hence inicio - 1; a text too short for the slice fails the size check, so a
    // cut-off text never yields a partial number.
    const QString s = texto.mid(inicio - 1, tamanho);
    if (s.size() != tamanho) return std::nullopt;
    int i = 0;
    // A leading sign is allowed but a lone sign is not; the unicode check keeps non-ASCII digits,
    // which isDigit accepts, away from toInt.
    if (s[0] == QLatin1Char('-') || s[0] == QLatin1Char('+')) i = 1;
    if (i >= s.size()) return std::nullopt;
    for (int k = i; k < s.size(); ++k)
        if (!s[k].isDigit() || s[k].unicode() > 127) return std::nullopt;
    return s.toInt();
}

// Each field is the 1-based start of a part in the text; date parts are read with widths 4, 2 and
// 2, and time parts with width 2.
struct Leiaute {
    int ano, mes, dia;  // starting positions; hora 0 = no time
    int hora, minuto, segundo;
};

std::optional<double> aplica(const QString& texto, const Leiaute& l) {
    auto a = parte(texto, l.ano, 4), m = parte(texto, l.mes, 2), d = parte(texto, l.dia, 2);
    if (!a || !m || !d) return std::nullopt;
    if (*a < 1 || *a > 9999) return std::nullopt;
    QDate data(*a, *m, *d);
    // QDate rejects impossible month and day pairs, such as day 31 in month 4.
    if (!data.isValid()) return std::nullopt;
    QTime hora(0, 0);
    if (l.hora) {
        auto h = parte(texto, l.hora, 2), n = parte(texto, l.minuto, 2), s = parte(texto, l.segundo, 2);
        if (!h || !n || !s) return std::nullopt;
        // Each time part is bounded by hand, so 24:00:00 or 12:60:00 fails the layout instead of
        // being normalised.
        if (*h < 0 || *h > 23 || *n < 0 || *n > 59 || *s < 0 || *s > 59) return std::nullopt;
        hora = QTime(*h, *n, *s);
    }
    return ParaDataHoraNumero(data, hora);
}

}  // namespace

// The format is consumed in runs of one letter regardless of case, so "MM" and "mM" both count as
// two m's, and the run length picks the width: a day of 5 gives "5" for "d" and "05" for "dd". The
// letter n stands for minutes.
QString FormataDataHora(const QString& formato, double valor) {
    QDate d;
    QTime t;
    ParaDataEHora(valor, d, t);
    const auto& f = FormatSettings();
    QString r;
    const int n = formato.size();
    for (int i = 0; i < n;) {
        const QChar c = formato[i];
        const QChar lc = c.toLower();
        int k = i;
        while (k < n && formato[k].toLower() == lc) ++k;
        int rep = k - i;
        // Quoted text is copied without its quotes up to the next quote of the same kind; an
        // unclosed quote copies the rest of the format.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            int fim = formato.indexOf(c, i + 1);
            if (fim < 0) fim = n;
            r += formato.mid(i + 1, fim - i - 1);
            i = fim + 1;
            continue;
        }
        if (lc == QLatin1Char('y')) {
            // Three or more y's give the four-digit year; one or two give its last two digits.
            r += rep >= 3 ? QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')) : doisDigitos(d.year() % 100);
        } else if (lc == QLatin1Char('m')) {
            r += rep >= 2 ? doisDigitos(d.month()) : QString::number(d.month());
        } else if (lc == QLatin1Char('d')) {
            r += rep >= 2 ? doisDigitos(d.day()) : QString::number(d.day());
        } else if (lc == QLatin1Char('h')) {
            r += rep >= 2 ? doisDigitos(t.hour()) : QString::number(t.hour());
        } else if (lc == QLatin1Char('n')) {
            r += rep >= 2 ? doisDigitos(t.minute()) : QString::number(t.minute());
        } else if (lc == QLatin1Char('s')) {
            r += rep >= 2 ? doisDigitos(t.second()) : QString::number(t.second());
        } else if (lc == QLatin1Char('z')) {
            // Three or more z's pad the milliseconds to three digits; a shorter run writes them
            // unpadded.
            r += rep >= 3 ? QStringLiteral("%1").arg(t.msec(), 3, 10, QLatin1Char('0')) : QString::number(t.msec());
        } else if (c == QLatin1Char('/')) {
            // A run of n slashes becomes n copies of the locale's date separator; any other
            // character run is copied as it stands.
            r += QString(rep, f.DateSeparator);
        } else if (c == QLatin1Char(':')) {
            r += QString(rep, f.TimeSeparator);
        } else {
            r += formato.mid(i, rep);
        }
        i = k;
    }
    return r;
}

QString DataHoraParaTexto(bool iso, double valor) {
    // 0 is the empty date and gives an empty string; any fractional part, however small, adds the
    // time.
    if (valor == 0.0) return QString();
    QString texto = iso ? FormataDataHora(QStringLiteral("yyyy'-'mm'-'dd"), valor)
                        : FormataDataHora(FormatSettings().ShortDateFormat, valor);
    if (valor - std::trunc(valor) != 0.0) texto += QLatin1Char(' ') + FormataDataHora(QStringLiteral("hh:nn:ss"), valor);
    return texto;
}

double TextoParaDataHora(const QString& texto) {
    // Layouts with a time come before their date-only forms. A date-only layout ignores what
    // follows the date, so if it were tried first it would accept a full date-time and drop the
    // time.
    static const Leiaute leiautes[] = {
        {1, 6, 9, 12, 15, 18},
        {1, 6, 9, 0, 0, 0},
        {7, 4, 1, 12, 15, 18},
        {7, 4, 1, 0, 0, 0},
    };
    for (const Leiaute& l : leiautes)
        if (auto v = aplica(texto, l)) return *v;
    return 0.0;
}

double DataHoraPeloTexto(const QVariant& valor, TTipoCampo tipoCampo) {
    // The text is "dd/mm/yyyy", with " hh:nn:ss" after it when there is a
    // time, or the time alone on day 0 (which reads as 0). Read back, that is
    // the date with the time in whole seconds, as long as the year has four
    // digits and the date separator cannot be taken for a digit.
    const int tipo = valor.typeId();
    const QChar separador = FormatSettings().DateSeparator;
    // With a digit as separator the text path is always taken, since the direct shortcut is only
    // claimed for separators that cannot be read as digits.
    const bool separadorDigito = separador.unicode() < 128 && separador.isDigit();
    if (!separadorDigito && (tipo == QMetaType::QDateTime || tipo == QMetaType::QDate)) {
        QDate data;
        QTime hora(0, 0);
        if (tipo == QMetaType::QDate) {
            data = valor.toDate();
        } else {
            // As ParaQDateTime(d) reads the number, without making a local
            // date-time (which asks the system for the time zone every time).
            const double d = ParaDataHoraNumero(valor.toDateTime());
            const double fracao = std::fabs(d - std::trunc(d));
            // Milliseconds of the fraction, rounded. A fraction that rounds up to a whole day
            // moves the date one day away from zero and clears the time.
            qint64 ms = std::llround(fracao * 86400000.0);
            data = ParaQDate(d);
            if (ms >= 86400000) {
                data = data.addDays(d >= 0 ? 1 : -1);
                ms = 0;
            }
            // A fractional value with a zero day is a time alone, which the text round trip reads
            // as 0; otherwise the time keeps whole seconds and drops the leftover milliseconds.
            if (d - std::trunc(d) != 0.0) {
                if (std::trunc(d) == 0.0) return 0.0;
                hora = QTime(0, 0).addSecs(static_cast<int>(ms / 1000));
            }
        }
        // Dates outside years 1 to 9999 do not fit the four-digit text, so they also go through
        // the text path.
        if (data.isValid() && data.year() >= 1 && data.year() <= 9999) return ParaDataHoraNumero(data, hora);
    }
    return TextoParaDataHora(TCampo::TextoDe(tipoCampo, valor));
}
