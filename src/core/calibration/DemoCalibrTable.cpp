/*
 * Writes the demo ranges to CalibrData.dat when the working folder has no such file. Each range
 * goes through InsertCalibr with amplitudes from AmplitudeForMass, the table is saved, and memory
 * is emptied again so the calibration window reads the file.
 */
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
    {11.5f, 19.5f, 0x0000C8u}, {25.5f, 34.5f, 0x009600u}, {37.5f, 46.5f, 0xC80000u},
    {55.5f, 58.5f, 0xA000A0u}, {71.5f, 72.5f, 0x008080u},
};

constexpr float kLambda = 0.164f;
constexpr float kDelayMs = 2.0f;
constexpr float kRegistrationMs = 50.0f;
constexpr qint32 kEverySecondPoint = 2048;

} // namespace

bool SeedDemoCalibrTable() {
    // An existing file returns false at once, before the table in memory is touched.
    if (QFile::exists(WorkFilePath(QStringLiteral("CalibrData.dat"))))
        return false;
    // Emptied first so the saved file holds only the demo ranges and none already in memory.
    ClearCalibrTable();
    for (const DemoRange& range : kDemoRanges) {
        InsertCalibr(int(CalibrCount()), range.StartMass, float(AmplitudeForMass(range.StartMass)),
                     range.EndMass, float(AmplitudeForMass(range.EndMass)), kLambda, kDelayMs,
                     65535, kRegistrationMs, 1.0f, kEverySecondPoint, 0, range.Colour);
    }
    const bool written = SaveCalibrTable();
    // Cleared whether or not the save succeeded.
    ClearCalibrTable();
    return written;
}
