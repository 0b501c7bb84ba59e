/*
 * Builds the two-range calibration shared by the fuzz targets. FuzzLoadCalibration inserts both
 * ranges, saves them to file bytes and parses those bytes back, and skips all of that when
 * IsLoaded already matches. ScaleOf answers from the same fixed ranges.
 */
#include "FuzzCalibration.h"

#include "FuzzTarget.h"

#include "core/calibration/CalibrTable.h"
#include "core/message/MessageService.h"

namespace {

// These are exact float compares, so the values inserted below must come through the save and the
// parse unchanged, or the FuzzCheck in FuzzLoadCalibration fails.
bool IsLoaded() {
    return CalibrCount() == 2 && CalibrAt(0).StartMass() == 1.0f &&
           CalibrAt(0).EndMass() == 60.0f && CalibrAt(1).StartMass() == 80.0f &&
           CalibrAt(1).EndMass() == 190.0f && CalibrAt(1).MassScale() == 1.02f;
}

} // namespace

void FuzzLoadCalibration() {
    if (IsLoaded())
        return;
    ClearCalibrTable();
    InsertCalibr(0, 1.0f, 10.0f, 60.0f, 50.0f, 0.164f, 1.0f, 65535, 2.0f, 1.0f, 4096, 0, 0xFFu);
    InsertCalibr(1, 80.0f, 10.0f, 190.0f, 50.0f, 0.164f, 1.0f, 65535, 2.0f, 1.02f, 4096, 0, 0xFFu);
    const QByteArray bytes = CalibrTableBytes();
    ClearCalibrTable();
    ScopedMessageRecorder boxes;
    ParseCalibrTable(bytes);
    FuzzCheck(boxes.recorder.boxes.isEmpty() && IsLoaded(), "the calibration could not be loaded");
}

float ScaleOf(float mass) {
    if (mass >= 1.0f && mass <= 60.0f)
        return 1.0f;
    if (mass >= 80.0f && mass <= 190.0f)
        return 1.02f;
    return 0.0f;
}
