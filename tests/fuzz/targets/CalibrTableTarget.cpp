// CalibrData.dat with any content, parsed from bytes in memory: the table never exceeds 30 ranges,
// every range obeys its setters' rules with the codes recomputed from the masses, the boxes are the
// ones loading shows, the saved bytes load back as the same table, and the scan points generated
// from it stay on the mass scale.

#include "FuzzTableRoundTrip.h"
#include "FuzzTarget.h"

#include "core/calibration/CalibrPoints.h"
#include "core/calibration/CalibrTable.h"
#include "core/link/MassCodes.h"
#include "core/message/MessageService.h"
#include "core/text/LittleEndian.h"

#include <memory>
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

void CheckScanPoints(TCodePackage& package) {
    PrepareCalibrPoints(package, -1);
    std::vector<std::pair<unsigned, unsigned>> ranges; // start and end code of each range
    for (int r = 0; r < int(CalibrCount()); ++r)
        ranges.emplace_back(CalibrStartCode(r), CalibrEndCode(r));
    for (int i = 1; i <= 4095; ++i) {
        const TSpectrPoint& p = package.ScanPoint(i);
        FuzzCheck(p.MassCode() >= 1 && p.MassCode() <= 4095,
                  "a generated point's mass code left 1 ... 4095");
        FuzzCheck(p.Intensity() == 0.0f, "a generated point carries an intensity");
        if (!p.ScanFlag())
            continue;
        bool inRange = false;
        for (size_t r = 0; r < ranges.size() && !inRange; ++r)
            inRange = unsigned(i) >= ranges[r].first && unsigned(i) <= ranges[r].second;
        FuzzCheck(inRange, "a point outside every range is scanned");
    }
    const unsigned first = package.FindFirstActive();
    const unsigned last = package.FindLastActive();
    FuzzCheck(first >= 1 && last <= 4095, "the first or last scanned point left 1 ... 4095");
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

    static const auto package = std::make_unique<TCodePackage>();
    CheckScanPoints(*package);
}
