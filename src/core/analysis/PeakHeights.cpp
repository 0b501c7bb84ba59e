#include "core/analysis/PeakHeights.h"

#include "core/calibration/CalibrTable.h"
#include "core/link/CodePackage.h"
#include "core/link/MassCodes.h"
#include "core/logging/SpanPeak.h"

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

namespace {

// The middle of an m/z's span (m/z - 0.2 ... m/z + 0.2 of the span's m/z - 0.5 ... m/z + 0.5),
// as MeasureSpanPeak takes it (the codes after startCode up to endCode).
std::pair<unsigned, unsigned> PeakTop(unsigned startCode, unsigned endCode) {
    const unsigned length = endCode - startCode;
    const unsigned margin = (length * 3 + 5) / 10;
    if (length < 4)
        return {startCode, endCode};
    return {startCode + margin - 1, endCode - margin};
}

} // namespace

float SpanTopHeight(TCodePackage& package, unsigned startCode, unsigned endCode) {
    const auto [first, last] = PeakTop(startCode, endCode);
    double sum = 0.0;
    int count = 0;
    for (unsigned c = first + 1; c <= last && c < unsigned(TCodePackage::kTableSize); ++c) {
        if (package.PointScanFlag(int(c)) != 0) {
            sum += package.PointIntensity(int(c));
            ++count;
        }
    }
    return count > 0 ? float(sum / count) : MeasureSpanPeak(package, first, last).Peak;
}

std::vector<TCalibrData> CalibrationRanges() {
    std::vector<TCalibrData> ranges;
    for (unsigned i = 0; i < CalibrCount(); ++i)
        ranges.push_back(CalibrAt(int(i)));
    return ranges;
}
