#pragma once

#include "core/analysis/GasLibrary.h"
#include "core/gascalibration/CycleAverage.h"

#include <QString>

#include <map>
#include <vector>

// Whether the zero gas was clean. Whatever the zero's heights hold at masses the zero gas does not
// give becomes a background that every later cycle loses: a zero taken with methane still in the
// line makes the same methane read 0 afterwards. So a zero is first looked at for the peaks of
// other gases.
//
// The zero gas explains its own gases' peaks (air: nitrogen, oxygen, argon and CO2; nitrogen:
// nitrogen), the air ratios' masses beside them and residual water (a vacuum system's background
// the zero is there to take). At every other mass it explains:
//  - what the mass filter lets through of its highest peak (the flanks of that peak and its
//    scattered ions, which reach the masses near it): kZeroAbundance of that peak's height (the
//    simulated analyser has 1.4e-5 of nitrogen's 28 at m/z 13, the flank of nitrogen's 14);
//  - the analyser's background, whose level is read at the scanned masses no gas of the library
//    gives: kZeroBackgroundFactor times the highest of them (a background drifts and differs from
//    mass to mass by a factor of about two);
//  - the noise: kZeroNoiseSigmas times the standard deviation of the mass's height over the
//    step's cycles.
// A mass stands clearly above when its mean height exceeds the sum. A gas shows when every peak of
// its own (one no gas of the zero gives, at least a tenth of its highest such peak) that was
// scanned stands clearly above: one stray peak or the flank of a large neighbour does not make a
// gas.

inline constexpr double kZeroAbundance = 2e-5;
inline constexpr double kZeroBackgroundFactor = 3.0;
inline constexpr double kZeroNoiseSigmas = 5.0;

struct TForeignGas {
    QString Gas;
    int Mass = 0;         // its highest own peak
    double Height = 0.0;  // the zero's height there
    double Allowed = 0.0; // the most the zero gas explains there
};

// The gases other than the zero gas's own whose peaks stand clearly above what the zero gas
// explains, in library order.
std::vector<TForeignGas> ForeignGasesInZero(const TCycleAverage& cycles, const QString& zeroGas,
                                            const TGasLibrary& library);

// "C1 (m/z 13: высота 430 при допустимой 159)", one gas a line.
QString ForeignGasesText(const std::vector<TForeignGas>& gases);
