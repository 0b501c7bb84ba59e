#pragma once

#include "core/analysis/GasLibrary.h"
#include "core/calibration/CalibrRange.h"

#include <functional>
#include <map>
#include <vector>

// The peak heights the analysis needs from one cycle's spectrum. Every integer m/z of the
// library's patterns becomes a span of codes, m/z - 0.5 ... m/z + 0.5 through the scale of the
// calibrated range it is read in, and the top of its peak, the codes within 0.2 a.m.u. of the
// m/z, where its height is read (the caller's rule). The top stays centred on the m/z: the range
// a mass is read in is the first of the table's order that holds its whole top, and a mass whose
// top no range holds (no range covers it, or a range's end cuts into it) is left out, as a mass
// not scanned is. The span is kept within that range's codes; a run scans its top for the mass.

using TSpanHeight = std::function<float(unsigned firstCode, unsigned lastCode)>;

struct TMassSpan {
    int Mass = 0;
    unsigned StartCode = 0;
    unsigned EndCode = 0;
    // The codes the height is read over, both included.
    unsigned TopFirstCode = 0;
    unsigned TopLastCode = 0;
};

// The spans of the library's masses over the given ranges, by ascending m/z.
std::vector<TMassSpan> LibraryMassSpans(const TGasLibrary& library,
                                        const std::vector<TCalibrData>& ranges);

// The height of every span, the rule asked for its top: m/z -> height. A height that is not a
// number (the rule found no scanned point there) leaves its mass out.
std::map<int, double> PeakHeights(const std::vector<TMassSpan>& spans, const TSpanHeight& height);

// The ranges of the program's calibration table, in its order.
std::vector<TCalibrData> CalibrationRanges();
