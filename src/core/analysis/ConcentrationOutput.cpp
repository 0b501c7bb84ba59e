#include "core/analysis/ConcentrationOutput.h"

#include "core/analysis/PeakHeights.h"
#include "core/link/CodePackage.h"
#include "core/logging/KarotCycleResult.h"
#include "core/logging/SpanPeak.h"
#include "core/spectrum/ChartLock.h"

#include <QMutexLocker>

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

TConcentrationOutput::TConcentrationOutput(TGasLibrary library, TNoiseModel noise)
    : analyser_(std::move(library), noise) {}

void TConcentrationOutput::AddOutput(TCompositionOutput* output) {
    if (output)
        outputs_.push_back(output);
}

void TConcentrationOutput::AddOwnedOutput(std::unique_ptr<TCompositionOutput> output) {
    if (!output)
        return;
    outputs_.push_back(output.get());
    owned_.push_back(std::move(output));
}

void TConcentrationOutput::Take(const TKarotCycleResult& result) {
    if (!result.Package)
        return;
    TCodePackage& package = *result.Package;
    // The calibration may change between runs: the spans follow it at every cycle.
    const std::vector<TMassSpan> spans = LibraryMassSpans(analyser_.Library(), CalibrationRanges());
    std::map<int, double> heights;
    {
        QMutexLocker chart(&ChartLock());
        heights = PeakHeights(spans, [&package](unsigned startCode, unsigned endCode) {
            const auto [first, last] = PeakTop(startCode, endCode);
            return MeasureSpanPeak(package, first, last).Peak;
        });
    }
    last_ = analyser_.Analyse(heights, result.Time);
    for (TCompositionOutput* output : outputs_)
        output->TakeComposition(last_);
}
