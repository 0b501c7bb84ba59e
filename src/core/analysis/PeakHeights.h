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

// The ranges of the program's calibration table, in its order.
std::vector<TCalibrData> CalibrationRanges();
