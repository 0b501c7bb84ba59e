/*
 * Converts dates and times to and from a fractional day count from kDayZero, with milliseconds as
 * the day's fraction.
 */
#include "core/text/DayCount.h"

#include <cmath>

namespace {

const QDate kDayZero(1899, 12, 30);

} // namespace

double DayCountFromDateTime(const QDateTime& when) {
    return DayCountFromDateTime(when.date(), when.time());
}

double DayCountFromDateTime(const QDate& date, const QTime& time) {
    const double day = double(kDayZero.daysTo(date));
    return day + time.msecsSinceStartOfDay() / (kSecondsPerDay * 1000.0);
}

QDateTime DateTimeFromDayCount(double days) {
    // Floor keeps the fraction non-negative: -0.25 gives day -1 and fraction 0.75, that is 18:00
    // on 29 December 1899.
    const double whole = std::floor(days);
    qint64 msecs = std::llround((days - whole) * kSecondsPerDay * 1000.0);
    qint64 day = qint64(whole);
    // Rounding can reach a full day, and that becomes 00:00 of the next day.
    if (msecs >= qint64(kSecondsPerDay) * 1000) {
        msecs -= qint64(kSecondsPerDay) * 1000;
        ++day;
    }
    return QDateTime(kDayZero.addDays(day), QTime::fromMSecsSinceStartOfDay(int(msecs)));
}
