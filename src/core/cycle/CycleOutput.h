#pragma once

#include "core/cycle/CycleRecord.h"

// Something the logging session hands every cycle's record to: the logging chart, the ranges
// grid, the run's .gaz and .ppm.csv files, WITS, the alarms and the windows that watch the
// cycles. Outputs know nothing of each other; each gets the records in cycle order, after the
// outputs registered before it.
//
// A new output is one class deriving from this and one registration: the session registers the
// program's own outputs (core/session/LoggingSession.cpp); a window registers itself as a view
// (TLoggingSession::AddView); anything else can add one to a run with TKarotRun::AddOutput.
class TCycleOutput {
public:
    virtual ~TCycleOutput() = default;
    // One cycle's record. Runs on the main thread, inside the cycle.
    virtual void Take(const TCycleRecord& record) = 0;
};
