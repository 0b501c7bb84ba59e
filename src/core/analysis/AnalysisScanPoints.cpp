#include "core/analysis/AnalysisScanPoints.h"

#include "core/analysis/PeakHeights.h"
#include "core/link/CodePackage.h"
#include "core/logging/LoggingTable.h"

#include <QMutexLocker>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// A logging range's value (MeasureSpanPeak) reads its own codes and the neighbours of the code
// just past its end: up to five codes above that code and five below it, which reaches below
// the range's start when the range is narrower than five codes.
constexpr unsigned kNeighbourCodes = 5;

std::pair<unsigned, unsigned> MeasuredCodes(unsigned startCode, unsigned endCode) {
    const unsigned past = std::max(startCode + 1, endCode + 1);
    const unsigned below = past > kNeighbourCodes ? past - kNeighbourCodes : 0;
    return {std::min(startCode, below), past + kNeighbourCodes};
}

} // namespace

bool MarkAnalysisScanPoints(TCodePackage& package, const TGasLibrary& library) {
    std::vector<std::pair<unsigned, unsigned>> kept;
    for (int i = 0; i < KarotCount(); ++i)
        kept.push_back(MeasuredCodes(KarotStartCode(i), KarotEndCode(i)));
    const auto inLoggingRange = [&kept](unsigned code) {
        for (const auto& [first, last] : kept) {
            if (code >= first && code <= last)
                return true;
        }
        return false;
    };

    QMutexLocker lock(&package.PackageLock);
    for (const TMassSpan& span : LibraryMassSpans(library, CalibrationRanges())) {
        // Only the top is read (SweptPeakHeights): every second code of the span, counted from
        // its start, 0.1 a.m.u. apart on a peak about 0.5 a.m.u. wide, so the highest of them
        // lies within 0.05 a.m.u. of the peak's centre.
        for (unsigned c = span.TopFirstCode; c <= span.TopLastCode; ++c) {
            if (c >= unsigned(TCodePackage::kTableSize) || inLoggingRange(c))
                continue;
            if ((c - span.StartCode) % 2 == 1)
                package.ScanPoint(int(c)).SetScanFlag(1);
        }
    }
    return true;
}
