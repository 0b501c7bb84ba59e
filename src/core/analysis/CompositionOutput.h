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
        context_ = &record.Context;
        if (record.Composition)
            TakeComposition(*record.Composition);
        else if (record.SweepAwaited)
            AwaitSweep();
        context_ = nullptr;
    }
    virtual void TakeComposition(const TGasComposition& composition) = 0;
    // The points were loaded anew (a run's start) and the board has not yet swept all the
    // analysis masses: no composition comes until it has, the gases are not measured meanwhile.
    // Told once per such wait.
    virtual void AwaitSweep() {}

protected:
    // Where the well was when the cycle being taken was made (its depths, activity and rate of
    // penetration); empty for a composition given without a cycle.
    const TCycleContext& Context() const {
        static const TCycleContext none;
        return context_ ? *context_ : none;
    }

private:
    const TCycleContext* context_ = nullptr;
};
