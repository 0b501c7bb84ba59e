/*
 * Passes each logging cycle's time to the gas alarms, but only when the package's pass count has
 * changed since the last cycle taken.
 */
#include "core/alarms/AlarmCycleOutput.h"

#include "core/alarms/GasAlarms.h"
#include "core/link/CodePackage.h"

TAlarmCycleOutput::TAlarmCycleOutput(TGasAlarms& alarms) : alarms_(&alarms) {}

void TAlarmCycleOutput::Take(const TKarotCycleResult& result) {
    if (!alarms_ || !result.Package)
        return;
    const quint64 passes = result.Package->PassCount();
    if (passes == lastPasses_)
        return;
    lastPasses_ = passes;
    alarms_->TakeCycle(result.Time);
}
