/*
 * Derives values from a calibration record. It builds a cylinder's whole composition from its
 * certificate and the balance, and the scaled composition of air. It names air ratios and response
 * sources, and decides whether verified gases pass their limits. It finds or replaces cylinders by
 * name and hands the responses and backgrounds to the analysis in a TCalibratedResponses.
 */
#include "core/gascalibration/GasCalibration.h"

#include <algorithm>
#include <cmath>

std::map<QString, double> TCylinder::Composition() const {
    // certified is the sum of the certificate's gases; rest is what the balance fills, clamped to
    // 0 when the certificate alone exceeds 1e6.
    std::map<QString, double> all = Ppm;
    double certified = 0.0;
    for (const auto& entry : Ppm)
        certified += entry.second;
    const double rest = std::max(0.0, 1e6 - certified);
    // The balance's gases the certificate gives are counted once, as certified; the others
    // share the rest in their proportions.
    std::map<QString, double> balance;
    if (Balance == kBalanceAir)
        balance = AirPpm();
    else
        balance[kBalanceNitrogen] = 1e6;
    // left sums the balance shares of the gases the certificate does not give; each of them gets
    // rest × share / left. For N2 balance with C1 = 10000, rest is 990000 and N2 gets 990000 × 1e6
    // / 1e6 = 990000. When the certificate gives every balance gas, left is 0 and nothing is
    // added.
    double left = 0.0;
    for (const auto& [gas, ppm] : balance) {
        if (!Ppm.count(gas))
            left += ppm;
    }
    for (const auto& [gas, ppm] : balance) {
        if (!Ppm.count(gas) && left > 0.0)
            all[gas] = rest * ppm / left;
    }
    return all;
}

const std::map<QString, double>& AirPpm() {
    // Dry air without its CO2, scaled to a whole.
    static const std::map<QString, double> air = [] {
        std::map<QString, double> parts = {{QStringLiteral("N2"), 780840.0},
                                           {QStringLiteral("O2"), 209460.0},
                                           {QStringLiteral("Ar"), 9340.0}};
        double sum = 0.0;
        for (const auto& entry : parts)
            sum += entry.second;
        for (auto& entry : parts)
            entry.second *= 1e6 / sum;
        return parts;
    }();
    return air;
}

QString AirRatioKey(int mass, int reference) {
    // Gives "34/32" for mass 34 over reference 32, the form the calibration file's ratios field
    // uses.
    return QStringLiteral("%1/%2").arg(mass).arg(reference);
}

QString ResponseSourceKey(TResponseSource source) {
    // Library leaves the switch and shares the final return, so any value not matched by a case
    // also yields "library".
    switch (source) {
    case TResponseSource::Span:
        return QStringLiteral("span");
    case TResponseSource::Pure:
        return QStringLiteral("pure");
    case TResponseSource::Library:
        break;
    }
    return QStringLiteral("library");
}

double TVerifiedGas::DeviationPercent() const {
    // A certified value that is not positive, NaN included, gives 0. For example, 105 measured
    // against 100 certified gives +5.
    if (!(Certified > 0.0))
        return 0.0;
    return (Measured - Certified) / Certified * 100.0;
}

bool TVerifiedGas::Passed() const {
    return VerificationPasses(Gas, DeviationPercent());
}

const TVerifiedGas* TVerification::Worst() const {
    const TVerifiedGas* worst = nullptr;
    for (const TVerifiedGas& gas : Gases) {
        // The strict > keeps the first of equal deviations. The pointer points into Gases and is
        // valid only while that vector is unchanged.
        if (!worst || std::abs(gas.DeviationPercent()) > std::abs(worst->DeviationPercent()))
            worst = &gas;
    }
    return worst;
}

bool TVerification::Passed() const {
    // With no gases all_of is true, so an empty verification passes.
    return std::all_of(Gases.begin(), Gases.end(),
                       [](const TVerifiedGas& gas) { return gas.Passed(); });
}

double VerificationLimitPercent(const QString& gas) {
    static const QStringList kIsomers = {QStringLiteral("iC4"), QStringLiteral("nC4"),
                                         QStringLiteral("iC5"), QStringLiteral("nC5")};
    // Exact, case-sensitive names; any other gas gets 5 %.
    return kIsomers.contains(gas) ? 10.0 : 5.0;
}

bool VerificationPasses(const QString& gas, double deviationPercent) {
    // A deviation printed as the limit is taken as the limit: 105 ppm of 100 is 5 %, not a hair
    // above it through the rounding of the division.
    return std::isfinite(deviationPercent) &&
           std::abs(deviationPercent) <= VerificationLimitPercent(gas) + 1e-9;
}

const TCylinder* TGasCalibration::FindCylinder(const QString& name) const {
    for (const TCylinder& cylinder : Cylinders) {
        if (cylinder.Name == name)
            return &cylinder;
    }
    return nullptr;
}

void TGasCalibration::PutCylinder(const TCylinder& cylinder) {
    // A cylinder of the same name is overwritten in place, keeping its position in Cylinders;
    // otherwise the new one is appended.
    for (TCylinder& existing : Cylinders) {
        if (existing.Name == cylinder.Name) {
            existing = cylinder;
            return;
        }
    }
    Cylinders.push_back(cylinder);
}

bool TGasCalibration::VerificationStale() const {
    // False when there is no verification or either time is invalid, so an unknown order is not
    // reported as stale.
    return LastVerification && LastVerification->Time.isValid() && Time.isValid() &&
           LastVerification->Time < Time;
}

QString TGasCalibration::Label() const {
    return QStringLiteral("GasCalibration.ini %1").arg(Time.toString(Qt::ISODate));
}

TCalibratedResponses TGasCalibration::ForAnalysis() const {
    TCalibratedResponses out;
    out.Label = Label();
    // Only the per-ppm heights are passed on and the Source is dropped; without a zero step the
    // backgrounds stay empty.
    for (const auto& [gas, response] : Responses)
        out.Responses[gas] = response.PerPpm;
    if (Zero)
        out.Backgrounds = Zero->Backgrounds;
    return out;
}
