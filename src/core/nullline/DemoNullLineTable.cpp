/*
 * Seeds NullLineData.dat with one range, using the null-line table's own operations, with every
 * box recorded rather than shown. It runs only when that file is absent and a calibration exists.
 */
#include "core/nullline/DemoNullLineTable.h"

#include "core/calibration/CalibrTable.h"
#include "core/files/WorkDir.h"
#include "core/message/MessageService.h"
#include "core/nullline/NullLineTable.h"

#include <QFile>

bool SeedDemoNullLineTable() {
    if (QFile::exists(WorkFilePath(QStringLiteral("NullLineData.dat"))) ||
        !QFile::exists(WorkFilePath(QStringLiteral("CalibrData.dat"))))
        return false;
    // Nobody is there to answer a box yet.
    ScopedMessageRecorder quiet;
    ClearCalibrTable();
    LoadCalibrTable();
    ClearNullLineTable();
    InsertNullLine(0, 27.5f, 28.5f, 0);
    // Both tables are cleared whatever the result, so the windows start from the files.
    const bool written = NullLineCount() > 0 && SaveNullLineTable();
    ClearNullLineTable();
    ClearCalibrTable();
    return written;
}
