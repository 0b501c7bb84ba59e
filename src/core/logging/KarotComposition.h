#pragma once

#include "core/cycle/CycleRecord.h"

#include <array>

class TCodePackage;

// The sample window of a table position: 16 samples, newest first. A run uses the first
// CarPoint of them. Windows exist for 50 positions.
constexpr int kKarotWindowPositions = 50;
constexpr int kKarotWindowSamples = 16;
using TKarotSamples = std::array<float, kKarotWindowSamples>;
using TKarotSampleWindows = std::array<TKarotSamples, kKarotWindowPositions>;

// The step of a logging cycle that turns the spectrum into the composition. The run keeps the
// sample windows from cycle to cycle and hands them over; a composition may use them or not.
class TKarotComposition {
public:
    virtual ~TKarotComposition() = default;
    // Fills record.Ranges and record.Total from the package; record.Time, Settings and Passes
    // are set.
    virtual void Compose(TCodePackage& package, TKarotSampleWindows& windows,
                         TCycleRecord& record) = 0;
};

// The logging table's own composition, for the first ranges of the table (as many as have
// sample windows): per range the peak with its neighbours (MeasureKarotPeak), weighted with the
// range's embedding, pushed into its sample window and smoothed over the last CarPoint samples
// (3 ... 15) into the range's Intensity; then the percentage of every range in the sum (InSum 1)
// is its share of the total of those intensities. The percentage of a range outside the sum
// stays as it was. The table holds the new intensities and percentages afterwards.
class TKarotPeakComposition : public TKarotComposition {
public:
    void Compose(TCodePackage& package, TKarotSampleWindows& windows,
                 TCycleRecord& result) override;
};

// The raw intensity of range index for this cycle, under ChartLock: MeasureSpanPeak over the
// range's codes. The range's Intensity takes the peak when it is above 0.
float MeasureKarotPeak(TCodePackage& package, int index);

// Smooths samples 0 ... n into range index's Intensity: the mean of all, or with dropExtremes
// ("Обработка") the mean without the largest and the smallest sample. A negative result leaves
// Intensity as it is (false).
bool SmoothKarotIntensity(int index, const TKarotSamples& samples, int n, bool dropExtremes);
