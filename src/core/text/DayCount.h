#pragma once

#include <QDateTime>

// Charts keep times as a day count with fraction: days since 30 December 1899 00:00, local
// clock time (12:00 on 31 December 1899 is 1.5). One second is 1 / 86400.
inline constexpr double kSecondsPerDay = 86400.0;

double DayCountFromDateTime(const QDateTime& when);
// The same of a local date and time apart, without building a QDateTime (which asks the time
// zone): for the records of a long run.
double DayCountFromDateTime(const QDate& date, const QTime& time);
// The local date and time of a day count, to the millisecond.
QDateTime DateTimeFromDayCount(double days);
