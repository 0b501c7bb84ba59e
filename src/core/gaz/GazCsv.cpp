/*
 * Turns a .gaz file into CSV text: TGazCsv picks the named slots as columns and formats each
 * record's time and percentages into a fixed-size stack buffer, and ConvertGazToCsv reads the file
 * in chunks, appends their rows and writes each chunk to the output before reading the next. The
 * header goes out with the first chunk, and the reader's counts, notes and problems are copied
 * into the result at the end.
 */
#include "core/gaz/GazCsv.h"

#include <charconv>

namespace {

constexpr qint64 kChunkRecords = 8192;

QByteArray QuotedField(const QString& text) {
    QByteArray field = text.toUtf8();
    if (!field.contains(',') && !field.contains('"') && !field.contains('\n') &&
        !field.contains('\r'))
        return field;
    // Quotes are doubled inside the enclosing quotes: a"b,c becomes "a""b,c".
    field.replace("\"", "\"\"");
    return '"' + field + '"';
}

// Writes a value of 0 ... 99 as exactly two digits.
char* TwoDigits(char* at, int value) {
    at[0] = static_cast<char>('0' + value / 10);
    at[1] = static_cast<char>('0' + value % 10);
    return at + 2;
}

// YYYY-MM-DDTHH:MM:SS: 19 characters.
void WriteMoment(char* at, const QDate& date, const QTime& time) {
    const int year = date.year();
    // The year is written as two two-digit halves: 2009 gives 20 then 09.
    at = TwoDigits(at, year / 100);
    at = TwoDigits(at, year % 100);
    *at++ = '-';
    at = TwoDigits(at, date.month());
    *at++ = '-';
    at = TwoDigits(at, date.day());
    *at++ = 'T';
    at = TwoDigits(at, time.hour());
    *at++ = ':';
    at = TwoDigits(at, time.minute());
    *at++ = ':';
    TwoDigits(at, time.second());
}
constexpr int kMomentLength = 19;

// A percentage (0 ... 101, never negative) rounded to 5 decimals, trailing zeros dropped: the
// stored values are cut to 5 decimals, so this gives back the decimal value that was cut.
char* WritePercent(char* at, char* end, float value) {
    // Without this, -0 would come out as "-0" after the zeros are stripped.
    if (value == 0.0F) { // -0 as well
        *at++ = '0';
        return at;
    }
    // Fixed notation with 5 decimals always holds a point, so the stripping below stops at it at
    // the latest: 12.5 gives 12.50000, then 12.5; 100 gives 100.00000, then 100.
    at = std::to_chars(at, end, value, std::chars_format::fixed, 5).ptr;
    while (at[-1] == '0')
        --at;
    if (at[-1] == '.')
        --at;
    return at;
}

} // namespace

QStringList GazDefaultSlotNames() {
    QStringList names;
    for (int n = 1; n <= kGazPercentSlots; ++n)
        names.append(QStringLiteral("range%1").arg(n));
    return names;
}

// Slots past the end of rangeNames get an empty name, which leaves them out of the CSV.
QStringList GazSlotNames(const QStringList& rangeNames) {
    QStringList names;
    for (int n = 0; n < kGazPercentSlots; ++n) {
        if (n >= rangeNames.size())
            names.append(QString());
        else if (rangeNames[n].trimmed().isEmpty())
            names.append(QStringLiteral("range%1").arg(n + 1));
        else
            names.append(rangeNames[n]);
    }
    return names;
}

QString GazMomentText(const QDate& date, const QTime& time) {
    char text[kMomentLength];
    WriteMoment(text, date, time);
    return QString::fromLatin1(text, kMomentLength);
}

// Columns follow slot order; each kept name remembers its slot.
TGazCsv::TGazCsv(const QStringList& slotNames) {
    for (int n = 0; n < kGazPercentSlots && n < slotNames.size(); ++n) {
        if (!slotNames[n].isEmpty()) {
            names.append(slotNames[n]);
            columns.append(n);
        }
    }
}

QByteArray TGazCsv::Header() const {
    QByteArray out("time");
    for (const QString& name : names)
        out += ',' + QuotedField(name);
    out += "\r\n";
    return out;
}

void TGazCsv::AppendRow(QByteArray& out, const TGazSample& sample) const {
    // A percentage of 0 ... 101 takes at most 9 characters ("100.99999") and its comma.
    char line[kMomentLength + kGazPercentSlots * 16 + 2];
    char* const end = line + sizeof line;
    WriteMoment(line, sample.Date, sample.Time);
    char* at = line + kMomentLength;
    for (int slot : columns) {
        *at++ = ',';
        at = WritePercent(at, end, sample.Percent[slot]);
    }
    *at++ = '\r';
    *at++ = '\n';
    out.append(line, at - line);
}

TGazConversion ConvertGazToCsv(const QString& gazFileName, QIODevice& out,
                               const QStringList& slotNames,
                               const std::function<void(qint64, qint64)>& progress) {
    TGazConversion result;
    TGazReader reader(gazFileName);
    if (!reader.Open()) {
        result.Error = reader.ErrorText();
        return result;
    }
    const TGazCsv csv(slotNames);
    QByteArray text = csv.Header();
    QList<TGazSample> samples;
    // ReadChunk runs at least once, so even an empty file gets its header written.
    for (;;) {
        samples.clear();
        if (!reader.ReadChunk(kChunkRecords, samples)) {
            result.Error = reader.ErrorText();
            break;
        }
        for (const TGazSample& sample : samples)
            csv.AppendRow(text, sample);
        // The first write also carries the header; a failed write stops the conversion with the
        // rows of earlier chunks already out.
        if (out.write(text) != text.size()) {
            result.Error = QStringLiteral("the CSV cannot be written (%1)").arg(out.errorString());
            break;
        }
        result.Rows += samples.size();
        text.clear();
        if (progress)
            progress(reader.RecordsRead(), reader.RecordCount());
        // The end is checked only after the chunk was written, so the last chunk is never lost.
        if (reader.AtEnd())
            break;
    }
    result.BadRecords = reader.BadRecordCount();
    result.TrailingBytes = reader.TrailingBytes();
    result.Notes = reader.NoteTexts();
    result.Problems = reader.Problems();
    return result;
}
