#include "core/analysis/PeakHeights.h"

#include "core/calibration/CalibrTable.h"
#include "core/link/MassCodes.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

namespace {

// The span and the top of a mass through one range's scale, before the range's ends are looked
// at: the top is the middle of the span, 0.3 of its length off each end (m/z - 0.2 ...
// m/z + 0.2), and the whole span but its first code when the span is too short to leave a middle.
TMassSpan SpanAtScale(int mass, float scale) {
    const float m = float(mass);
    TMassSpan span;
    span.Mass = mass;
    span.StartCode = MassToCode(m - 0.5f, scale);
    span.EndCode = MassToCode(m + 0.5f, scale);
    const unsigned length = span.EndCode - span.StartCode;
    const unsigned margin = (length * 3 + 5) / 10;
    if (length < 4) {
        span.TopFirstCode = span.StartCode + 1;
        span.TopLastCode = span.EndCode;
    } else {
        span.TopFirstCode = span.StartCode + margin;
        span.TopLastCode = span.EndCode - margin;
    }
    return span;
}

// The span of a mass in the first range that holds its whole top.
std::optional<TMassSpan> SpanInRanges(int mass, const std::vector<TCalibrData>& ranges) {
    for (const TCalibrData& range : ranges) {
        const float scale = range.MassScale();
        if (!(scale > 0.0f))
            continue;
        TMassSpan span = SpanAtScale(mass, scale);
        if (span.TopFirstCode < range.StartCode() || span.TopLastCode > range.EndCode() ||
            span.TopFirstCode > span.TopLastCode)
            continue;
        span.StartCode = std::max<unsigned>(span.StartCode, range.StartCode());
        span.EndCode = std::min<unsigned>(span.EndCode, range.EndCode());
        return span;
    }
    return std::nullopt;
}

} // namespace

std::vector<TMassSpan> LibraryMassSpans(const TGasLibrary& library,
                                        const std::vector<TCalibrData>& ranges) {
    std::set<int> masses;
    for (const TLibraryGas& gas : library.Gases) {
        for (const auto& pair : gas.Pattern)
            masses.insert(pair.first);
    }
    std::vector<TMassSpan> spans;
    for (int mass : masses) {
        if (const std::optional<TMassSpan> span = SpanInRanges(mass, ranges))
            spans.push_back(*span);
    }
    return spans;
}

std::map<int, double> PeakHeights(const std::vector<TMassSpan>& spans, const TSpanHeight& height) {
    std::map<int, double> heights;
    for (const TMassSpan& span : spans) {
        const float h = height(span.TopFirstCode, span.TopLastCode);
        if (!std::isnan(h))
            heights.emplace_hint(heights.end(), span.Mass, double(h));
    }
    return heights;
}

std::vector<TCalibrData> CalibrationRanges() {
    std::vector<TCalibrData> ranges;
    for (unsigned i = 0; i < CalibrCount(); ++i)
        ranges.push_back(CalibrAt(int(i)));
    return ranges;
}
