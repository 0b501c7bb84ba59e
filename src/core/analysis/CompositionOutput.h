#pragma once

#include "core/analysis/GasComposition.h"

// What takes each cycle's gas composition once the analysis has made it: the window "Состав
// газа", the .ppm.csv file, the WITS feed, the ratio window, the alarms. The logging run's
// concentration output hands every composition to its list of these, in registration order.
class TCompositionOutput {
public:
    virtual ~TCompositionOutput() = default;
    virtual void TakeComposition(const TGasComposition& composition) = 0;
};
