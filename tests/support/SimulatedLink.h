#pragma once

#include "SimulatorRunner.h"
#include "WiredLink.h"

#include <QStringList>

// A device link on the simulated board, without the program around it: the simulator of this
// build started with `options`, and a wired link (its own code package and power model) on the
// simulator's port. board.Started() says whether the simulator runs (board.ErrorText() why not).
struct SimulatedLink : WiredLink {
    explicit SimulatedLink(const QStringList& options = {});

    // Points first ... first + count - 1 at RF amplitude codes firstUm, firstUm + 1, ..., each
    // counted for timeTick board ticks (16778 is one millisecond) and named by its own code.
    void SetScanPoints(int first, int count, quint16 firstUm, quint32 timeTick);

    SimulatorRunner board;
};
