#pragma once

#include "core/logging/KarotCycleResult.h"

// Something the logging run hands every cycle's result to: the logging chart, the ranges grid,
// the run's .gaz file, and whatever else wants the cycles (a network feed, a second data file).
// Outputs know nothing of each other; each gets the results in cycle order, after the outputs
// registered before it.
//
// A new output is one class deriving from this and one registration: the program's outputs are
// registered in AddKarotOutputs (core/logging/KarotOutputs.cpp), in the order they get each
// result; anything else can add one to a run with TKarotRun::AddOutput.
class TKarotCycleOutput {
public:
    virtual ~TKarotCycleOutput() = default;
    // One cycle's result. Runs on the user-interface thread, inside the cycle.
    virtual void Take(const TKarotCycleResult& result) = 0;
};
