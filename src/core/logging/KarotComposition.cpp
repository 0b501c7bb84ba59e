/*
 * Composes one logging cycle's range results. For each table range, up to the window count, the
 * peak is measured under the chart lock, pushed into that range's sample window and smoothed into
 * its Intensity; the in-sum ranges' intensities are then totalled and turned into percentages, and
 * the cycle record is filled from the table.
 */
#include "core/logging/KarotComposition.h"

#include "core/logging/LoggingTable.h"
#include "core/logging/SpanPeak.h"
#include "core/spectrum/ChartLock.h"

#include <QMutexLocker>

#include <algorithm>

namespace {

constexpr int kLowestCarPoint = 3;
constexpr int kHighestCarPoint = 15;

} // namespace

float MeasureKarotPeak(TCodePackage& package, int index) {
    // The lock is held over both the measurement and the update of the range's Intensity.
    QMutexLocker chart(&ChartLock());
    const TSpanPeak peak = MeasureSpanPeak(package, KarotStartCode(index), KarotEndCode(index));
    // The range's Intensity follows the peak as it is found.
    if (peak.Peak > 0.0f)
        SetKarotIntensity(index, peak.Peak);
    return peak.Value;
}

// The window holds n + 1 samples, indices 0 ... n.
bool SmoothKarotIntensity(int index, const TKarotSamples& s, int n, bool dropExtremes) {
    float sum = 0.0f;
    for (int k = 0; k <= n; ++k)
        sum += s[size_t(k)];
    float value;
    if (dropExtremes) {
        int largest = 0;
        float largestValue = 0.0f;
        int smallest = 0;
        // The largest search starts from value 0, so when no sample is above 0 index 0 is taken as
        // the largest.
        for (int k = 0; k <= n; ++k) {
            if (s[size_t(k)] > largestValue) {
                largestValue = s[size_t(k)];
                largest = k;
            }
            if (s[size_t(k)] < s[size_t(smallest)])
                smallest = k;
        }
        // Example with n = 2 and samples 5, 9, 1: sum 15, less 1 and 9 leaves 5, divided by n - 1
        // = 1 gives 5.
        value = (sum - s[size_t(smallest)] - s[size_t(largest)]) / float(n - 1);
    } else {
        value = sum / float(n + 1);
    }
    return SetKarotIntensity(index, value);
}

void TKarotPeakComposition::Compose(TCodePackage& package, TKarotSampleWindows& windows,
                                    TCycleRecord& result) {
    const int count = std::min(KarotCount(), kKarotWindowPositions);
    // CarPoint is kept within 3 ... 15 and n is one less, so a window of CarPoint samples is used
    // and n - 1 is at least 2.
    const int n = std::clamp(result.Settings.CarPoint, kLowestCarPoint, kHighestCarPoint) - 1;
    result.Ranges.assign(size_t(count), TKarotRangeResult{});

    for (int i = 0; i < count; ++i) {
        const float peak = MeasureKarotPeak(package, i);
        TKarotSamples& window = windows[size_t(i)];
        // Shifts the window up one place: the oldest sample at index n falls out, index 0 is freed
        // for the newest.
        for (int k = n; k >= 1; --k)
            window[size_t(k)] = window[size_t(k - 1)];
        window[0] = KarotEmbedding(i) * peak;
        SmoothKarotIntensity(i, window, n, result.Settings.CarMajor);
        result.Ranges[size_t(i)].Peak = peak;
    }

    float total = 0.0f;
    for (int i = 0; i < count; ++i) {
        if (KarotInSum(i) == 1)
            total += KarotIntensity(i);
    }
    // Negated so zero, negative and NaN totals are all replaced; the tiny total avoids dividing by
    // zero.
    if (!(total > 0.0f))
        total = 1e-8f;
    result.Total = total;
    for (int i = 0; i < count; ++i) {
        if (KarotInSum(i) == 1)
            SetKarotPercent(i, float(double(KarotIntensity(i)) / double(total) * 100.0));
    }

    for (int i = 0; i < count; ++i) {
        TKarotRangeResult& range = result.Ranges[size_t(i)];
        range.Intensity = KarotIntensity(i);
        range.Percent = KarotPercent(i);
        range.InSum = KarotInSum(i) == 1;
        range.InKarot = KarotInKarot(i) == 1;
        range.Color = KarotColor(i);
    }
}
