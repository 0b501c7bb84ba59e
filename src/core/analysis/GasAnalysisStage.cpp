#include "core/analysis/GasAnalysisStage.h"

#include "core/analysis/PeakHeights.h"
#include "core/analysis/SweptHeights.h"
#include "core/link/CodePackage.h"

TGasAnalysisStage::TGasAnalysisStage(TGasLibrary library, TNoiseModel noise)
    : analyser_(std::move(library), noise) {}

void TGasAnalysisStage::Complete(TCodePackage& package, TCycleRecord& record) {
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
            record.SweepAwaited = true;
        }
        return;
    }
    // The pass that was found incomplete ends before its values make a composition: the first
    // one comes from a whole pass over the points now loaded.
    if (awaiting_ && passes == incompleteAtPass_)
        return;
    last_ = analyser_.Analyse(*heights, record.Time);
    composedAtPass_ = passes;
    composedSinceLoad_ = true;
    awaiting_ = false;
    record.Composition = last_;
}
