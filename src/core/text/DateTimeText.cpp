#include "core/text/DateTimeText.h"

#include <QLocale>

namespace {

// Qt's long time formats carry the time zone ("t"); the operator's long time is the clock time
// alone. Drops the zone letters outside quoted text and the blanks around them.
QString WithoutTimeZone(const QString& format) {
    QString out;
    bool quoted = false;
    for (QChar c : format) {
        if (c == u'\'')
            quoted = !quoted;
        if (!quoted && c == u't')
            continue;
        out.append(c);
    }
    return out.simplified();
}

} // namespace

QString ShortDateLongTimeText(const QDateTime& when) {
    const QLocale locale = QLocale::system();
    const QString date = locale.toString(when.date(), locale.dateFormat(QLocale::ShortFormat));
    const QString time =
        locale.toString(when.time(), WithoutTimeZone(locale.timeFormat(QLocale::LongFormat)));
    return date + u' ' + time;
}
