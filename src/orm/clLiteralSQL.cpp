/*
 * Writes the text, date and number pieces of SQL literals. Text is stripped of NULs and cut to its
 * maximum size. It is then blanked or quoted for the mapper or the descriptors, on the dialect's
 * rules. Dates are built field by field from the system's separators. Numbers come in a general
 * form, with no trailing zeros and at most 16 significant digits, or in a fixed form, each with
 * the caller's decimal separator.
 */
#include "orm/clLiteralSQL.h"

#include "plataforma/datahora.h"
#include "plataforma/formatos.h"
#include "utilitarios/textos.h"

#include <cmath>

namespace literal_sql {

QString SemNul(const QString& texto) {
    // Text with no NUL is returned as it came, so nothing is copied.
    if (!texto.contains(QChar(0))) return texto;
    QString r = texto;
    r.remove(QChar(0));
    return r;
}

QString Corta(const QString& texto, int n) {
    if (n <= 0 || texto.size() <= n) return texto;
    QString r = CortaTexto(texto, n);
    // A cut between the two halves of a surrogate pair would leave a lone high surrogate at the
    // end. That surrogate is dropped, so the result can be n - 1 characters long.
    if (!r.isEmpty() && r.back().isHighSurrogate()) r.chop(1);
    return r;
}

QString TextoMapeador(const QString& texto, int tamanhoMaximo, bool pg) {
    const QString cortado = Corta(SemNul(texto), tamanhoMaximo);
    // On MySQL, EscapaTextoSQL does the escaping. On PostgreSQL only the single quote is changed,
    // to a blank.
    if (!pg) return EscapaTextoSQL(cortado);
    QString r = cortado;
    r.replace(QLatin1Char('\''), QLatin1Char(' '));
    return r;
}

QString Aspas(const QString& texto, bool pg) {
    QString r = SemNul(texto);
    r.replace(QLatin1String("'"), QLatin1String("''"));
    if (!pg) r.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    return QLatin1Char('\'') + r + QLatin1Char('\'');
}

namespace {
// Two digits with a leading zero, e.g. 7 gives "07".
QString Dois(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }
}  // namespace

QString FormataData(double valor, TPadraoData padrao) {
    const QDateTime dt = ParaQDateTime(valor);
    const QDate d = dt.date();
    const QTime t = dt.time();
    const QChar sh = FormatSettings().TimeSeparator;
    const QChar sd = FormatSettings().DateSeparator;
    const QString hora = Dois(t.hour()) + sh + Dois(t.minute()) + sh + Dois(t.second());
    const QString ano = QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
    // The Br patterns are dd/mm/yyyy with the locale's date separator. The Iso patterns always use
    // "-" in the date, but the time part still uses the locale's time separator.
    switch (padrao) {
        case TPadraoData::DataHoraIso:
            return ano + QLatin1Char('-') + Dois(d.month()) + QLatin1Char('-') + Dois(d.day()) + QLatin1Char(' ') + hora;
        case TPadraoData::DataIso:
            return ano + QLatin1Char('-') + Dois(d.month()) + QLatin1Char('-') + Dois(d.day());
        case TPadraoData::Hora:
            return hora;
        case TPadraoData::DataHoraBr:
            return Dois(d.day()) + sd + Dois(d.month()) + sd + ano + QLatin1Char(' ') + hora;
        case TPadraoData::DataBr:
            return Dois(d.day()) + sd + Dois(d.month()) + sd + ano;
    }
    // Reached only for a value outside the enumeration.
    return QString();
}

QString FormataGeral(double valor, QChar separador) {
    QString r;
    if (valor == 0.0 || !std::isfinite(valor)) {
        r = valor == 0.0 ? QStringLiteral("0") : QString::number(valor);
    } else {
        // e is the decimal exponent: 1234.5 gives 3, and 0.00012 gives -4.
        const int e = static_cast<int>(std::floor(std::log10(std::fabs(valor))));
        // Outside exponents -5 to 15 the number is written in scientific notation. For example,
        // 1.5e20 is printed as "1.500000000000000E+20", and the trimming below makes it "1.5E+20".
        if (e < -5 || e >= 16) {
            r = QString::number(valor, 'E', 15);
            // mantissa without trailing zeros
            const int pe = r.indexOf(QLatin1Char('E'));
            QString m = r.left(pe), x = r.mid(pe);
            if (m.contains(QLatin1Char('.'))) {
                while (m.endsWith(QLatin1Char('0'))) m.chop(1);
                if (m.endsWith(QLatin1Char('.'))) m.chop(1);
            }
            r = m + x;
        } else {
            // 16 significant digits at most: round through 'g' precision first
            const double arred = QString::number(valor, 'g', 16).toDouble();
            r = QString::number(arred, 'f', qMax(0, 15 - e));
            if (r.contains(QLatin1Char('.'))) {
                while (r.endsWith(QLatin1Char('0'))) r.chop(1);
                if (r.endsWith(QLatin1Char('.'))) r.chop(1);
            }
            // A tiny negative value that rounds to zero would print as "-0", so it is written as
            // "0".
            if (r == QLatin1String("-0")) r = QStringLiteral("0");
        }
    }
    // The separator replaces the point in both notations, e.g. ',' gives "1,5E+20".
    if (separador != QLatin1Char('.')) r.replace(QLatin1Char('.'), separador);
    return r;
}

QString FormataFixo(double valor, int decimais, QChar separador) {
    // A negative number of decimals is taken as zero.
    QString r = QString::number(valor, 'f', qMax(0, decimais));
    if (separador != QLatin1Char('.')) r.replace(QLatin1Char('.'), separador);
    return r;
}

}  // namespace literal_sql
