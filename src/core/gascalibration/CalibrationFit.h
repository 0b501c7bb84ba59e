#pragma once

#include "core/analysis/GasLibrary.h"
#include "core/gascalibration/GasCalibration.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <map>
#include <vector>

// The steps of a calibration with standard gases, each from the heights averaged over its cycles.
//
// The responses follow from what the calibration has measured, worked out anew after every step
// so the steps can come in any order:
//  1. A certified cylinder: the library's patterns, each scaled by a factor of its own and all by
//     one mass-dependent transmission (m/z / 28)^p, fitted to the cylinder's heights (the balance
//     gas counted with the rest) robustly. The transmission comes from the gases' library
//     sensitivities relative to each other, not from the fragment ratios within each gas, which
//     differ between ion sources far more; a peak the library does not know (methane's 12 under
//     CO2's) bends neither it nor the scales. The gases not in the cylinder take the library's
//     pattern with that transmission and the scale of nitrogen (else the middle of the
//     cylinder's gases). The peaks the zero measured against an air gas's main peak take that
//     peak's transmission.
//  2. A pure gas replaces its gas's response by what it measures; at the masses nitrogen shares
//     with it the pattern keeps its shape, scaled to the measured masses.
//  3. The cylinder once more: its heights less what its purely measured gases give there are
//     shared out among its other gases, each gas's response at a mass its share of that mass's
//     height (shares in proportion to what the responses so far give, each gas's scale held
//     within about 5 % of the one common to all where the heights cannot tell it, as with the
//     isomers), so the cylinder's certified values come out of the analysis exactly and a
//     measured response stays as measured.
// Every height is first less the zero's backgrounds and air ratios.

// The zero step: the backgrounds of the masses the zero gas (air: nitrogen, oxygen, argon, CO2;
// or nitrogen) does not give, and the air ratios whose reference peak it gives.
TZeroRecord MakeZeroRecord(const std::map<int, double>& mean, const QString& zeroGas,
                           const TGasLibrary& library, const QDateTime& time);

// Works the responses out from the calibration's zero, span and pure-gas records. False with
// *error (in words for the operator) when the records cannot give them; the calibration is then
// as it was.
bool RecomputeResponses(TGasCalibration& calibration, const TGasLibrary& library, QString* error);

// The steps: each stores its record (replacing the previous one of its kind), works the
// responses out and dates the calibration; false with *error and the calibration as it was when
// the step cannot be used.
bool ApplyZero(TGasCalibration& calibration, const TZeroRecord& zero, const TGasLibrary& library,
               QString* error);
bool ApplySpan(TGasCalibration& calibration, const TCylinder& cylinder,
               const std::map<int, double>& mean, const QDateTime& time, const TGasLibrary& library,
               QString* error);
bool ApplyPureGas(TGasCalibration& calibration, const QString& gas, double ppm,
                  const std::map<int, double>& mean, const QDateTime& time,
                  const TGasLibrary& library, QString* error);

// The verification: the cylinder measured as an unknown with the calibration; every certified
// gas with what the analysis makes of it.
TVerification VerifyCylinder(const TGasCalibration& calibration, const TCylinder& cylinder,
                             const std::map<int, double>& mean, const QDateTime& time,
                             const TGasLibrary& library);

// A verification as the window and the tool store it: the cylinder measured as an unknown and
// the result kept with the calibration. A cylinder of a stored name must come with the stored
// certificate: a verification never changes a stored certificate (EditCylinder does, as a change
// of the calibration); a new name adds the cylinder. False with *error and the calibration as it
// was otherwise, or when there are no responses to verify.
bool ApplyVerification(TGasCalibration& calibration, const TCylinder& cylinder,
                       const std::map<int, double>& mean, const QDateTime& time,
                       const TGasLibrary& library, QString* error);

// The operator's edit of a stored certificate (or a new cylinder's): the responses worked out
// again with it and the calibration dated `time`, so that storing it keeps the previous file.
bool EditCylinder(TGasCalibration& calibration, const TCylinder& cylinder, const QDateTime& time,
                  const TGasLibrary& library, QString* error);

// How a step's fitted sensitivity of a gas compares with the library's: its sensitivity relative
// to nitrogen's on the instrument over the same ratio in the library (1: as the library says). A
// cylinder's gases are taken from its fit (relative to its nitrogen, else to the scale common to
// its gases), a pure gas from its heights against its balance nitrogen's.
struct TGasSensitivity {
    QString Gas;
    double RelativeToLibrary = 1.0;
};
// Far from the library: more than this factor either way (a power of ten mistyped, the wrong
// cylinder, the wrong gas).
inline constexpr double kPlausibleSensitivityFactor = 3.0;
// The sensitivities of `gases` as the calibration's span and pure-gas records give them (a gas
// with a pure record by that record); a gas neither gives is left out.
std::vector<TGasSensitivity> FittedSensitivities(const TGasCalibration& calibration,
                                                 const QStringList& gases,
                                                 const TGasLibrary& library);
// Those of them far from the library.
std::vector<TGasSensitivity> ImplausibleSensitivities(const TGasCalibration& calibration,
                                                      const QStringList& gases,
                                                      const TGasLibrary& library);
// "C1: чувствительность в 10,0 раза ниже, чем по библиотеке газов", one gas a line.
QString SensitivitiesText(const std::vector<TGasSensitivity>& gases);

// The gases a step watches: the zero gas's (air: N2, O2, Ar; nitrogen: N2), a cylinder's
// (certified and balance), a pure gas.
QStringList ZeroGasNames(const QString& zeroGas);

// The relative spread of each gas's signal (the height of its base peak in the library) over a
// step's cycles, as a fraction, in the order of `gases`; a gas not in the library or whose base
// peak is not scanned is left out.
struct TGasSpread {
    QString Gas;
    double Spread = 0.0;
};
class TCycleAverage;
std::vector<TGasSpread> GasSignalSpreads(const TCycleAverage& average, const QStringList& gases,
                                         const TGasLibrary& library);
