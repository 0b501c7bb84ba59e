#pragma once

#include "core/analysis/CompositionOutput.h"
#include "core/analysis/GasAnalysis.h"
#include "core/logging/CycleOutput.h"

#include <memory>
#include <vector>

// The gas analysis as an output of the logging run: once per new sweep of the analysis masses,
// the peak height of each m/z of the gas library that the calibration covers, the
// concentrations fitted to them, and the composition handed to its own outputs (the window
// "Состав газа", the .ppm.csv file, WITS, the ratios, the alarms, the calibration's steps), in
// registration order.
//
// A composition needs a complete sweep: from a cycle that finds a scanned point of the analysis
// masses not measured since the points were loaded (a run's start, any new load) until the board
// has completed the pass that was under way and every such point has a value, a cycle makes none
// and the outputs hear only that one is awaited (AwaitSweep, once). After that a cycle makes one
// only when the board has completed a pass since the last composition: the cycle is faster than
// a sweep, and a cycle without a new pass would hand the same heights on again as if they were a
// new measurement. The logging ranges keep their own cycle.
//
// The height is the highest scanned point within 0.2 a.m.u. of the m/z (SweptPeakHeights), in
// the values the board measured before the null line, not the logging ranges' average with the
// points past the span: with every m/z scanned side by side, the points half a mass away lie on
// the flank of the next m/z (a peak is about half a mass wide), and either rule would put a share
// of m/z 28's nitrogen onto m/z 27 and 29 and of every large peak onto its neighbours.
class TConcentrationOutput : public TKarotCycleOutput {
public:
    explicit TConcentrationOutput(TGasLibrary library, TNoiseModel noise = {});

    // Adds a taker of every composition after those added before; not owned, it must outlive
    // this output or be removed from the run with it.
    void AddOutput(TCompositionOutput* output);
    // The same for a taker this output owns from now on.
    void AddOwnedOutput(std::unique_ptr<TCompositionOutput> output);

    void Take(const TKarotCycleResult& result) override;

    // Fits the next cycles with a calibration with standard gases, or (nullopt) the library.
    void SetCalibration(std::optional<TCalibratedResponses> calibration) {
        analyser_.SetCalibration(std::move(calibration));
    }
    const std::optional<TCalibratedResponses>& Calibration() const {
        return analyser_.Calibration();
    }
    const TGasLibrary& Library() const { return analyser_.Library(); }

    // The last composition (empty before the first).
    const TGasComposition& Last() const { return last_; }

private:
    TGasAnalyser analyser_;
    std::vector<TCompositionOutput*> outputs_;
    std::vector<std::unique_ptr<TCompositionOutput>> owned_;
    TGasComposition last_;
    // The board's pass count at the last composition, and whether that composition came from the
    // points loaded now (false from the first cycle that found a sweep incomplete).
    quint64 composedAtPass_ = 0;
    bool composedSinceLoad_ = false;
    bool awaiting_ = false;        // AwaitSweep told, no composition since
    quint64 incompleteAtPass_ = 0; // the pass count when a sweep was last found incomplete
};
