#include "core/analysis/ConcentrationOutput.h"

#include "core/analysis/PeakHeights.h"
#include "core/logging/KarotCycleResult.h"
#include "core/spectrum/ChartLock.h"

#include <QMutexLocker>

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
            return SpanTopHeight(package, startCode, endCode);
        });
    }
    last_ = analyser_.Analyse(heights, result.Time);
    for (TCompositionOutput* output : outputs_)
        output->TakeComposition(last_);
}
