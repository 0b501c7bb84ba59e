#pragma once

#include "core/logging/CycleOutput.h"

#include <QPointer>

class TGasAlarms;

// Tells the gas alarms of every completed logging cycle, whatever the gas analysis makes of it
// (no gas library, no concentrations). A cycle counts only when the board has reported at least
// one complete pass since the cycle before: the cycle timer keeps ticking when the board falls
// silent or the line is lost, and such a cycle only repeats old values.
class TAlarmCycleOutput : public TKarotCycleOutput {
public:
    explicit TAlarmCycleOutput(TGasAlarms& alarms);
    void Take(const TKarotCycleResult& result) override;

private:
    QPointer<TGasAlarms> alarms_;
    quint64 lastPasses_ = 0;
};
