/*
 * Builds the report's two gas bands from one cycle's composition. GasCompositionBand copies the
 * composition rows and closes them with a total-gas line. GasRatioBand computes the ratios once
 * and prints each one as name, value and zone text. Numbers print in the current locale, and an
 * invalid value leaves its cell empty, so every line keeps the band's column count.
 */
#include "core/report/ReportGasBands.h"

#include "core/analysis/CompositionText.h"
#include "core/analysis/GasRatios.h"
#include "core/analysis/RatioCurves.h"

#include <QLocale>

namespace {

// Two decimals in the default locale; an invalid ratio gives an empty cell whatever Value holds.
QString RatioText(const TRatioValue& ratio) {
    return ratio.Valid ? QLocale().toString(ratio.Value, 'f', 2) : QString();
}

} // namespace

TReportBand GasCompositionBand(const TGasComposition& composition) {
    TReportBand band;
    band.Enabled = true;
    band.Heading = QStringLiteral("Состав газа. ") + CycleTimeText(composition);
    for (const TCompositionRow& row : CompositionRows(composition))
        band.Lines.append({row.Gas, row.Ppm, row.DetectionLimit, row.Flag});
    // The total line always ends the band: four decimals when TotalGasValid, else an empty cell,
    // and the last two columns stay empty.
    band.Lines.append({QStringLiteral("Суммарный газ, %"),
                       composition.TotalGasValid
                           ? QLocale().toString(composition.TotalGasPercent, 'f', 4)
                           : QString(),
                       QString(), QString()});
    return band;
}

QString PixlerZoneText(double c1c2) {
    // The first C1/C2 zone whose half-open range holds the value wins, so a value equal to a
    // zone's Upper falls outside that zone.
    for (const TPixlerZone& zone : kPixlerZones) {
        if (zone.Ratio == kPixlerC1C2 && c1c2 >= zone.Lower && c1c2 < zone.Upper)
            return zone.Gas ? QStringLiteral("газ") : QStringLiteral("нефть");
    }
    return QStringLiteral("непродуктивный");
}

TReportBand GasRatioBand(const TGasComposition& composition) {
    const TGasRatios r = ComputeGasRatios(composition);
    TReportBand band;
    band.Enabled = true;
    // An invalid ratio blanks its zone cell too, so no band text stands beside an empty value.
    auto line = [&band](const QString& name, const TRatioValue& value, const QString& zone) {
        band.Lines.append({name, RatioText(value), value.Valid ? zone : QString()});
    };
    line(RatioCurveName(kCurveWh), r.Wh, WetnessBandText(r.WetnessBand));
    line(RatioCurveName(kCurveBh), r.Bh, BalanceBandText(r.BalanceBand));
    line(RatioCurveName(kCurveCh), r.Ch, CharacterBandText(r.CharacterBand));
    line(PixlerRatioName(kPixlerC1C2), r.C1C2, PixlerZoneText(r.C1C2.Value));
    line(PixlerRatioName(kPixlerC1C3), r.C1C3, QString());
    line(PixlerRatioName(kPixlerC1C4), r.C1C4, QString());
    line(PixlerRatioName(kPixlerC1C5), r.C1C5, QString());
    return band;
}
