/*
 * Reads the peak heights from the code package's scanned points while holding the chart and
 * package locks. The whole result is refused when any scanned point of a top is still unmeasured.
 */
#include "core/analysis/SweptHeights.h"

#include "core/link/CodePackage.h"
#include "core/link/MassCodes.h"
#include "core/spectrum/ChartLock.h"

#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <limits>

std::optional<std::map<int, double>> SweptPeakHeights(TCodePackage& package,
                                                      const std::vector<TMassSpan>& spans) {
    QMutexLocker chart(&ChartLock());
    QMutexLocker lock(&package.PackageLock);
    bool complete = true;
    const std::map<int, double> heights =
        PeakHeights(spans, [&package, &complete](unsigned first, unsigned last) {
            float peak = std::numeric_limits<float>::quiet_NaN();
            // Codes past kLastMassCode are clipped, and unscanned points are skipped, so a top
            // with no scanned point stays NaN.
            for (unsigned c = first; c <= std::min(last, kLastMassCode); ++c) {
                if (!package.ScanPoint(int(c)).ScanFlag())
                    continue;
                const float value = package.MeasuredValue(int(c));
                // An unmeasured point marks the sweep incomplete, but the highest measured value
                // is still kept.
                if (std::isnan(value))
                    complete = false;
                else if (std::isnan(peak) || value > peak)
                    peak = value;
            }
            return peak;
        });
    if (!complete)
        return std::nullopt;
    return heights;
}
