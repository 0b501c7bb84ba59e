#pragma once

#include "core/analysis/GasComposition.h"

// What takes each cycle's gas composition once the analysis has made it: the window "Состав
// газа", the .ppm.csv file, the WITS feed, the ratio window, the alarms. The logging run's
// concentration output hands every composition to its list of these, in registration order, one
// per new sweep of the analysis masses (not one per cycle).
class TCompositionOutput {
public:
    virtual ~TCompositionOutput() = default;
    virtual void TakeComposition(const TGasComposition& composition) = 0;
    // The points were loaded anew (a run's start) and the board has not yet swept all the
    // analysis masses: no composition comes until it has, the gases are not measured meanwhile.
    // Told once per such wait.
    virtual void AwaitSweep() {}
};
