#pragma once

#include "core/cycle/CycleRecord.h"

class TCodePackage;

// A step of the logging cycle that reads the spectrum and adds to the cycle's record before the
// outputs get it (the gas analysis). Stages run in the order they were added, after the ranges'
// composition; they are the only readers of the code package within a cycle.
class TCycleStage {
public:
    virtual ~TCycleStage() = default;
    virtual void Complete(TCodePackage& package, TCycleRecord& record) = 0;
};
