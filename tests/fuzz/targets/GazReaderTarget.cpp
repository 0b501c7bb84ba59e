// A .gaz file with any content, read from memory in chunks of changing sizes: only whole records
// are read, every record is either a sample or a problem (never both, never lost), the counts
// agree, every sample is a real moment with percentages of 0 ... 101 taken from its record
// unchanged, and the sample written again as a record reads back as the same moment.

#include "FuzzTarget.h"

#include "core/gaz/GazReader.h"

#include <QBuffer>

#include <vector>

namespace {

const QString kFileName = QStringLiteral("RUN.gaz");

void CheckSample(const TGazSample& s, const TGazRecord& record) {
    FuzzCheck(s.Date.isValid() && s.Date.year() >= 2000 && s.Date.year() <= 2099,
              "a sample's date is not a date of 2000 ... 2099");
    FuzzCheck(s.Time.isValid() && s.Time.msec() == 0, "a sample's time is not a whole second");
    for (int n = 0; n < kGazPercentSlots; ++n) {
        FuzzCheck(s.Percent[size_t(n)] >= 0.0f && s.Percent[size_t(n)] <= 101.0f,
                  "a sample's percentage is outside 0 ... 101");
        FuzzCheck(SameBits(s.Percent[size_t(n)], record.Percent[size_t(n)]),
                  "a sample's percentage differs from its record");
    }
    FuzzCheck(SameBits(GazDateField(s.Date), record.Date), "the date field does not read back");
    TGazRecord again = record;
    again.Time = GazTimeField(s.Time);
    TGazSample back;
    TGazProblem problem;
    FuzzCheck(DecodeGazSample(again, s.Number, back, problem) && back.Date == s.Date &&
                  back.Time == s.Time,
              "the sample written again reads back as another moment");
}

} // namespace

DIRON_FUZZ_TARGET(gaz_reader) {
    const QByteArray file(reinterpret_cast<const char*>(data), qsizetype(size));
    QByteArray bytes = file;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);

    TGazReader reader(buffer, kFileName);
    FuzzCheck(reader.Open(), "bytes in memory could not be opened");
    const qint64 records = file.size() / kGazRecordSize;
    FuzzCheck(reader.RecordCount() == records && reader.TrailingBytes() == file.size() % 80,
              "the record count or the trailing bytes are wrong");

    QList<TGazSample> samples;
    // Chunks of 1, 2, 3, ... records; a request past the end reads what is left.
    for (qint64 chunk = 1; !reader.AtEnd(); ++chunk) {
        const qint64 before = reader.RecordsRead();
        FuzzCheck(reader.ReadChunk(chunk, samples), "reading a chunk failed");
        FuzzCheck(reader.RecordsRead() == std::min(before + chunk, records),
                  "a chunk read the wrong number of records");
    }
    FuzzCheck(reader.ReadChunk(5, samples) && reader.RecordsRead() == records,
              "reading past the end changed something");
    FuzzCheck(samples.size() + reader.BadRecordCount() == records,
              "samples and left-out records do not add up to the records");
    FuzzCheck(reader.Problems().size() ==
                  std::min<qint64>(reader.BadRecordCount(), TGazReader::kKeptProblems),
              "the kept problems are not the first of the left-out records");

    // Samples and problems in file order, each record once.
    std::vector<char> seen(size_t(records) + 1, 0);
    for (const TGazSample& s : samples) {
        FuzzCheck(s.Number >= 1 && s.Number <= records && !seen[size_t(s.Number)],
                  "a sample's number names no record or a record twice");
        seen[size_t(s.Number)] = 1;
        CheckSample(s, DecodeGazRecord(file.constData() + (s.Number - 1) * kGazRecordSize));
    }
    qint64 lastNumber = 0;
    for (const TGazProblem& p : reader.Problems()) {
        FuzzCheck(p.Number > lastNumber && p.Number <= records && !seen[size_t(p.Number)],
                  "a problem names no record, a sample's record or comes out of order");
        lastNumber = p.Number;
        const bool slotted = p.Kind == TGazProblem::NotAPercentage ||
                             (p.Kind == TGazProblem::NotANumber && p.Slot >= 0);
        FuzzCheck(slotted ? p.Slot >= 0 && p.Slot < kGazPercentSlots : p.Slot == -1,
                  "a problem names a wrong slot");
        TGazSample s;
        TGazProblem again;
        FuzzCheck(
            !DecodeGazSample(DecodeGazRecord(file.constData() + (p.Number - 1) * kGazRecordSize),
                             p.Number, s, again),
            "a sensible record was left out");
    }
    const int notes = int(reader.Problems().size()) +
                      (reader.BadRecordCount() > reader.Problems().size() ? 1 : 0) +
                      (reader.TrailingBytes() > 0 ? 1 : 0);
    FuzzCheck(reader.NoteTexts().size() == notes, "the notes do not match the problems");
}
