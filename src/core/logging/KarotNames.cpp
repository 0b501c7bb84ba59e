/*
 * Lists the range names of a ktd.dat file. It reads a little-endian record count, then fixed-size
 * records, and decodes each one. A record is kept only when the table's own percent and intensity
 * setters accept its stored values.
 */
#include "core/logging/KarotNames.h"

#include "core/logging/LoggingRange.h"
#include "core/text/LittleEndian.h"

#include <QFile>

QStringList KarotRangeNames(const QString& ktdPath, QString* error) {
    QFile file(ktdPath);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("%1: cannot be opened (%2)").arg(ktdPath, file.errorString());
        return {};
    }
    const QByteArray data = file.readAll();
    QStringList names;
    // Fewer than 4 bytes cannot hold the count, so the list is empty and no error is set.
    if (data.size() < 4)
        return names;
    const qint32 count = ReadLE<qint32>(data.constData());
    for (qint64 k = 0; k < count; ++k) {
        const qint64 offset = 4 + k * TKarrotData::kRecordSize;
        // A record cut short by the end of the file ends the list early.
        if (offset + TKarrotData::kRecordSize > data.size())
            break;
        const TKarrotData stored = TKarrotData::FromRecord(
            reinterpret_cast<const unsigned char*>(data.constData() + offset));
        // The table's own rules decide which records its loading would skip.
        TKarrotData check;
        if (!check.SetPercent(stored.Percent()) || !check.SetIntensity(stored.Intensity()))
            continue;
        names.append(stored.Name());
    }
    return names;
}
