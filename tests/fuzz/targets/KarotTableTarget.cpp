// ktd.dat with any content, parsed from bytes in memory with a real calibration: the table never
// exceeds 30 ranges, it keeps exactly the records whose masses are calibrated and whose percent and
// intensity are accepted, every kept range obeys its setters' rules with codes in 1 ... 4095, and
// the saved table is the count and the records; loaded again it keeps every range whose saved
// masses are calibrated, and from then on save and load change nothing.

#include "FuzzCalibration.h"
#include "FuzzTableRoundTrip.h"
#include "FuzzTarget.h"

#include "core/calibration/CalibrPoints.h"
#include "core/link/MassCodes.h"
#include "core/logging/LoggingTable.h"
#include "core/message/MessageService.h"
#include "core/text/LittleEndian.h"

#include <algorithm>
#include <vector>

namespace {

const FuzzRecordTable<TKarrotData::Record> kKarotTable{
    KarotCount, [](int i) { return KarotAt(i).ToRecord(); }, KarotTableBytes, ClearKarotTable,
    ParseKarotTable};

const QString kFileEmpty = QStringLiteral("Файл настройки каротажа пуст!");
const QString kTableFull = QStringLiteral("Превышен лимит записей!");

struct Expected {
    bool emptyWarning = false;
    std::vector<TKarrotData> records; // the file's records the table keeps, as stored
    int fullBoxes = 0;
    int lookupBoxes = 0;
};

Expected ExpectedTable(const QByteArray& file) {
    Expected e;
    const qint32 count = file.size() >= 4 ? ReadLE<qint32>(file.constData()) : 0;
    if (count < 1) {
        e.emptyWarning = true;
        return e;
    }
    const qint64 present =
        std::min<qint64>(count, (file.size() - 4) / qint64(TKarrotData::kRecordSize));
    for (qint64 k = 0; k < present; ++k) {
        const TKarrotData d =
            TKarrotData::FromRecord(reinterpret_cast<const unsigned char*>(file.constData()) + 4 +
                                    k * TKarrotData::kRecordSize);
        if (int(e.records.size()) >= kKarotTableLimit) {
            ++e.fullBoxes;
            continue;
        }
        if (ScaleOf(d.StartMass()) == 0.0f || ScaleOf(d.EndMass()) == 0.0f) {
            ++e.lookupBoxes;
            continue;
        }
        if (!(d.Percent() >= 0.0f && d.Percent() < 101.0f) || !(d.Intensity() >= 0.0f))
            continue;
        e.records.push_back(d);
    }
    return e;
}

int CountBoxes(const RecordingMessageService& r, const QString& text) {
    return int(std::count_if(r.boxes.begin(), r.boxes.end(),
                             [&](const auto& box) { return box.text == text; }));
}

// The range the table made of a file record with calibrated masses.
void CheckRange(const TKarrotData& got, const TKarrotData& from) {
    FuzzCheck(SameBits(got.StartMass(), from.StartMass()), "StartMass differs from the file");
    const unsigned startCode = MassToCode(from.StartMass(), ScaleOf(from.StartMass()));
    FuzzCheck(got.StartCode() == std::clamp(startCode, 1u, 4095u) && got.StartCode() >= 1 &&
                  got.StartCode() <= 4095,
              "StartCode is not the code of StartMass within 1 ... 4095");
    const bool endAbove = from.EndMass() > from.StartMass();
    const float wantEnd = endAbove ? from.EndMass() : float(double(from.StartMass()) + 1.0);
    FuzzCheck(SameBits(got.EndMass(), wantEnd), "EndMass breaks its rule");
    unsigned endCode = MassToCode(from.EndMass(), ScaleOf(from.EndMass()));
    endCode = endCode < 1                  ? 1
              : endCode > 4095             ? 4095
              : got.StartCode() >= endCode ? std::min(got.StartCode() + 20, 4095u)
                                           : endCode;
    FuzzCheck(got.EndCode() == endCode && got.EndCode() >= 1 && got.EndCode() <= 4095,
              "EndCode breaks its rule");
    const qint32 r = from.Resolution();
    const bool knownResolution = r == 1024 || r == 2048 || r == 3072 || r == 4096;
    FuzzCheck(got.Resolution() == (knownResolution ? r : 4096), "Resolution breaks its rule");
    FuzzCheck(got.Name() == from.Name(), "the name differs from the file");
    FuzzCheck(SameBits(got.Embedding(), from.Embedding() > 0.0f ? from.Embedding() : 0.0f),
              "Embedding breaks its rule");
    FuzzCheck(got.Color() == from.Color() && SameBits(got.Percent(), from.Percent()) &&
                  SameBits(got.Intensity(), from.Intensity()) && got.InKarot() == from.InKarot() &&
                  got.InSum() == from.InSum() && got.Reserved() == from.Reserved(),
              "a field stored unchanged differs from the file");
}

} // namespace

DIRON_FUZZ_TARGET(karot_table) {
    FuzzLoadCalibration();
    const QByteArray file(reinterpret_cast<const char*>(data), qsizetype(size));
    ClearKarotTable();

    const Expected want = ExpectedTable(file);
    {
        ScopedMessageRecorder boxes;
        ParseKarotTable(file);
        FuzzCheck(CountBoxes(boxes.recorder, kFileEmpty) == (want.emptyWarning ? 1 : 0),
                  "the empty-file warning is wrong");
        FuzzCheck(CountBoxes(boxes.recorder, kTableFull) == want.fullBoxes,
                  "the limit boxes do not match the records past the thirtieth range");
        FuzzCheck(boxes.recorder.boxes.size() ==
                      (want.emptyWarning ? 1 : 0) + want.fullBoxes + want.lookupBoxes,
                  "loading showed an unexpected box");
    }
    FuzzCheck(KarotCount() <= kKarotTableLimit, "the table holds more than 30 ranges");
    FuzzCheck(KarotCount() == int(want.records.size()), "loading kept the wrong ranges");
    for (int i = 0; i < KarotCount(); ++i)
        CheckRange(KarotAt(i), want.records[size_t(i)]);

    // Saved and loaded again: a range whose end mass the end-mass rule moved past the calibrated
    // masses is refused now; every other range comes back with the same fields.
    std::vector<TKarrotData> first;
    for (int i = 0; i < KarotCount(); ++i)
        first.push_back(KarotAt(i));
    FuzzReloadTable(kKarotTable, FuzzSaveAndCheckBytes(kKarotTable, FuzzTableRecords(kKarotTable)));
    int next = 0;
    for (size_t k = 0; k < first.size(); ++k) {
        const TKarrotData& d = first[k];
        if (ScaleOf(d.EndMass()) == 0.0f)
            continue;
        FuzzCheck(next < KarotCount(), "a saved range with calibrated masses was lost");
        const TKarrotData& again = KarotAt(next++);
        // The end code was made of the file's end mass; when the rule replaced that mass, the
        // code is now made of the mass the range keeps.
        const bool endFromFile = SameBits(d.EndMass(), want.records[k].EndMass());
        FuzzCheck(
            SameBits(again.StartMass(), d.StartMass()) && SameBits(again.EndMass(), d.EndMass()) &&
                again.StartCode() == d.StartCode() &&
                (!endFromFile || again.EndCode() == d.EndCode()) &&
                again.Resolution() == d.Resolution() && again.Name() == d.Name() &&
                SameBits(again.Embedding(), d.Embedding()) && again.Color() == d.Color() &&
                SameBits(again.Percent(), d.Percent()) &&
                SameBits(again.Intensity(), d.Intensity()) && again.InKarot() == d.InKarot() &&
                again.InSum() == d.InSum() && again.Reserved() == d.Reserved(),
            "a saved range loads back different");
    }
    FuzzCheck(next == KarotCount(), "loading a saved table added ranges");

    // From here on the table is settled: saving and loading give the same table and file.
    FuzzCheckSettledTable(kKarotTable, true);
}
