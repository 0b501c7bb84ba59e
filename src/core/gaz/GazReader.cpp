/*
 * Turns the raw 80-byte records of a .gaz file into checked samples. Open measures the device and
 * sets the record count that ReadChunk stays within, so it must come first. ReadChunk reads whole
 * records chunk by chunk; DecodeGazRecord splits each record into its stored floats and
 * DecodeGazSample checks their sense. Good samples go to the caller, bad ones are counted, and the
 * first 100 are kept for NoteTexts to word in English. TGazLocalClock turns local dates and times
 * into epoch seconds and asks the time zone only when the hour changes.
 */
#include "core/gaz/GazReader.h"

#include "core/gaz/GazProblemText.h"

#include <cmath>

namespace {

// The writer keeps 2000 as the year origin; a field below 101 (1 January 2000) or above
// 991231 cannot come from it.
bool DecodeDate(float field, QDate& date) {
    if (!std::isfinite(field) || field < 101.0F || field > 991231.0F)
        return false;
    // A fractional value cannot be a packed date; without this, 60305.5 would be truncated to 5
    // March 2006.
    if (std::floor(field) != field)
        return false;
    const int value = static_cast<int>(field);
    // 60305 splits into year 2006, month 3, day 5; a month of 13 or a day of 32 passes here and is
    // caught by isValid below.
    date = QDate(2000 + value / 10000, value / 100 % 100, value % 100);
    return date.isValid();
}

// hh.mmss in a float: at most half a unit in the last place from the decimal value, far less
// than a hundredth of a second once scaled to whole seconds.
bool DecodeTime(float field, QTime& time) {
    if (!std::isfinite(field) || field < 0.0F || field >= 24.0F)
        return false;
    // Scaled in double: 9.0703 becomes about 90703, which rounds to 90703 and splits into hour 9,
    // minute 7, second 3; 9.7 gives minute 70 and is refused below.
    const double scaled = static_cast<double>(field) * 10000.0;
    const double whole = std::round(scaled);
    if (std::fabs(scaled - whole) > 0.05)
        return false;
    const int value = static_cast<int>(whole);
    const int hour = value / 10000;
    const int minute = value / 100 % 100;
    const int second = value % 100;
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    time = QTime(hour, minute, second);
    return true;
}

} // namespace

qint64 TGazLocalClock::SecondsSinceEpoch(const QDate& date, const QTime& time) {
    // One key per local hour, the Julian day times 24 plus the hour, so two moments share the
    // cached offset only within the same hour of the same day.
    const qint64 key = date.toJulianDay() * 24 + time.hour();
    if (key != hourKey) {
        hourKey = key;
        offsetSeconds = QDateTime(date, time).offsetFromUtc();
    }
    // The wall clock reading counted as if it were UTC, from the days since 1 January 1970 plus
    // the seconds of the day; taking the zone offset off gives the epoch seconds of that local
    // moment.
    const qint64 wallSeconds = (date.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * 86400 +
                               time.msecsSinceStartOfDay() / 1000;
    return wallSeconds - offsetSeconds;
}

bool DecodeGazSample(const TGazRecord& record, qint64 number, TGazSample& sample,
                     TGazProblem& problem) {
    problem = TGazProblem{};
    problem.Number = number;
    if (!DecodeDate(record.Date, sample.Date)) {
        problem.Kind = std::isfinite(record.Date) ? TGazProblem::NotADate : TGazProblem::NotANumber;
        problem.Value = record.Date;
        return false;
    }
    if (!DecodeTime(record.Time, sample.Time)) {
        problem.Kind = std::isfinite(record.Time) ? TGazProblem::NotATime : TGazProblem::NotANumber;
        problem.Value = record.Time;
        return false;
    }
    for (int n = 0; n < kGazPercentSlots; ++n) {
        const float percent = record.Percent[n];
        // Written as a negated range test so that NaN, which fails every comparison, is refused
        // too; the isfinite test then tells NaN or infinity from a finite value out of range.
        if (!(percent >= 0.0F && percent <= 101.0F)) {
            problem.Kind =
                std::isfinite(percent) ? TGazProblem::NotAPercentage : TGazProblem::NotANumber;
            problem.Slot = n;
            problem.Value = percent;
            return false;
        }
    }
    sample.Number = number;
    sample.Percent = record.Percent;
    return true;
}

TGazReader::TGazReader(const QString& fileName)
    : fileName(fileName), file(fileName), device(&file) {}

TGazReader::TGazReader(QIODevice& device, const QString& fileName)
    : fileName(fileName), device(&device) {}

bool TGazReader::Open() {
    if (device == &file && !file.open(QIODevice::ReadOnly)) {
        errorText = QStringLiteral("%1: cannot be opened (%2)").arg(fileName, file.errorString());
        return false;
    }
    if (!device->isReadable()) {
        errorText = QStringLiteral("%1: cannot be read").arg(fileName);
        return false;
    }
    // For example 8005 bytes give 100 records and 5 trailing bytes, which are never read.
    const qint64 size = device->size();
    recordCount = size / kGazRecordSize;
    trailingBytes = size % kGazRecordSize;
    return true;
}

bool TGazReader::ReadChunk(qint64 count, QList<TGazSample>& samples) {
    count = std::min(count, recordCount - recordsRead);
    if (count <= 0)
        return true;
    const qint64 bytes = count * kGazRecordSize;
    buffer.resize(bytes);
    // A short read leaves recordsRead unchanged, so the failed chunk counts as not read.
    if (device->read(buffer.data(), bytes) != bytes) {
        errorText = QStringLiteral("%1: read error after record %2 (%3)")
                        .arg(fileName)
                        .arg(recordsRead)
                        .arg(device->errorString());
        return false;
    }
    TGazSample sample;
    TGazProblem problem;
    for (qint64 k = 0; k < count; ++k) {
        // Numbers run 1-based over the whole file: with 1000 records read before, the first record
        // of this chunk is 1001.
        const qint64 number = recordsRead + k + 1;
        const TGazRecord record = DecodeGazRecord(buffer.constData() + k * kGazRecordSize);
        if (DecodeGazSample(record, number, sample, problem)) {
            samples.append(sample);
        } else {
            // Every bad record is counted, but only the first kKeptProblems are stored; NoteTexts
            // sums up the rest in one line.
            ++badRecordCount;
            if (problems.size() < kKeptProblems)
                problems.append(problem);
        }
    }
    recordsRead += count;
    return true;
}

QStringList TGazReader::NoteTexts() const {
    QStringList notes;
    for (const TGazProblem& problem : problems)
        notes.append(GazProblemText(fileName, problem));
    if (badRecordCount > problems.size())
        notes.append(
            fileName + QStringLiteral(": ") +
            GazMoreProblemsText(badRecordCount - problems.size(), TGazTextLanguage::English));
    if (trailingBytes > 0)
        notes.append(fileName + QStringLiteral(": ") +
                     GazTrailingBytesText(trailingBytes, TGazTextLanguage::English));
    return notes;
}
