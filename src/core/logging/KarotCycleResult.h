#pragma once

#include "core/logging/LoggingCycleSettings.h"

#include <QDateTime>
#include <QtGlobal>

#include <vector>

class TCodePackage;

// One logging range in one cycle's result, in table order.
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

// What one logging cycle computed, handed to every output of the run.
struct TKarotCycleResult {
    QDateTime Time;
    // The settings the cycle read.
    TLoggingCycleSettings Settings;
    // The first ranges of the table (as many as have sample windows).
    std::vector<TKarotRangeResult> Ranges;
    // The denominator of the percentages: the sum of the included intensities, 1e-8 when none
    // was above 0.
    float Total = 0.0f;
    // The code package the cycle read, for outputs that need the spectrum itself. Valid only
    // while the outputs run (null afterwards): an output never keeps it.
    TCodePackage* Package = nullptr;
};
