/*
 * Turns a field's value into the text a person sees, in Brazilian Portuguese whatever the locale.
 * TextoExibicao returns stored text as it is and null as the empty text, applies a Boolean field's
 * display values or the money format, and hands every other case to TCampo::TextoDe. The number
 * writers share two helpers: partes, which writes the absolute value with Qt's '.' point, and
 * negativoAposArredondar, which decides the minus sign only after rounding.
 */
#include "plataforma/textoexibicao.h"

#include "plataforma/consultainterno.h"

#include <QStringList>
#include <cmath>

namespace {

// Digits of |valor| with `casas` decimals, split at the point.
void partes(double valor, int casas, QString& inteira, QString& decimais) {
    // The sign is kept out of the digits so each caller places "-" itself (before "R$ " for
    // money); with casas 0 there is no point, so decimais is empty.
    const QString t = QString::number(std::fabs(valor), 'f', casas);
    const qsizetype ponto = t.indexOf(QLatin1Char('.'));
    inteira = ponto < 0 ? t : t.left(ponto);
    decimais = ponto < 0 ? QString() : t.mid(ponto + 1);
}

bool negativoAposArredondar(double valor, int casas) {
    // Written as !(valor < 0), so zero, negative zero and NaN all get no sign.
    if (!(valor < 0)) return false;
    // -0,001 with 2 decimals is written "0,00", never "-0,00".
    const QString t = QString::number(-valor, 'f', casas);
    // The sign stays only if a non-zero digit survives rounding: -1,5 with 0 decimals writes "2"
    // and keeps "-", while -0,001 writes "0.00" and drops it.
    for (QChar c : t)
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9')) return true;
    return false;
}

}  // namespace

QString TextoExibicao(const TFormatoExibicao& formato, const QVariant& valor) {
    // Text is the common case: taken as it is.
    if (valor.typeId() == QMetaType::QString) return *static_cast<const QString*>(valor.constData());
    if (ConsultaInterno::ehNulo(valor)) return QString();
    switch (formato.tipo) {
        case TTipoCampo::ftBoolean:
            if (!formato.valoresExibicao.isEmpty()) {
                const QStringList partes = formato.valoresExibicao.split(QLatin1Char(';'));
                const bool b = TCampo::NormalizaTipo(formato.tipo, valor).toBool();
                // QStringList::value gives the empty text for a missing part: "Sim" alone shows
                // nothing for false.
                return b ? partes.value(0) : partes.value(1);
            }
            break;
        case TTipoCampo::ftCurrency:
            // Money in this generic path always shows 2 decimals.
            return TextoMoeda(TCampo::NormalizaTipo(formato.tipo, valor).toDouble(), 2);
        default:
            break;
    }
    return TCampo::TextoDe(formato.tipo, valor);
}

bool ValorSemCorte(TTipoCampo tipo) {
    switch (tipo) {
        case TTipoCampo::ftSmallint: case TTipoCampo::ftInteger: case TTipoCampo::ftLargeint:
        case TTipoCampo::ftFloat: case TTipoCampo::ftCurrency:
        case TTipoCampo::ftDate: case TTipoCampo::ftTime: case TTipoCampo::ftDateTime:
            return true;
        default:
            return false;
    }
}

bool ValorSemCorte(const QVariant& valor) {
    switch (valor.typeId()) {
        case QMetaType::Int: case QMetaType::UInt: case QMetaType::LongLong: case QMetaType::ULongLong:
        case QMetaType::Double: case QMetaType::Float: case QMetaType::Short: case QMetaType::UShort:
        case QMetaType::Long: case QMetaType::ULong:
        case QMetaType::QDate: case QMetaType::QTime: case QMetaType::QDateTime:
            return true;
        default:
            return false;
    }
}

QString TextoNumeroGeral(double valor) {
    if (!std::isfinite(valor)) return QString();
    // Also covers negative zero, which 'g' would write as "-0".
    if (valor == 0) return QStringLiteral("0");
    QString t = QString::number(valor, 'g', 15);
    const qsizetype e = t.indexOf(QLatin1Char('e'));
    // Qt writes 1e20 as "1e+20" and 1.5e-7 as "1.5e-07"; dropping the '+' and the leading zeros
    // gives "1E20" and, after the comma swap, "1,5E-7".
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
    // A '.' goes before each digit that has a multiple of 3 digits from it to the end: "1234567"
    // becomes "1.234.567", while "123" gets none.
    for (qsizetype i = 0; i < inteira.size(); ++i) {
        if (i > 0 && (inteira.size() - i) % 3 == 0) agrupada += QLatin1Char('.');
        agrupada += inteira[i];
    }
    QString r = negativoAposArredondar(valor, casas) ? QStringLiteral("-R$ ") : QStringLiteral("R$ ");
    r += agrupada;
    if (casas > 0) r += QLatin1Char(',') + decimais;
    return r;
}
