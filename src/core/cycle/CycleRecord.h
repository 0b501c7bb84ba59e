#pragma once

#include "core/analysis/GasComposition.h"
#include "core/logging/LoggingCycleSettings.h"

#include <QDateTime>
#include <QtGlobal>

#include <optional>
#include <vector>

// One logging range in one cycle, in table order.
struct TKarotRangeResult {
    // The range's measured peak (the peak with its neighbours), before the embedding and the
    // smoothing.
    float Peak = 0.0f;
    // The smoothed intensity and the percentage, as the table holds them after the cycle.
    float Intensity = 0.0f;
    float Percent = 0.0f;
    // The range counts in the total (InSum 1) and is drawn and shown (InKarot 1).
    bool InSum = false;
    bool InKarot = false;
    // The range's colour as the table keeps it (0x00BBGGRR).
    qint32 Color = 0;
};

// What the well was doing at the cycle's time: depths in metres, the rate of penetration in
// metres per hour, the rig's activity code. Empty where no source tells it.
struct TCycleContext {
    std::optional<double> holeDepth, bitDepth, laggedDepth, rop;
    std::optional<int> activity;
};

// Everything one logging cycle made, handed whole to every output of the session: the stages of
// the cycle fill it (the ranges' composition, then the gas analysis), the outputs only read it.
// No output reads the code package or measures a peak again.
struct TCycleRecord {
    QDateTime Time;
    // The settings the cycle read.
    TLoggingCycleSettings Settings;
    // The first ranges of the table (as many as have sample windows).
    std::vector<TKarotRangeResult> Ranges;
    // The denominator of the percentages: the sum of the included intensities, 1e-8 when none
    // was above 0.
    float Total = 0.0f;
    // The board's count of complete passes when the cycle began: a cycle with the count of the
    // cycle before it brings no new data.
    quint64 Passes = 0;
    // The gas composition of a new sweep of the analysis masses; empty when the cycle made none
    // (no gas library, or no new sweep since the last composition).
    std::optional<TGasComposition> Composition;
    // This cycle found the analysis masses loaded anew and not yet swept: no composition comes
    // until they are. Set on the first such cycle only.
    bool SweepAwaited = false;
    TCycleContext Context;
};
