#pragma once

#include "core/analysis/GasComposition.h"
#include "core/analysis/GasRatios.h"

#include <QString>
#include <QStringList>

#include <array>

// What the ratio window draws of one cycle: Wh, Bh and Ch against time on a logarithmic axis,
// and C1/C2 ... C1/C5 on the Pixler panel. A ratio without a value, or one a logarithmic axis
// cannot show (0 when the numerator's gases are all below their limits), is a gap (NaN), never a
// point at 0 or at infinity.

enum TRatioCurve : int { kCurveWh, kCurveBh, kCurveCh, kRatioCurveCount };
enum TPixlerRatio : int { kPixlerC1C2, kPixlerC1C3, kPixlerC1C4, kPixlerC1C5, kPixlerCount };

struct TRatioPoint {
    double Time = 0.0; // day count of the cycle (core/text/DayCount.h)
    std::array<double, kRatioCurveCount> Curves{};
    std::array<double, kPixlerCount> Pixler{};
};

// The value to plot on a logarithmic axis: NaN when the ratio has no value or is not positive.
double RatioPlotValue(const TRatioValue& ratio);
TRatioPoint RatioPointOf(const TGasComposition& composition, const TGasRatios& ratios);

// "Wh", "Bh", "Ch" and "C1/C2" ... "C1/C5".
QString RatioCurveName(int curve);
QString PixlerRatioName(int ratio);

// The boundaries drawn across the curves: Wh 0.5, 17.5, 40; Bh 100; Ch 0.5.
struct TBandLine {
    int Curve;
    double Value;
};
inline constexpr std::array<TBandLine, 5> kBandLines = {
    {{kCurveWh, 0.5}, {kCurveWh, 17.5}, {kCurveWh, 40.0}, {kCurveBh, 100.0}, {kCurveCh, 0.5}}};

// Pixler's productive zones of C1/C2: 2 ... 15 oil, 15 ... 65 gas.
struct TPixlerZone {
    int Ratio;
    double Lower;
    double Upper;
    bool Gas; // false: oil
};
inline constexpr std::array<TPixlerZone, 2> kPixlerZones = {
    {{kPixlerC1C2, 2.0, 15.0, false}, {kPixlerC1C2, 15.0, 65.0, true}}};

// The current bands in words, one line per ratio: "Wh = 15,25: газ"; "Wh: нет значения" when
// the ratio has none. Numbers in the locale's form.
QStringList RatioBandLines(const TGasRatios& ratios);
