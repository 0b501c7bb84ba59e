#pragma once

#include "core/analysis/GasComposition.h"
#include "core/cycle/CycleOutput.h"

// A cycle output that wants only the gas compositions: the window "Состав газа", the .ppm.csv
// file, the WITS feed, the ratio window, the alarms. It hears of a cycle when the cycle made a
// composition (one per new sweep of the analysis masses, not one per cycle) or began to wait for
// one.
class TCompositionOutput : public TCycleOutput {
public:
    void Take(const TCycleRecord& record) override {
        if (record.Composition)
            TakeComposition(*record.Composition);
        else if (record.SweepAwaited)
            AwaitSweep();
    }
    virtual void TakeComposition(const TGasComposition& composition) = 0;
    // The points were loaded anew (a run's start) and the board has not yet swept all the
    // analysis masses: no composition comes until it has, the gases are not measured meanwhile.
    // Told once per such wait.
    virtual void AwaitSweep() {}
};
