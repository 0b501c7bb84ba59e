#pragma once

#include <QDateTime>
#include <QString>

// A local date and time as the operator's system writes it: its short date format, a blank and
// its long time format (hours, minutes and seconds, without a time zone).
QString ShortDateLongTimeText(const QDateTime& when);
