#include "core/analysis/ConcentrationOutput.h"

#include "core/analysis/PeakHeights.h"
#include "core/analysis/SweptHeights.h"
#include "core/link/CodePackage.h"
#include "core/logging/KarotCycleResult.h"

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
    // Read before the heights: a pass that ends while they are read counts at the next cycle.
    const quint64 passes = package.PassCount();
    if (composedSinceLoad_ && passes == composedAtPass_)
        return;
    // The calibration may change between runs: the spans follow it at every cycle.
    const std::vector<TMassSpan> spans = LibraryMassSpans(analyser_.Library(), CalibrationRanges());
    const std::optional<std::map<int, double>> heights = SweptPeakHeights(package, spans);
    if (!heights) {
        composedSinceLoad_ = false;
        incompleteAtPass_ = passes;
        if (!awaiting_) {
            awaiting_ = true;
            for (TCompositionOutput* output : outputs_)
                output->AwaitSweep();
        }
        return;
    }
    // The pass that was found incomplete ends before its values make a composition: the first
    // one comes from a whole pass over the points now loaded.
    if (awaiting_ && passes == incompleteAtPass_)
        return;
    last_ = analyser_.Analyse(*heights, result.Time);
    composedAtPass_ = passes;
    composedSinceLoad_ = true;
    awaiting_ = false;
    for (TCompositionOutput* output : outputs_)
        output->TakeComposition(last_);
}
