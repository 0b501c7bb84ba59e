/*
 * Implements THeightsSelection's time check and its description, and parses the --lines, --from
 * and --to texts into a selection. The parsers fill the selection from command-line text;
 * TakesTime is used while reading a heights file, and Text describes the selection in messages.
 */
#include "HeightsSelection.h"

#include "core/text/PlainNumbers.h"

bool THeightsSelection::TakesTime(QByteArrayView time) const {
    if (!ByTime())
        return true;
    // The time cell is read as Latin-1 ISO 8601 text; when a time range is set, a cell that does
    // not parse is not taken.
    const QDateTime at = QDateTime::fromString(QString::fromLatin1(time), Qt::ISODate);
    if (!at.isValid())
        return false;
    // Both bounds are included, and an invalid bound leaves that side open.
    return (!From.isValid() || at >= From) && (!To.isValid() || at <= To);
}

QString THeightsSelection::Text() const {
    QStringList parts;
    // An open end prints empty: FirstLine 12 with LastLine 0 gives "строки 12-".
    if (FirstLine > 0 || LastLine > 0)
        parts << QStringLiteral("строки %1-%2")
                     .arg(FirstLine > 0 ? QString::number(FirstLine) : QString(),
                          LastLine > 0 ? QString::number(LastLine) : QString());
    if (ByTime())
        parts << QStringLiteral("время %1 ... %2")
                     .arg(From.isValid() ? From.toString(Qt::ISODate) : QString(),
                          To.isValid() ? To.toString(Qt::ISODate) : QString());
    return parts.isEmpty() ? QStringLiteral("весь файл") : parts.join(QStringLiteral(", "));
}

// "12-31" gives 12 and 31, "12-" gives 12 and 0, "-40" gives 0 and 40, and "7" gives 7 and 7. The
// texts "-", "31-12" and "0" are rejected.
bool ParseLineRange(const QString& text, THeightsSelection* selection, QString* error) {
    const qsizetype dash = text.indexOf(QLatin1Char('-'));
    const QString first = dash < 0 ? text : text.left(dash);
    const QString last = dash < 0 ? text : text.mid(dash + 1);
    int from = 0, to = 0;
    const bool ok = (first.trimmed().isEmpty() || ParsePlainInt(first, &from)) &&
                    (last.trimmed().isEmpty() || ParsePlainInt(last, &to)) &&
                    !(first.trimmed().isEmpty() && last.trimmed().isEmpty()) && from >= 0 &&
                    to >= 0 && (from == 0 || to == 0 || from <= to) && (dash >= 0 || from > 0);
    if (!ok) {
        *error = QStringLiteral("неверный диапазон строк %1 (нужно ОТ-ДО, например 12-31)")
                     .arg(Quoted(text));
        return false;
    }
    selection->FirstLine = from;
    selection->LastLine = to;
    return true;
}

bool ParseSelectionTime(const QString& text, QDateTime* time, QString* error) {
    *time = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    if (!time->isValid()) {
        *error = QStringLiteral("неверное время %1 (нужно ГГГГ-ММ-ДДTЧЧ:ММ:СС)").arg(Quoted(text));
        return false;
    }
    return true;
}
