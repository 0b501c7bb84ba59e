/*
 * Builds the logging chart's axis labels and mouse readouts from day counts and percentage values.
 */
#include "core/logging/KarotChartText.h"

#include "core/text/DayCount.h"

#include <cmath>

QString KarotTimeLabel(double days, bool twoLines) {
    const QTime time = DateTimeFromDayCount(days).time();
    return QStringLiteral("%1:%2%3%4")
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(twoLines ? QStringLiteral("\n") : QStringLiteral(":"))
        .arg(time.second(), 2, 10, QLatin1Char('0'));
}

QString KarotPercentLabel(double value, const QLocale& locale) {
    if (!std::isfinite(value))
        return QString();
    // Six fixed decimals, then trailing zeros and a bare point are trimmed: 12.500000 becomes
    // 12.5, 3.000000 becomes 3.
    QString text = QString::number(value, 'f', 6);
    if (text.contains(u'.')) {
        while (text.endsWith(u'0'))
            text.chop(1);
        if (text.endsWith(u'.'))
            text.chop(1);
    }
    // A value that rounds to zero shows without its sign.
    if (text == QStringLiteral("-0"))
        text = QStringLiteral("0");
    // The separator is swapped only after trimming, as the trimming looks for '.'.
    text.replace(u'.', locale.decimalPoint());
    return text;
}

QString KarotTimeReadoutText(double days) {
    return QStringLiteral("Время: ") + KarotTimeLabel(days);
}

QString KarotPercentReadoutText(double value, const QLocale& locale) {
    return QStringLiteral("Процент : ") + KarotPercentLabel(value, locale);
}
