// CalibrData.dat with any content, parsed from bytes in memory: the table never exceeds 30 ranges,
// every range obeys its setters' rules with the codes recomputed from the masses, the boxes are the
// ones loading shows, and the saved bytes load back as the same table. The scan points generated
// from a table have their own target (calibr_points), whose input is the ranges' fields.

#include "FuzzTableRoundTrip.h"
#include "FuzzTarget.h"

#include "core/calibration/CalibrTable.h"
#include "core/link/MassCodes.h"
#include "core/message/MessageService.h"
#include "core/text/LittleEndian.h"

#include <vector>

namespace {

const FuzzRecordTable<TCalibrData::Record> kCalibrTable{
    [] { return int(CalibrCount()); }, [](int i) { return CalibrAt(i).ToRecord(); },
    CalibrTableBytes, ClearCalibrTable, ParseCalibrTable};

const QString kFileEmpty = QStringLiteral("Файл калибровки пуст!");
const QString kTableFull = QStringLiteral("Превышен лимит записей!");

// The records of the file that loading must keep, in order: those with a StartMass above 0 and a
// start code in 1 ... 4095, the first thirty of them. Once thirty are kept, every further record
// raises the limit box, a record that would have been refused as well: the full table is checked
// before any field.
struct Expected {
    bool emptyWarning = false;
    std::vector<TCalibrData> records;
    int overLimit = 0;
};

Expected ExpectedTable(const QByteArray& file) {
    Expected e;
    const qint32 count = file.size() >= 4 ? ReadLE<qint32>(file.constData()) : 0;
    if (count < 1) {
        e.emptyWarning = true;
        return e;
    }
    const qint64 whole = (file.size() - 4) / TCalibrData::kRecordSize;
    const qint64 present = std::min<qint64>(count, whole);
    for (qint64 k = 0; k < present; ++k) {
        const TCalibrData d =
            TCalibrData::FromRecord(reinterpret_cast<const unsigned char*>(file.constData()) + 4 +
                                    k * TCalibrData::kRecordSize);
        if (int(e.records.size()) >= kCalibrTableLimit) {
            ++e.overLimit;
            continue;
        }
        const unsigned startCode = MassToCode(d.StartMass(), d.MassScale());
        if (d.StartMass() > 0.0f && startCode >= 1 && startCode <= 4095)
            e.records.push_back(d);
    }
    return e;
}

void CheckRange(const TCalibrData& got, const TCalibrData& from) {
    FuzzCheck(SameBits(got.StartMass(), from.StartMass()) && got.StartMass() > 0.0f,
              "StartMass differs from the file or is not above 0");
    FuzzCheck(got.StartCode() == MassToCode(from.StartMass(), from.MassScale()) &&
                  got.StartCode() >= 1 && got.StartCode() <= 4095,
              "StartCode is not the code of StartMass within 1 ... 4095");
    // The end code is that of the end mass the range keeps, so that reading it again agrees.
    const unsigned endCode = MassToCode(got.EndMass(), from.MassScale());
    const unsigned wantEndCode = endCode == 0 || endCode > 4096 || endCode <= got.StartCode()
                                     ? got.StartCode() + 1
                                     : endCode;
    FuzzCheck(got.EndCode() == wantEndCode && got.EndCode() > got.StartCode() &&
                  got.EndCode() <= 4096,
              "EndCode breaks its rule");
    const bool endAbove = from.EndMass() > 0.0f && from.EndMass() > from.StartMass();
    const float wantEndMass = endAbove ? from.EndMass() : float(double(from.StartMass()) + 0.05);
    FuzzCheck(SameBits(got.EndMass(), wantEndMass), "EndMass breaks its rule");
    FuzzCheck(
        SameBits(got.StartAmplitude(), from.StartAmplitude()) &&
            SameBits(got.EndAmplitude(), from.EndAmplitude()) &&
            SameBits(got.Lambda(), from.Lambda()) && SameBits(got.DelayTime(), from.DelayTime()) &&
            got.ReservedWord() == from.ReservedWord() &&
            SameBits(got.RegistrationTime(), from.RegistrationTime()) &&
            SameBits(got.MassScale(), from.MassScale()) &&
            got.VisualResolution() == from.VisualResolution() &&
            got.BaseIncrement() == from.BaseIncrement() && got.GroupColor() == from.GroupColor(),
        "a field stored unchanged differs from the file");
}

int CountBoxes(const RecordingMessageService& r, const QString& text) {
    int n = 0;
    for (const auto& box : r.boxes)
        n += box.text == text ? 1 : 0;
    return n;
}

} // namespace

DIRON_FUZZ_TARGET(calibr_table) {
    const QByteArray file(reinterpret_cast<const char*>(data), qsizetype(size));
    ClearCalibrTable();

    const Expected want = ExpectedTable(file);
    {
        ScopedMessageRecorder boxes;
        ParseCalibrTable(file);
        FuzzCheck(CountBoxes(boxes.recorder, kFileEmpty) == (want.emptyWarning ? 1 : 0),
                  "the empty-file warning is wrong");
        FuzzCheck(CountBoxes(boxes.recorder, kTableFull) == want.overLimit,
                  "the limit boxes do not match the ranges past the thirtieth");
        FuzzCheck(boxes.recorder.boxes.size() == (want.emptyWarning ? 1 : 0) + want.overLimit,
                  "loading showed an unexpected box");
    }
    FuzzCheck(CalibrCount() <= unsigned(kCalibrTableLimit), "the table holds more than 30 ranges");
    FuzzCheck(CalibrCount() == want.records.size(), "loading kept the wrong ranges");
    for (int i = 0; i < int(CalibrCount()); ++i)
        CheckRange(CalibrAt(i), want.records[size_t(i)]);

    // Saved and loaded again, it is the same table, and the file is exactly the table.
    FuzzCheckSettledTable(kCalibrTable, true);
}
