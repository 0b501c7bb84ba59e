#include "core/analysis/PeakHeights.h"

#include "core/calibration/CalibrTable.h"
#include "core/link/MassCodes.h"

#include <algorithm>
#include <set>

std::vector<TMassSpan> LibraryMassSpans(const TGasLibrary& library,
                                        const std::vector<TCalibrData>& ranges) {
    std::set<int> masses;
    for (const TLibraryGas& gas : library.Gases) {
        for (const auto& pair : gas.Pattern)
            masses.insert(pair.first);
    }
    std::vector<TMassSpan> spans;
    for (int mass : masses) {
        const float m = float(mass);
        const auto covering = std::find_if(ranges.begin(), ranges.end(), [&](const TCalibrData& r) {
            return r.StartMass() <= m && m <= r.EndMass();
        });
        if (covering == ranges.end())
            continue;
        const float scale = covering->MassScale();
        if (!(scale > 0.0f))
            continue;
        TMassSpan span;
        span.Mass = mass;
        span.StartCode = std::max<unsigned>(MassToCode(m - 0.5f, scale), covering->StartCode());
        span.EndCode = std::min<unsigned>(MassToCode(m + 0.5f, scale), covering->EndCode());
        if (span.StartCode > span.EndCode)
            continue;
        spans.push_back(span);
    }
    return spans;
}

std::map<int, double> PeakHeights(const std::vector<TMassSpan>& spans, const TSpanHeight& height) {
    std::map<int, double> heights;
    for (const TMassSpan& span : spans)
        heights.emplace_hint(heights.end(), span.Mass,
                             double(height(span.StartCode, span.EndCode)));
    return heights;
}

std::vector<TCalibrData> CalibrationRanges() {
    std::vector<TCalibrData> ranges;
    for (unsigned i = 0; i < CalibrCount(); ++i)
        ranges.push_back(CalibrAt(int(i)));
    return ranges;
}
