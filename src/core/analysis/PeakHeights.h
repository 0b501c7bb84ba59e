#pragma once

#include "core/analysis/GasLibrary.h"
#include "core/calibration/CalibrRange.h"

#include <functional>
#include <map>
#include <vector>

// The peak heights the analysis needs from one cycle's spectrum. Every integer m/z of the
// library's patterns that a calibrated range covers becomes a span of codes, m/z - 0.5 ...
// m/z + 0.5 through the scale of the first range that covers the m/z (the range order of the
// calibration table), kept within that range's codes; the caller's rule gives the height of
// the span (the logging cycle's peak with its neighbours). Masses no range covers are left out:
// they are not scanned.

using TSpanHeight = std::function<float(unsigned startCode, unsigned endCode)>;

struct TMassSpan {
    int Mass = 0;
    unsigned StartCode = 0;
    unsigned EndCode = 0;
};

// The spans of the library's masses over the given ranges, by ascending m/z.
std::vector<TMassSpan> LibraryMassSpans(const TGasLibrary& library,
                                        const std::vector<TCalibrData>& ranges);

// The height of every span: m/z -> height.
std::map<int, double> PeakHeights(const std::vector<TMassSpan>& spans, const TSpanHeight& height);

// The height of one m/z's span in the package's current spectrum: the mean of the scanned points
// over the middle of the span (m/z - 0.2 ... m/z + 0.2 of m/z - 0.5 ... m/z + 0.5, the codes
// after startCode as MeasureSpanPeak counts them); the highest point when none there is scanned.
// The caller holds ChartLock where the scan may change the spectrum.
class TCodePackage;
float SpanTopHeight(TCodePackage& package, unsigned startCode, unsigned endCode);

// The ranges of the program's calibration table, in its order.
std::vector<TCalibrData> CalibrationRanges();
