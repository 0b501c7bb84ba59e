#pragma once

#include "core/analysis/GasLibrary.h"

#include <QString>

#include <map>
#include <vector>

// Whether the zero gas was clean. Whatever the zero's heights hold at masses the zero gas does not
// give becomes a background that every later cycle loses: a zero taken with methane still in the
// line makes the same methane read 0 afterwards. So a zero is first looked at for the peaks of
// other gases.
//
// The zero gas explains its own gases' peaks (air: nitrogen, oxygen, argon and CO2; nitrogen:
// nitrogen), the air ratios' masses beside them, residual water (a vacuum system's background
// the zero is there to take), and at every other mass the analyser's background. The background's
// level is read at the scanned masses no gas of the library gives; a mass stands clearly above it
// when its height exceeds kZeroBackgroundFactor times that level plus kZeroNoiseSigmas times the
// counting noise of that level (a background drifts and differs from mass to mass by a factor of
// about two). A gas shows when every peak of its own (one no gas of the zero gives, at least a
// tenth of its highest such peak) that was scanned stands clearly above: one stray peak or the
// flank of a large neighbour does not make a gas.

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
std::vector<TForeignGas> ForeignGasesInZero(const std::map<int, double>& mean,
                                            const QString& zeroGas, const TGasLibrary& library);

// "C1 (m/z 13: 4903 при фоне не выше 312)", one gas a line.
QString ForeignGasesText(const std::vector<TForeignGas>& gases);
