/*
 * Finds the library gases whose own peaks all stand above what the zero gas explains in a zero
 * step's mean heights, and writes them one per line. The library is walked twice: first to sort
 * masses into those the zero's own gases give and those any gas gives, then gas by gas to test
 * each foreign gas's peaks. One allowance per mass is built from the step's mean and relative
 * spread and the header's constants.
 */
#include "core/gascalibration/ZeroCheck.h"

#include "core/gascalibration/GasCalibration.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

// The gases whose peaks a zero of this gas explains.
QStringList OwnGases(const QString& zeroGas) {
    // Water always counts as the zero's own; only a zero gas other than nitrogen adds oxygen,
    // argon and CO2.
    QStringList gases = {kBalanceNitrogen, QStringLiteral("H2O")};
    if (zeroGas != kBalanceNitrogen)
        gases << QStringLiteral("O2") << QStringLiteral("Ar") << QStringLiteral("CO2");
    return gases;
}

// A peak of a pattern worth looking at: a tenth of the highest one considered.
constexpr double kPeakShare = 0.1;

} // namespace

std::vector<TForeignGas> ForeignGasesInZero(const TCycleAverage& cycles, const QString& zeroGas,
                                            const TGasLibrary& library) {
    const std::map<int, double> mean = cycles.Mean();
    const QStringList ownGases = OwnGases(zeroGas);
    std::set<int> own;
    std::set<int> anyGas;
    for (const TLibraryGas& gas : library.Gases) {
        for (const auto& [mass, intensity] : gas.Pattern) {
            // Written as a negation so that NaN intensities are skipped too; zero or negative
            // entries add no mass to either set.
            if (!(intensity > 0.0))
                continue;
            anyGas.insert(mass);
            if (ownGases.contains(gas.ShortName))
                own.insert(mass);
        }
    }
    // An air ratio's mass is added only when its reference mass is already own.
    for (const TAirRatioName& ratio : kAirRatioNames) {
        if (own.count(ratio.Reference))
            own.insert(ratio.Mass);
    }
    double background = 0.0;
    double highest = 0.0;
    // The highest own peak sets the filter term and the masses no library gas gives set the
    // background; masses that only foreign gases give feed neither.
    for (const auto& [mass, height] : mean) {
        if (!std::isfinite(height))
            continue;
        if (own.count(mass))
            highest = std::max(highest, height);
        else if (!anyGas.count(mass))
            background = std::max(background, height);
    }
    // E.g. highest own peak 1e7 and background 10 give 2e-5 * 1e7 + 3 * 10 = 230, to which each
    // mass adds five times its own noise.
    const double common = kZeroAbundance * highest + kZeroBackgroundFactor * background;
    auto allowed = [&](int mass) {
        return common + kZeroNoiseSigmas * std::abs(mean.at(mass)) * cycles.RelativeSpread(mass);
    };

    std::vector<TForeignGas> found;
    for (const TLibraryGas& gas : library.Gases) {
        if (ownGases.contains(gas.ShortName))
            continue;
        // The highest library intensity among the gas's scanned masses that the zero does not
        // explain; it sets the tenth below which peaks are not tested.
        double strongest = 0.0;
        for (const auto& [mass, intensity] : gas.Pattern) {
            if (!own.count(mass) && mean.count(mass))
                strongest = std::max(strongest, intensity);
        }
        if (!(strongest > 0.0))
            continue; // nothing of its own scanned: the zero cannot tell
        bool all = true;
        TForeignGas shown{gas.ShortName, 0, 0.0, 0.0};
        double shownIntensity = 0.0;
        for (const auto& [mass, intensity] : gas.Pattern) {
            // With strongest 100, a peak of intensity 9 is not tested while one of 10 is.
            if (own.count(mass) || !mean.count(mass) || intensity < kPeakShare * strongest)
                continue;
            const double height = mean.at(mass);
            // A NaN height is not above the allowance either, so it rejects the gas; one failing
            // peak is enough.
            if (!(height > allowed(mass))) {
                all = false;
                break;
            }
            // The reported peak is the tested one of largest library intensity; on a tie the lower
            // mass, met first in the map, stays.
            if (intensity > shownIntensity) {
                shownIntensity = intensity;
                shown = {gas.ShortName, mass, height, allowed(mass)};
            }
        }
        if (all)
            found.push_back(shown);
    }
    return found;
}

QString ForeignGasesText(const std::vector<TForeignGas>& gases) {
    QStringList lines;
    const QLocale locale;
    for (const TForeignGas& gas : gases)
        lines << QStringLiteral("%1 (m/z %2: высота %3 при допустимой %4)")
                     .arg(gas.Gas)
                     .arg(gas.Mass)
                     .arg(locale.toString(gas.Height, 'f', 0),
                          locale.toString(gas.Allowed, 'f', 0));
    // Joined with no trailing newline; an empty list gives an empty string.
    return lines.join(QLatin1Char('\n'));
}
