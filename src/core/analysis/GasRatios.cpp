/*
 * Computes the ratios by first summing named gases into GasSum values and then dividing pairs of
 * sums. A ratio is Valid only when both sums are complete, the denominator has a measured gas and
 * is positive, and the quotient is finite. Bands are derived only from valid ratios. Band
 * boundaries and Russian band texts are separate functions usable on any value.
 */
#include "core/analysis/GasRatios.h"

#include <cmath>
#include <initializer_list>

namespace {

// A sum of gases: its value, whether every gas was fitted, whether any is above its limit.
struct GasSum {
    double Value = 0.0;
    bool Complete = true;
    bool AnyMeasured = false;
};

GasSum Sum(const TGasComposition& composition, std::initializer_list<const char*> names) {
    GasSum sum;
    for (const char* name : names) {
        const TGasValue* gas = composition.Find(QLatin1String(name));
        // A gas missing from the composition, or not measured, spoils the sum's completeness, but
        // the loop still adds the others.
        if (!gas || gas->State == TGasState::NotMeasured) {
            sum.Complete = false;
            continue;
        }
        // Any other state, or a non-finite or non-positive ppm, adds 0 without making the sum
        // incomplete.
        if (gas->State == TGasState::Measured && std::isfinite(gas->Ppm) && gas->Ppm > 0.0) {
            sum.Value += gas->Ppm;
            sum.AnyMeasured = true;
        }
    }
    return sum;
}

TRatioValue Ratio(const GasSum& numerator, const GasSum& denominator, double scale = 1.0) {
    TRatioValue ratio;
    // A denominator whose gases are all below their limits gives no ratio rather than a division
    // by zero or by noise.
    if (!numerator.Complete || !denominator.Complete || !denominator.AnyMeasured ||
        !(denominator.Value > 0.0))
        return ratio;
    // Example: C1 900, C2 60, C3 30, iC4 5, nC4 5, C5 0 gives Wh = 100·100/1000 = 10 (gas), Bh =
    // 960/40 = 24 (> Wh, productive gas) and Ch = 10/30 ≈ 0.33 (gas).
    const double value = scale * numerator.Value / denominator.Value;
    // A finite numerator and denominator can still overflow to infinity when divided.
    if (!std::isfinite(value))
        return ratio;
    ratio.Valid = true;
    ratio.Value = value;
    return ratio;
}

} // namespace

TGasRatios ComputeGasRatios(const TGasComposition& c) {
    const GasSum c1 = Sum(c, {"C1"});
    const GasSum c3 = Sum(c, {"C3"});
    const GasSum c4 = Sum(c, {"iC4", "nC4"});
    const GasSum c5 = Sum(c, {"iC5", "nC5"});
    TGasRatios r;
    r.Wh = Ratio(Sum(c, {"C2", "C3", "iC4", "nC4", "iC5", "nC5"}),
                 Sum(c, {"C1", "C2", "C3", "iC4", "nC4", "iC5", "nC5"}), 100.0);
    r.Bh = Ratio(Sum(c, {"C1", "C2"}), Sum(c, {"C3", "iC4", "nC4", "iC5", "nC5"}));
    r.Ch = Ratio(Sum(c, {"iC4", "nC4", "iC5", "nC5"}), c3);
    r.C1C2 = Ratio(c1, Sum(c, {"C2"}));
    r.C1C3 = Ratio(c1, c3);
    r.C1C4 = Ratio(c1, c4);
    r.C1C5 = Ratio(c1, c5);
    if (r.Wh.Valid)
        r.WetnessBand = WetnessBandOf(r.Wh.Value);
    // The balance boundary compares Bh with Wh, so both must be valid.
    if (r.Bh.Valid && r.Wh.Valid)
        r.BalanceBand = BalanceBandOf(r.Bh.Value, r.Wh.Value);
    if (r.Ch.Valid)
        r.CharacterBand = CharacterBandOf(r.Ch.Value);
    return r;
}

TWetnessBand WetnessBandOf(double wh) {
    if (wh < 0.5)
        return TWetnessBand::VeryDryGas;
    if (wh < 17.5)
        return TWetnessBand::Gas;
    // Exactly 40 and exactly 17.5 fall in Oil; exactly 0.5 falls in Gas.
    if (wh <= 40.0)
        return TWetnessBand::Oil;
    return TWetnessBand::ResidualOil;
}

TBalanceBand BalanceBandOf(double bh, double wh) {
    // Tested first: a Bh above 100 is dry gas even though it also exceeds Wh.
    if (bh > 100.0)
        return TBalanceBand::DryGas;
    if (bh > wh)
        return TBalanceBand::ProductiveGas;
    return TBalanceBand::WetGasOrOil;
}

TCharacterBand CharacterBandOf(double ch) {
    return ch < 0.5 ? TCharacterBand::Gas : TCharacterBand::LightOil;
}

QString WetnessBandText(TWetnessBand band) {
    switch (band) {
    case TWetnessBand::VeryDryGas:
        return QStringLiteral("очень сухой газ");
    case TWetnessBand::Gas:
        return QStringLiteral("газ");
    case TWetnessBand::Oil:
        return QStringLiteral("нефть");
    case TWetnessBand::ResidualOil:
        return QStringLiteral("остаточная нефть");
    case TWetnessBand::None:
        break;
    }
    // None, or any value outside the listed enumerators, falls through to an empty string.
    return QString();
}

QString BalanceBandText(TBalanceBand band) {
    switch (band) {
    case TBalanceBand::DryGas:
        return QStringLiteral("сухой непродуктивный газ");
    case TBalanceBand::ProductiveGas:
        return QStringLiteral("продуктивный газ");
    case TBalanceBand::WetGasOrOil:
        return QStringLiteral("жирный газ, конденсат или нефть");
    case TBalanceBand::None:
        break;
    }
    return QString();
}

QString CharacterBandText(TCharacterBand band) {
    switch (band) {
    case TCharacterBand::Gas:
        return QStringLiteral("газ");
    case TCharacterBand::LightOil:
        return QStringLiteral("лёгкая нефть");
    case TCharacterBand::None:
        break;
    }
    return QString();
}
