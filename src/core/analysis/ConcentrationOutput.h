#pragma once

#include "core/analysis/CompositionOutput.h"
#include "core/analysis/GasAnalysis.h"
#include "core/logging/CycleOutput.h"

#include <memory>
#include <vector>

// The gas analysis as an output of the logging run: every cycle, the peak height of each m/z of
// the gas library that the calibration covers, the concentrations fitted to them, and the
// composition handed to its own outputs (the window "Состав газа", the .ppm.csv file, WITS...),
// in registration order.
//
// The height is the highest scanned point within 0.2 a.m.u. of the m/z (MeasureSpanPeak's Peak
// over the middle of the span), not the logging ranges' average with the points past the span:
// with every m/z scanned side by side, the points half a mass away lie on the flank of the next
// m/z (a peak is about half a mass wide), and either rule would put a share of m/z 28's nitrogen
// onto m/z 27 and 29 and of every large peak onto its neighbours. A logging range's first point,
// counted longer, lies on a span's edge and stays out too.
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

    // The composition of the last cycle (empty before the first).
    const TGasComposition& Last() const { return last_; }

private:
    TGasAnalyser analyser_;
    std::vector<TCompositionOutput*> outputs_;
    std::vector<std::unique_ptr<TCompositionOutput>> owned_;
    TGasComposition last_;
};
