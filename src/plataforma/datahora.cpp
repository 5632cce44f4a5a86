#include "plataforma/datahora.h"

#include <QtGlobal>
#include <ctime>

#include <cmath>

QDate DataBase() { return QDate(1899, 12, 30); }

double ParaDataHoraNumero(const QDate& d, const QTime& t) {
    if (!d.isValid()) return 0.0;
    const double dias = static_cast<double>(DataBase().daysTo(d));
    const double fracao = t.isValid() ? t.msecsSinceStartOfDay() / 86400000.0 : 0.0;
    // Days before the base keep their time as a positive fraction of the
    // negative day number (the platform's convention).
    return dias >= 0 ? dias + fracao : dias - fracao;
}

double ParaDataHoraNumero(const QDateTime& dt) {
    // The wall-clock fields as they stand, with no time-zone round trip: a
    // local time that the system's zone skips (a daylight-saving gap) makes
    // an invalid QDateTime that still holds its date and time, and that date
    // and time are what the value means.
    return ParaDataHoraNumero(dt.date(), dt.time());
}

QDate ParaQDate(double valor) {
    return DataBase().addDays(static_cast<qint64>(std::trunc(valor)));
}

QTime ParaQTime(double valor) {
    double fracao = std::fabs(valor - std::trunc(valor));
    qint64 ms = std::llround(fracao * 86400000.0);
    if (ms >= 86400000) ms = 86400000 - 1;
    return QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
}

void ParaDataEHora(double valor, QDate& data, QTime& hora) {
    double fracao = std::fabs(valor - std::trunc(valor));
    qint64 ms = std::llround(fracao * 86400000.0);
    data = ParaQDate(valor);
    if (ms >= 86400000) {  // rounding reached midnight of the next day
        data = data.addDays(valor >= 0 ? 1 : -1);
        ms = 0;
    }
    hora = QTime::fromMSecsSinceStartOfDay(static_cast<int>(ms));
}

QDateTime ParaQDateTime(double valor) {
    QDate d;
    QTime t;
    ParaDataEHora(valor, d, t);
    return QDateTime(d, t);
}

TDateTime Agora() { return TDateTime(ParaDataHoraNumero(QDateTime::currentDateTime())); }

void FixaFusoHorarioDoSistema() {
    if (!qEnvironmentVariableIsEmpty("TZ")) return;
    qputenv("TZ", ":/etc/localtime");
    ::tzset();
}
