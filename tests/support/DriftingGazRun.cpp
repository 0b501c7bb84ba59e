/*
 * Fills a .gaz file with records whose five percentages drift on a sawtooth, encoding each record
 * into a buffer and writing the buffer out at each megabyte.
 */
#include "DriftingGazRun.h"

#include "core/gaz/GazRecord.h"

#include <QByteArray>
#include <QFile>

bool WriteDriftingGazRun(const QString& path, qint64 records, const QDateTime& start,
                         qint64 stepMs) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk;
    float percents[kGazPercentSlots] = {};
    for (qint64 k = 0; k < records; ++k) {
        // wave climbs from 0 to 0.999 and restarts every 1000 records; at k = 500, slot 0 is 75
        // and slot 1 is 12.5.
        const float wave = static_cast<float>(k % 1000) / 1000.0F;
        percents[0] = 80.0F - 10.0F * wave;
        percents[1] = 10.0F + 5.0F * wave;
        percents[2] = 6.0F + 3.0F * wave;
        percents[3] = 2.5F + wave;
        percents[4] = 1.5F + wave;
        chunk += EncodeGazRecord(MakeGazRecord(start.addMSecs(k * stepMs), percents, 5));
        // The last record also writes out what is left.
        if (chunk.size() >= (1 << 20) || k + 1 == records) {
            if (file.write(chunk) != chunk.size())
                return false;
            chunk.clear();
        }
    }
    return file.flush();
}
