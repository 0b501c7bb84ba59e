#pragma once

#include "CalibrRanges.h"
#include "core/logging/LoggingTable.h"
#include "core/session/LoggingSession.h"
#include "core/wits/WitsSettings.h"

#include <array>

// The tables a logging session on the simulated board works with: the masses of the gas library
// calibrated in four ranges, and one logging range over methane. False when one could not be
// written.
inline bool WriteMethaneSessionTables() {
    for (const std::array<float, 2>& range :
         {std::array<float, 2>{11.5f, 19.5f}, {25.5f, 34.5f}, {37.5f, 46.5f}, {55.5f, 58.5f}}) {
        if (!AppendBoardCalibr({range}, 2048))
            return false;
    }
    return InsertKarotRecord(0, 15.5f, 16.5f, 4096, QStringLiteral("Метан"), 1, 0xFF, 0, 0, 1, 1,
                             0);
}

// A session's settings, its WITS output listening on a free port of the loopback.
inline TLoggingSessionSettings LoopbackWitsSessionSettings(int cyclePeriodMs) {
    TLoggingSessionSettings settings;
    settings.CyclePeriodMs = cyclePeriodMs;
    TWitsSettings wits;
    wits.TcpEnabled = true;
    wits.Address = QStringLiteral("127.0.0.1");
    wits.Port = 0;
    settings.Wits = wits;
    return settings;
}
