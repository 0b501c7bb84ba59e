#include "core/analysis/AnalysisScanPoints.h"

#include "core/analysis/PeakHeights.h"
#include "core/link/CodePackage.h"
#include "core/logging/LoggingTable.h"

#include <QMutexLocker>

#include <utility>
#include <vector>

namespace {

// A logging range's value reads its own codes and up to six codes past its end.
constexpr unsigned kCodesPastRange = 6;

} // namespace

bool MarkAnalysisScanPoints(TCodePackage& package, const TGasLibrary& library) {
    std::vector<std::pair<unsigned, unsigned>> kept;
    for (int i = 0; i < KarotCount(); ++i)
        kept.emplace_back(KarotStartCode(i), KarotEndCode(i) + kCodesPastRange);
    const auto inLoggingRange = [&kept](unsigned code) {
        for (const auto& [first, last] : kept) {
            if (code >= first && code <= last)
                return true;
        }
        return false;
    };

    QMutexLocker lock(&package.PackageLock);
    for (const TMassSpan& span : LibraryMassSpans(library, CalibrationRanges())) {
        unsigned k = 0;
        for (unsigned c = span.StartCode; c <= span.EndCode; ++c, ++k) {
            if (c >= unsigned(TCodePackage::kTableSize) || inLoggingRange(c))
                continue;
            if (k % 2 == 1)
                package.ScanPoint(int(c)).SetScanFlag(1);
        }
    }
    return true;
}
