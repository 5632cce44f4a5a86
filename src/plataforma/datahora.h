#pragma once
// Date, time and date-time: one double counting days since 1899-12-30, the
// fraction being the time of day. Three distinct types so that code can tell
// them apart; all convert to and from double.
#include <QDate>
#include <QDateTime>
#include <QTime>

struct TDateTime {
    double valor = 0.0;
    constexpr TDateTime() = default;
    constexpr explicit TDateTime(double v) : valor(v) {}
    constexpr operator double() const { return valor; }
};
struct TDate {
    double valor = 0.0;
    constexpr TDate() = default;
    constexpr explicit TDate(double v) : valor(v) {}
    constexpr operator double() const { return valor; }
};
struct TTime {
    double valor = 0.0;
    constexpr TTime() = default;
    constexpr explicit TTime(double v) : valor(v) {}
    constexpr operator double() const { return valor; }
};

// 1899-12-30 as the zero day.
QDate DataBase();
// Date-time number of a date and time (ms precision); an invalid date gives 0.
// A QDateTime gives its own date and time fields, also when it is invalid
// only because its local time falls in a daylight-saving gap.
double ParaDataHoraNumero(const QDateTime& dt);
double ParaDataHoraNumero(const QDate& d, const QTime& t = QTime(0, 0));
// Date-time of a number: the date part counts days from 1899-12-30, the
// fraction the time of day (rounded to the millisecond). Negative numbers
// follow the platform rule: the integer part is the day, the absolute value of
// the fraction the time.
QDateTime ParaQDateTime(double valor);
// The same date and time of day, as plain values: no local date-time is made,
// so a time that the system's time zone skips (a daylight-saving gap) stays
// as it is.
void ParaDataEHora(double valor, QDate& data, QTime& hora);
QDate ParaQDate(double valor);
QTime ParaQTime(double valor);
// The current local date and time.
TDateTime Agora();

// Local time conversions read the system's zone file again for every value
// while the TZ variable is unset; this names that same file once (when TZ is
// unset), so the zone stays the system's and the reading happens once.
void FixaFusoHorarioDoSistema();
