/*
 * Turns the code package's scan flags and intensities into the chart's points, its scan marker and
 * its readout texts. The two range searches find scanned codes, and ScannedRangePoints uses the
 * upward search to pick smoothing neighbours. The marker reads the package's current and active
 * positions. The label functions only format numbers.
 */
#include "core/spectrum/SpectrumSeries.h"

#include "core/link/CodePackage.h"
#include "core/link/MassCodes.h"
#include "core/text/FloatText.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr unsigned kLastTableIndex = TCodePackage::kTableSize - 1; // 4096

// The intensity of a code as the smoothing reads it: codes past the table count as nothing.
float IntensityAt(TCodePackage& package, unsigned code) {
    return code <= kLastTableIndex ? package.PointIntensity(int(code)) : 0.0f;
}

double MassOfCode(TCodePackage& package, unsigned code) {
    // Only the factor lookup is clamped to the table; CodeToMass still gets the unclamped code.
    const unsigned index = std::min(code, kLastTableIndex);
    return double(CodeToMass(code, float(package.PointHasFactor(int(index)))));
}

} // namespace

unsigned FirstScannedInRange(const TCodePackage& package, unsigned start, unsigned end) {
    for (unsigned i = start; i <= end && i <= kLastMassCode; ++i) {
        if (package.ScanPoint(int(i)).ScanFlag())
            return i;
    }
    // When no code is scanned, start is returned, so a caller then reads start's intensity even
    // though that point is not scanned.
    return start;
}

unsigned LastScannedInRange(const TCodePackage& package, unsigned top, unsigned bottom) {
    for (unsigned i = std::min(top, kLastTableIndex); i >= bottom && i >= kFirstMassCode; --i) {
        if (package.ScanPoint(int(i)).ScanFlag())
            return i;
    }
    // The fallback is top as given, not the value clamped to the table.
    return top;
}

SpectrumPoints ScannedRangePoints(TCodePackage& package, int first, int last, bool smoothing) {
    SpectrumPoints points;
    // The range is clamped to the drawable codes; an inverted or empty range gives no points.
    first = std::max(first, int(kFirstMassCode));
    last = std::min(last, int(kLastMassCode));
    if (first > last)
        return points;
    points.Mass.reserve(last - first + 1);
    points.Intensity.reserve(last - first + 1);
    // The search may reach one code past the range, so the last points can average with code last
    // + 1.
    const unsigned searchEnd = unsigned(last) + 1;
    for (int p = first; p <= last; ++p) {
        if (package.PointScanFlag(p) == 0)
            continue;
        double y;
        if (smoothing) {
            float sum = 0.0f;
            // For k = 0 the search finds p itself, since p is scanned. Example: if p + 1 is
            // unscanned and p + 2 is scanned, the terms are I(p), I(p + 2) and I(p + 2).
            for (unsigned k = 0; k < 3; ++k)
                sum +=
                    IntensityAt(package, FirstScannedInRange(package, unsigned(p) + k, searchEnd));
            y = double(sum) * (1.0 / 3.0);
        } else {
            y = double(package.PointIntensity(p));
        }
        points.Mass.append(MassOfCode(package, unsigned(p)));
        points.Intensity.append(y);
    }
    return points;
}

ScanMarker CurrentScanMarker(TCodePackage& package, const QLocale& locale) {
    ScanMarker marker;
    const unsigned current = package.GetCurrentPosition();
    // Before the first pass there is no position yet and no point to mark.
    marker.Visible = current >= 1;
    // The marker line sits one code behind the position, while the status text below shows the
    // mass at the position itself.
    if (marker.Visible)
        marker.Mass = MassOfCode(package, current - 1);
    // The int casts let a position below FirstActive give a negative progress value instead of
    // wrapping around.
    marker.ProgressMaximum = int(package.LastActive()) - int(package.FirstActive());
    marker.ProgressPosition = int(current) - int(package.FirstActive());
    const double mass = MassOfCode(package, current);
    // Cut down to one decimal: a mass of 28.47 is shown as 28.4.
    const double shown = std::floor(mass * 10.0) * 0.1;
    marker.StatusText = QStringLiteral("Чтение спектра.  ") + FormatGeneral(shown, locale) +
                        QStringLiteral(" a.e.m.");
    return marker;
}

QString ChartValueLabel(double value, const QLocale& locale) {
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    // Trailing zeros and then a bare point are dropped: 2.5 gives "2.500" then "2.5", and 3 gives
    // "3.000" then "3". A value of -0.0001 rounds to "-0.000", becomes "-0", and is then shown as
    // "0".
    QString text = QString::number(value, 'f', 3);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    if (text == QLatin1String("-0"))
        text = QStringLiteral("0");
    // QString::number always writes '.', so the locale's separator is put in afterwards.
    text.replace(QLatin1Char('.'), locale.decimalPoint());
    return text;
}

QString IntensityReadoutText(double intensity, const QLocale& locale) {
    return QStringLiteral("Текущая интенсивность: ") + ChartValueLabel(intensity, locale) +
           QStringLiteral(" (отн. ед.)");
}

QString MassReadoutText(double mass, const QLocale& locale) {
    return QStringLiteral("Текущая масса : ") + ChartValueLabel(mass, locale) +
           QStringLiteral(" (а.е.м.)");
}

QString InitialIntensityReadoutText() {
    return QStringLiteral("Текущая интенсивность:  0 (отн. ед.)");
}

QString InitialMassReadoutText() {
    return QStringLiteral("Текущая масса : 0.0  (а.е.м.)");
}
