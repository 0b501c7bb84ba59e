/*
 * Builds calibration tables through InsertCalibr, one range per call; each function returns false
 * at the first range the table refuses.
 */
#include "CalibrRanges.h"

#include "core/calibration/CalibrAmplitude.h"
#include "core/calibration/CalibrTable.h"

bool InsertWholeScaleCalibr() {
    return InsertCalibr(0, 0.1f, 0.0f, 200.0f, 1.0f, 0.164f, 1.0f, 65535, 1.0f, 1.0f, 4096, 0, 0);
}

bool AppendBoardCalibr(std::initializer_list<std::array<float, 2>> masses,
                       qint32 visualResolution) {
    for (const auto& [start, end] : masses) {
        // Index CalibrCount() puts each range at the end of the table.
        if (!InsertCalibr(int(CalibrCount()), start, float(AmplitudeForMass(start)), end,
                          float(AmplitudeForMass(end)), 0.164f, 1.0f, 65535, 5.0f, 1.0f,
                          visualResolution, 0, 0))
            return false;
    }
    return true;
}
