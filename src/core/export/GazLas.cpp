/*
 * Turns a .gaz file into LAS in two passes over it. ScanGaz reads every record once to check it
 * (bad records, times going back) and keeps the first moment and the index span, reporting the
 * first half of the progress. ExportGazToLas then builds the LAS header from that scan, reopens
 * the file and writes the rows chunk by chunk up to the scanned count, so no byte goes out unless
 * the whole scan passed. The progress total is twice the record count; the second pass reports
 * from its half onward.
 */
#include "core/export/GazLas.h"

#include "core/gaz/GazProblemText.h"
#include "core/gaz/GazReader.h"

#include <QFileInfo>

namespace {

// Records read per step of each pass; the second pass writes one chunk's text at a time.
constexpr qint64 kChunkRecords = 8192;
constexpr int kPercentDecimals = 5; // the .gaz keeps percentages cut to 5 decimals

QString CurveMnemonic(int slot) {
    // Slot 0 gives "R01" and slot 17 "R18": two digits, zero-padded.
    return QStringLiteral("R%1").arg(slot + 1, 2, 10, QLatin1Char('0'));
}

QList<int> WrittenSlots(const TGazLasOptions& options) {
    QList<int> written;
    // From a table only its first positions are written, e.g. five names give slots 0 to 4; an
    // empty table gives TIME alone.
    const int count = options.FromTable
                          ? std::min<int>(int(options.RangeNames.size()), kGazPercentSlots)
                          : kGazPercentSlots;
    for (int n = 0; n < count; ++n)
        written.append(n);
    return written;
}

QString SlotDescription(const TGazLasOptions& options, int slot) {
    // value() is empty for a slot past the list, so such a slot gets the numbered description.
    const QString name = options.RangeNames.value(slot).trimmed();
    return name.isEmpty() ? QStringLiteral("Диапазон каротажа %1").arg(slot + 1) : name;
}

// The first pass: every record makes sense, the times never go back; the first moment and the
// span of the index.
struct TGazScan {
    QDateTime Start;
    TLasIndexSpan Span;
};

bool ScanGaz(const QString& fileName, const TGazLasOptions& options, TGazScan& scan,
             TLasExport& result, const TLasProgress& progress, qint64& total) {
    TGazReader reader(fileName);
    if (!reader.Open()) {
        result.Error = reader.ErrorText();
        return false;
    }
    // The torn tail is numbered one past the whole records; with AcceptCutEnd it is left out
    // without a note.
    if (reader.TrailingBytes() > 0 && !options.AcceptCutEnd) {
        result.TornRecord = reader.RecordCount() + 1;
        result.Notes.append(QStringLiteral("%1, record %2: cut short (%3 of %4 bytes); left out")
                                .arg(fileName)
                                .arg(reader.RecordCount() + 1)
                                .arg(reader.TrailingBytes())
                                .arg(kGazRecordSize));
    }
    if (reader.RecordCount() == 0) {
        result.Error = QStringLiteral("%1: no records").arg(fileName);
        return false;
    }
    // Each pass counts as one half of the work.
    total = 2 * reader.RecordCount();
    TGazLocalClock clock;
    qint64 startSeconds = 0;
    qint64 lastNumber = 0;
    QList<TGazSample> samples;
    while (!reader.AtEnd()) {
        samples.clear();
        if (!reader.ReadChunk(kChunkRecords, samples)) {
            result.Error = reader.ErrorText();
            return false;
        }
        // Checked after each chunk: the first problem's record is reported and the export ends
        // before any output.
        if (reader.BadRecordCount() > 0) {
            const TGazProblem& problem = reader.Problems().first();
            result.BadRecord = problem.Number;
            result.Error = GazProblemText(fileName, problem);
            return false;
        }
        for (const TGazSample& sample : samples) {
            const qint64 seconds = clock.SecondsSinceEpoch(sample.Date, sample.Time);
            // The first record sets both the start and the base seconds, so the index begins at 0.
            if (scan.Span.Count() == 0) {
                scan.Start = sample.At();
                startSeconds = seconds;
            }
            // An offset the span refuses is reported as a time going back, naming the record
            // before it (lastNumber).
            if (!scan.Span.Add(double(seconds - startSeconds))) {
                result.BadRecord = sample.Number;
                result.Error =
                    QStringLiteral("%1, record %2: its time %3 is before that of record %4")
                        .arg(fileName)
                        .arg(sample.Number)
                        .arg(sample.At().toString(Qt::ISODate))
                        .arg(lastNumber);
                return false;
            }
            lastNumber = sample.Number;
        }
        if (progress)
            progress(reader.RecordsRead(), total);
    }
    return true;
}

} // namespace

TLasExport ExportGazToLas(const QString& gazFileName, QIODevice& out, const TGazLasOptions& options,
                          const TLasProgress& progress) {
    TLasExport result;
    TGazScan scan;
    qint64 total = 0;
    if (!ScanGaz(gazFileName, options, scan, result, progress, total))
        return result;

    const QList<int> written = WrittenSlots(options);
    TLasHeader header;
    header.Well = options.Well;
    header.Date = scan.Start.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    header.Span = scan.Span;
    header.Curves.append(
        {QStringLiteral("TIME"), QStringLiteral("S"), QStringLiteral("Время от первой записи"), 0});
    for (int slot : written)
        header.Curves.append({CurveMnemonic(slot), QStringLiteral("%"),
                              SlotDescription(options, slot), kPercentDecimals});
    // The start is given its own offset from UTC explicitly, so STIM is written as a time with a
    // fixed offset.
    const QDateTime startWithOffset = scan.Start.toOffsetFromUtc(scan.Start.offsetFromUtc());
    header.Parameters.append({QStringLiteral("STIM"),
                              {},
                              startWithOffset.toString(Qt::ISODate),
                              QStringLiteral("Местное время первой записи (TIME = 0)")});
    header.Parameters.append({QStringLiteral("SRC"),
                              {},
                              QFileInfo(gazFileName).fileName(),
                              QStringLiteral("Файл данных каротажа")});
    const TLasWriter writer(header);

    TGazReader reader(gazFileName);
    if (!reader.Open()) {
        result.Error = reader.ErrorText();
        return result;
    }
    TGazLocalClock clock;
    // The same clock as the scan, so the first row's TIME is 0 and later rows get the offsets the
    // scan checked.
    const qint64 startSeconds = clock.SecondsSinceEpoch(scan.Start.date(), scan.Start.time());
    QByteArray text = writer.Header();
    // About 16 bytes for each value of a chunk's rows, TIME included.
    text.reserve(kChunkRecords * 16 * (written.size() + 1));
    QList<TGazSample> samples;
    // TIME first, then at most kGazPercentSlots percentages, the most WrittenSlots gives.
    double row[kGazPercentSlots + 1];
    // Stops at the scanned count, so records that came after the scan, or a torn tail, are not
    // written.
    while (!reader.AtEnd() && reader.RecordsRead() < scan.Span.Count()) {
        samples.clear();
        if (!reader.ReadChunk(std::min(kChunkRecords, scan.Span.Count() - reader.RecordsRead()),
                              samples)) {
            result.Error = reader.ErrorText();
            return result;
        }
        for (const TGazSample& sample : samples) {
            row[0] = double(clock.SecondsSinceEpoch(sample.Date, sample.Time) - startSeconds);
            for (qsizetype k = 0; k < written.size(); ++k)
                row[k + 1] = double(sample.Percent[written[k]]);
            writer.AppendRow(text, row);
        }
        // Each chunk goes out as soon as it is made; on a short write the rows of earlier chunks
        // are already out and counted.
        if (out.write(text) != text.size()) {
            result.Error = QStringLiteral("the LAS cannot be written (%1)").arg(out.errorString());
            return result;
        }
        text.clear();
        result.Rows += samples.size();
        if (progress)
            progress(total / 2 + reader.RecordsRead(), total);
    }
    return result;
}
