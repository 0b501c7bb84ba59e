#include "core/logging/SpanPeak.h"

#include "core/link/CodePackage.h"
#include "core/spectrum/SpectrumSeries.h"

#include <algorithm>

namespace {

constexpr unsigned kLastCode = unsigned(TCodePackage::kTableSize) - 1;

// Codes outside the point table read as no intensity.
float IntensityAt(TCodePackage& package, unsigned code) {
    return code <= kLastCode ? package.PointIntensity(int(code)) : 0.0f;
}

} // namespace

TSpanPeak MeasureSpanPeak(TCodePackage& package, unsigned startCode, unsigned endCode) {
    TSpanPeak peak;
    // Past the table every code reads 0, which is never a new peak.
    const unsigned last = std::min(endCode, kLastCode);
    for (unsigned c = startCode + 1; c <= last; ++c)
        peak.Peak = std::max(peak.Peak, IntensityAt(package, c));
    const unsigned past = std::max(startCode + 1, endCode + 1);
    const float above = IntensityAt(package, FirstScannedInRange(package, past + 1, past + 5));
    const float below =
        IntensityAt(package, LastScannedInRange(package, past - 1, past > 5 ? past - 5 : 0));
    const float inner = peak.Peak + above;
    const float sum = below + inner;
    peak.Value = sum / 3.0f;
    return peak;
}
