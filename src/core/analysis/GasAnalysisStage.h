#pragma once

#include "core/analysis/GasAnalysis.h"
#include "core/cycle/CycleStage.h"

// The gas analysis as a stage of the logging cycle: once per new sweep of the analysis masses,
// the peak height of each m/z of the gas library that the calibration covers, the
// concentrations fitted to them, and the composition put into the cycle's record for the
// outputs ("Состав газа", the .ppm.csv file, WITS, the ratios, the alarms, the calibration's
// steps). The composition is computed here once per cycle; no output measures a peak again.
//
// A composition needs a complete sweep: from a cycle that finds a scanned point of the analysis
// masses not measured since the points were loaded (a run's start, any new load) until the board
// has completed the pass that was under way and every such point has a value, a cycle makes none
// and its record says once that one is awaited (SweepAwaited). After that a cycle makes one only
// when the board has completed a pass since the last composition: the cycle is faster than a
// sweep, and a cycle without a new pass would hand the same heights on again as if they were a
// new measurement. The logging ranges keep their own cycle.
//
// The height is the highest scanned point within 0.2 a.m.u. of the m/z (SweptPeakHeights), in
// the values the board measured before the null line, not the logging ranges' average with the
// points past the span: with every m/z scanned side by side, the points half a mass away lie on
// the flank of the next m/z (a peak is about half a mass wide), and either rule would put a share
// of m/z 28's nitrogen onto m/z 27 and 29 and of every large peak onto its neighbours.
class TGasAnalysisStage : public TCycleStage {
public:
    explicit TGasAnalysisStage(TGasLibrary library, TNoiseModel noise = {});

    void Complete(TCodePackage& package, TCycleRecord& record) override;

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
    TGasComposition last_;
    // The board's pass count at the last composition, and whether that composition came from the
    // points loaded now (false from the first cycle that found a sweep incomplete).
    quint64 composedAtPass_ = 0;
    bool composedSinceLoad_ = false;
    bool awaiting_ = false;        // SweepAwaited told, no composition since
    quint64 incompleteAtPass_ = 0; // the pass count when a sweep was last found incomplete
};
