/*
 * Builds and parses the 80-byte .gaz record: date and time packed as decimal numbers, percentages
 * cut to five decimals, and the fields written and read as little-endian floats in the order date,
 * time, percentages 0 to 17.
 */
#include "core/gaz/GazRecord.h"

#include "core/text/LittleEndian.h"

#include <cmath>

float GazDateField(const QDate& date) {
    // Every packed date is an integer below 16777216, so the float holds it exactly.
    return static_cast<float>((date.year() - 2000) * 10000 + date.month() * 100 + date.day());
}

float GazTimeField(const QTime& time) {
    return static_cast<float>(time.hour() + time.minute() / 100.0 + time.second() / 10000.0);
}

TGazRecord MakeGazRecord(const QDateTime& at, const float* percents, int count) {
    TGazRecord record;
    record.Date = GazDateField(at.date());
    record.Time = GazTimeField(at.time());
    for (int n = 0; n < kGazPercentSlots && n < count; ++n)
        record.Percent[n] = static_cast<float>(std::floor(percents[n] * 100000.0) * 0.00001);
    return record;
}

QByteArray EncodeGazRecord(const TGazRecord& record) {
    QByteArray out;
    out.reserve(kGazRecordSize);
    AppendLE(out, record.Date);
    AppendLE(out, record.Time);
    for (float percent : record.Percent)
        AppendLE(out, percent);
    return out;
}

TGazRecord DecodeGazRecord(const char* bytes) {
    TGazRecord record;
    record.Date = ReadLE<float>(bytes);
    record.Time = ReadLE<float>(bytes + 4);
    for (int n = 0; n < kGazPercentSlots; ++n)
        record.Percent[n] = ReadLE<float>(bytes + 8 + 4 * n);
    return record;
}

QString GazFileName(const QDateTime& at) {
    const QDate d = at.date();
    const QTime t = at.time();
    return QStringLiteral("%1-%2-%3_%4_%5_%6.gaz")
        .arg(d.day())
        .arg(d.month())
        .arg(d.year() - 2000)
        .arg(t.hour())
        .arg(t.minute())
        .arg(t.second());
}
