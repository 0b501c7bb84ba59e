#include "core/logging/DemoKarotTable.h"

#include "core/calibration/CalibrTable.h"
#include "core/files/WorkDir.h"
#include "core/logging/LoggingTable.h"
#include "core/message/MessageService.h"

#include <QFile>

namespace {

struct DemoRange {
    float StartMass;
    float EndMass;
    const char* Name;
    qint32 Colour; // red in the low byte
};

constexpr DemoRange kDemoRanges[] = {
    {15.5f, 16.5f, "Метан", 0x0000C8},
    {29.5f, 30.5f, "Этан", 0x009600},
    {43.5f, 44.5f, "Пропан", 0xC80000},
};

constexpr qint32 kEveryPoint = 4096;

} // namespace

bool SeedDemoKarotTable() {
    if (QFile::exists(WorkFilePath(QStringLiteral("ktd.dat"))) ||
        !QFile::exists(WorkFilePath(QStringLiteral("CalibrData.dat"))))
        return false;
    // Nobody is there to answer a box yet: a range the calibration does not cover is left out.
    ScopedMessageRecorder quiet;
    ClearCalibrTable();
    LoadCalibrTable();
    ClearKarotTable();
    for (const DemoRange& range : kDemoRanges) {
        InsertKarotRecord(KarotCount(), range.StartMass, range.EndMass, kEveryPoint,
                          QString::fromUtf8(range.Name), 1.0f, range.Colour, 0.0f, 0.0f, 1, 1, 0);
    }
    const bool written = KarotCount() > 0 && SaveKarotTable();
    ClearKarotTable();
    ClearCalibrTable();
    return written;
}
