/*
 * Maps a composition's ratios to plot points, names the curves and Pixler ratios, and words the
 * current bands. A value a logarithmic axis cannot show becomes NaN, so the plot leaves a gap.
 */
#include "core/analysis/RatioCurves.h"

#include "core/text/DayCount.h"

#include <QLocale>

#include <cmath>
#include <limits>

double RatioPlotValue(const TRatioValue& ratio) {
    // The negated comparison also catches NaN, so 0, negatives and NaN all become gaps.
    if (!ratio.Valid || !std::isfinite(ratio.Value) || !(ratio.Value > 0.0))
        return std::numeric_limits<double>::quiet_NaN();
    return ratio.Value;
}

TRatioPoint RatioPointOf(const TGasComposition& composition, const TGasRatios& r) {
    TRatioPoint point;
    point.Time = DayCountFromDateTime(composition.Time);
    point.Curves = {RatioPlotValue(r.Wh), RatioPlotValue(r.Bh), RatioPlotValue(r.Ch)};
    point.Pixler = {RatioPlotValue(r.C1C2), RatioPlotValue(r.C1C3), RatioPlotValue(r.C1C4),
                    RatioPlotValue(r.C1C5)};
    return point;
}

QString RatioCurveName(int curve) {
    switch (curve) {
    case kCurveWh:
        return QStringLiteral("Wh");
    case kCurveBh:
        return QStringLiteral("Bh");
    case kCurveCh:
        return QStringLiteral("Ch");
    }
    return QString();
}

QString PixlerRatioName(int ratio) {
    // Index 0 gives "C1/C2" and 3 gives "C1/C5". Anything outside 0 ... 3 gives an empty name.
    return ratio >= 0 && ratio < kPixlerCount ? QStringLiteral("C1/C%1").arg(ratio + 2) : QString();
}

namespace {

QString BandLine(const QString& name, const TRatioValue& value, const QString& band) {
    if (!value.Valid)
        return QStringLiteral("%1: нет значения").arg(name);
    // Two decimals in the default locale, so 15.25 can show as "15,25".
    return QStringLiteral("%1 = %2: %3").arg(name, QLocale().toString(value.Value, 'f', 2), band);
}

} // namespace

QStringList RatioBandLines(const TGasRatios& r) {
    return {BandLine(RatioCurveName(kCurveWh), r.Wh, WetnessBandText(r.WetnessBand)),
            BandLine(RatioCurveName(kCurveBh), r.Bh, BalanceBandText(r.BalanceBand)),
            BandLine(RatioCurveName(kCurveCh), r.Ch, CharacterBandText(r.CharacterBand))};
}
