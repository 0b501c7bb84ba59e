// NullLineData.dat with any content, parsed from bytes in memory with a real calibration: the table
// never exceeds 60 ranges and keeps the file's whole records in order, every range obeys the
// record's setter with codes made of the masses as given (an uncalibrated mass gives code 0, which
// the setter corrects), the saved table is the count and the records, and from the first save on,
// saving and loading change nothing.

#include "FuzzCalibration.h"
#include "FuzzTableRoundTrip.h"
#include "FuzzTarget.h"

#include "core/link/MassCodes.h"
#include "core/message/MessageService.h"
#include "core/nullline/NullLineTable.h"
#include "core/text/LittleEndian.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Loads a calibration, feeds arbitrary bytes to the null-line loader as a file, and predicts from
// those bytes how many ranges it keeps, which message boxes it shows and how the record setter
// corrects each range. The loaded table is then saved and reloaded, and each range must keep its
// masses and pass the same rules against its first-load form. The kNullLineTable bundle gives the
// shared round-trip helpers the count, per-index record, save, clear and parse functions.
const FuzzRecordTable<TNullLine::Record> kNullLineTable{
    [] { return int(NullLineCount()); }, [](int i) { return NullLineAt(i).ToRecord(); },
    NullLineTableBytes, ClearNullLineTable, ParseNullLineTable};

const QString kFileEmpty = QStringLiteral("Файл нулевой линии пуст!");
const QString kTableFull = QStringLiteral("Превышен лимит записей!");

// One box is expected for each mass whose ScaleOf is 0, and start and end are counted separately,
// so a record with both masses uncalibrated adds two boxes.
int LookupBoxes(float mass) {
    return ScaleOf(mass) == 0.0f ? 1 : 0;
}

int CountBoxes(const RecordingMessageService& r, const QString& text) {
    return int(std::count_if(r.boxes.begin(), r.boxes.end(),
                             [&](const auto& box) { return box.text == text; }));
}

// Codes come from the masses as given, not the corrected ones. For example, start mass 0 and end
// code 1 give start mass 0.05, start code 1 (the raw 0 is out of range) and end code 2, because 1
// is not above the start code.
void CheckRange(const TNullLine& got, const TNullLine& from) {
    const float startMass = from.StartMass() > 0.0f ? from.StartMass() : 0.05f;
    FuzzCheck(SameBits(got.StartMass(), startMass), "StartMass breaks its rule");
    const bool endAbove = from.EndMass() > 0.0f && from.EndMass() > startMass;
    FuzzCheck(SameBits(got.EndMass(), endAbove ? from.EndMass() : startMass + 0.05f),
              "EndMass breaks its rule");
    const float startCode = float(MassToCode(from.StartMass(), ScaleOf(from.StartMass())));
    const float wantStart = startCode > 0.0f && startCode < 4096.0f ? startCode : 1.0f;
    FuzzCheck(got.StartCode() == wantStart && got.StartCode() >= 1.0f &&
                  got.StartCode() <= 4095.0f && std::floor(got.StartCode()) == got.StartCode(),
              "StartCode is not a whole code of StartMass within 1 ... 4095");
    const float endCode = float(MassToCode(from.EndMass(), ScaleOf(from.EndMass())));
    const bool endKept = endCode > 0.0f && endCode <= 4096.0f && endCode > wantStart;
    FuzzCheck(got.EndCode() == (endKept ? endCode : wantStart + 1.0f) &&
                  got.EndCode() > got.StartCode() && got.EndCode() <= 4096.0f &&
                  std::floor(got.EndCode()) == got.EndCode(),
              "EndCode breaks its rule");
    FuzzCheck(got.Subtract() == from.Subtract(), "the subtract flag differs from the file");
}

} // namespace

DIRON_FUZZ_TARGET(null_line_table) {
    FuzzLoadCalibration();
    const QByteArray file(reinterpret_cast<const char*>(data), qsizetype(size));
    ClearNullLineTable();

    // Fewer than four bytes counts as zero records, which must raise the empty-file box.
    const qint32 count = file.size() >= 4 ? ReadLE<qint32>(file.constData()) : 0;
    // Only whole records count, capped by the stored count: a count of 5 with 4 + 2.5 records'
    // worth of bytes gives 2.
    const qint64 present =
        count < 1 ? 0 : std::min<qint64>(count, (file.size() - 4) / TNullLine::kRecordSize);
    std::vector<TNullLine> records;
    for (qint64 k = 0; k < present; ++k)
        records.push_back(
            TNullLine::FromRecord(reinterpret_cast<const unsigned char*>(file.constData()) + 4 +
                                  k * TNullLine::kRecordSize));
    // Each record past the limit is expected to raise one limit box instead of being kept.
    const qint64 kept = std::min<qint64>(present, kNullLineTableLimit);
    int lookupBoxes = 0;
    // Only kept records are looked up, so only their uncalibrated masses add boxes.
    for (qint64 k = 0; k < kept; ++k) {
        const TNullLine& d = records[size_t(k)];
        lookupBoxes += LookupBoxes(d.StartMass()) + LookupBoxes(d.EndMass());
    }
    {
        // The recorder is scoped to the parse alone, so boxes from later saves are not counted.
        ScopedMessageRecorder boxes;
        ParseNullLineTable(file);
        FuzzCheck(CountBoxes(boxes.recorder, kFileEmpty) == (count < 1 ? 1 : 0),
                  "the empty-file warning is wrong");
        FuzzCheck(CountBoxes(boxes.recorder, kTableFull) == present - kept,
                  "the limit boxes do not match the records past the sixtieth");
        // The total must match exactly, so any box beyond the predicted ones fails.
        FuzzCheck(boxes.recorder.boxes.size() ==
                      (count < 1 ? 1 : 0) + (present - kept) + lookupBoxes,
                  "loading showed an unexpected box");
    }
    FuzzCheck(NullLineCount() <= unsigned(kNullLineTableLimit),
              "the table holds more than 60 ranges");
    FuzzCheck(NullLineCount() == kept, "loading kept the wrong ranges");
    for (int i = 0; i < int(NullLineCount()); ++i)
        CheckRange(NullLineAt(i), records[size_t(i)]);

    // Saved and loaded, the table keeps every range with the masses it holds; the codes are
    // those of these masses from now on.
    std::vector<TNullLine> first;
    // The ranges are copied before saving because a reload recomputes the codes from the held
    // masses.
    for (int i = 0; i < int(NullLineCount()); ++i)
        first.push_back(NullLineAt(i));
    FuzzReloadTable(kNullLineTable,
                    FuzzSaveAndCheckBytes(kNullLineTable, FuzzTableRecords(kNullLineTable)));
    FuzzCheck(NullLineCount() == first.size(), "a saved table loads back with other ranges");
    for (int i = 0; i < int(first.size()); ++i) {
        const TNullLine& again = NullLineAt(i);
        FuzzCheck(SameBits(again.StartMass(), first[size_t(i)].StartMass()) &&
                      SameBits(again.EndMass(), first[size_t(i)].EndMass()) &&
                      again.Subtract() == first[size_t(i)].Subtract(),
                  "a saved range loads back with other masses");
        // After reload, the first-load ranges act as the file, so CheckRange recomputes the codes
        // from their masses.
        CheckRange(again, first[size_t(i)]);
    }

    // From this save on, a further save and load must leave the bytes and ranges unchanged.
    FuzzCheckSettledTable(kNullLineTable, false);
}
