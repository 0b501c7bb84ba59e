#include "core/calibration/DemoCalibrTable.h"

#include "core/calibration/CalibrAmplitude.h"
#include "core/calibration/CalibrTable.h"
#include "core/files/WorkDir.h"

#include <QFile>

namespace {

struct DemoRange {
    float StartMass;
    float EndMass;
    quint32 Colour; // red in the low byte
};

constexpr DemoRange kDemoRanges[] = {
    {12.0f, 19.5f, 0x0000C8u},
    {26.0f, 33.0f, 0x009600u},
    {38.0f, 45.5f, 0xC80000u},
};

constexpr float kLambda = 0.164f;
constexpr float kDelayMs = 2.0f;
constexpr float kRegistrationMs = 50.0f;
constexpr qint32 kEverySecondPoint = 2048;

} // namespace

bool SeedDemoCalibrTable() {
    if (QFile::exists(WorkFilePath(QStringLiteral("CalibrData.dat"))))
        return false;
    ClearCalibrTable();
    for (const DemoRange& range : kDemoRanges) {
        InsertCalibr(int(CalibrCount()), range.StartMass, float(AmplitudeForMass(range.StartMass)),
                     range.EndMass, float(AmplitudeForMass(range.EndMass)), kLambda, kDelayMs,
                     65535, kRegistrationMs, 1.0f, kEverySecondPoint, 0, range.Colour);
    }
    const bool written = SaveCalibrTable();
    ClearCalibrTable();
    return written;
}
