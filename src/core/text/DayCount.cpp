#include "core/text/DayCount.h"

#include <cmath>

namespace {

const QDate kDayZero(1899, 12, 30);

} // namespace

double DayCountFromDateTime(const QDateTime& when) {
    const double day = double(kDayZero.daysTo(when.date()));
    return day + when.time().msecsSinceStartOfDay() / (kSecondsPerDay * 1000.0);
}

QDateTime DateTimeFromDayCount(double days) {
    const double whole = std::floor(days);
    qint64 msecs = std::llround((days - whole) * kSecondsPerDay * 1000.0);
    qint64 day = qint64(whole);
    if (msecs >= qint64(kSecondsPerDay) * 1000) {
        msecs -= qint64(kSecondsPerDay) * 1000;
        ++day;
    }
    return QDateTime(kDayZero.addDays(day), QTime::fromMSecsSinceStartOfDay(int(msecs)));
}
