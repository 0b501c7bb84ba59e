/*
 * Computes a deterministic synthetic mud-gas spectrum from a seed. The time line is cut into 240 s
 * slots, each with one gas show whose parameters are derived again from the seed and slot number
 * whenever they are needed, so nothing is stored. HydrocarbonShare and Wetness sum the shows near
 * a time, Signal splits the sample into gases and their fragment peaks, and Measure adds
 * background and draws noise from the only generator that changes state.
 */
#include "GasSample.h"

#include "SampleBackground.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>

namespace sim {

namespace {

struct Fragment {
    double Mass;
    double Abundance; // relative to the gas's main peak, 100
};

enum Gas {
    Methane,
    Ethane,
    Propane,
    IsoButane,
    NormalButane,
    IsoPentane,
    NormalPentane,
    CarbonDioxide,
    Nitrogen,
    Oxygen,
    Argon,
    Water,
    GasCount
};

struct GasPattern {
    double Sensitivity; // ionisation relative to nitrogen
    std::initializer_list<Fragment> Fragments;
};

// Main electron-impact fragments (70 eV) with approximate abundances.
const std::array<GasPattern, GasCount> kPatterns = {{
    {1.6, {{16, 100}, {15, 85}, {14, 16}, {13, 8}, {12, 3}}},
    {2.6, {{28, 100}, {27, 33}, {30, 26}, {26, 23}, {29, 21}}},
    {3.6, {{29, 100}, {28, 59}, {27, 42}, {44, 27}, {43, 23}, {39, 19}, {41, 13}}},
    {4.6, {{43, 100}, {42, 33}, {41, 38}, {27, 28}, {39, 16}, {58, 3}}},
    {4.6, {{43, 100}, {29, 44}, {27, 37}, {28, 33}, {41, 28}, {58, 12}}},
    {5.6, {{43, 100}, {42, 80}, {41, 60}, {57, 40}, {27, 35}, {29, 30}, {72, 6}}},
    {5.6, {{43, 100}, {42, 59}, {41, 44}, {27, 39}, {29, 27}, {57, 13}, {72, 9}}},
    {1.4, {{44, 100}, {28, 10}, {16, 10}, {12, 9}, {45, 1}}},
    {1.0, {{28, 100}, {14, 14}, {29, 1}}},
    {1.0, {{32, 100}, {16, 22}}},
    {1.2, {{40, 100}, {20, 15}}},
    {1.0, {{18, 100}, {17, 23}, {16, 1}}},
}};

// Share of each hydrocarbon in a dry gas and in a wet one.
constexpr std::array<double, 7> kDryHydrocarbons = {0.96,  0.025,  0.01,  0.002,
                                                    0.002, 0.0005, 0.0005};
// Both tables list methane to n-pentane in Gas order, so Signal indexes them with the Gas values.
constexpr std::array<double, 7> kWetHydrocarbons = {0.60, 0.14, 0.11, 0.04, 0.05, 0.03, 0.03};

// Counts per second per microampere of emission for the whole sample at nitrogen's sensitivity.
constexpr double kCountsPerMicroAmpSecond = 1.0e5;
// Peaks are about 0.5 a.m.u. wide at half height.
constexpr double kPeakSigma = 0.5 / 2.3548;
// Gas shows: one in each slot of the time line (seconds).
constexpr double kShowSlot = 240.0;
// The hydrocarbon share between shows; Wetness gives it a wetness of 0.1.
constexpr double kBaseHydrocarbons = 0.004;

std::uint64_t Mix(std::uint64_t x) {
    return SplitMix(x);
}

double Unit(std::uint64_t x) {
    // The top 53 bits of the mixed value, scaled into [0, 1).
    return double(Mix(x) >> 11) * (1.0 / 9007199254740992.0);
}

} // namespace

// The noise generator gets its own mixed seed, separate from the keys the shows use.
GasSample::GasSample(std::uint64_t seed) : seed_(seed), noise_(Mix(seed ^ 0x5A17)) {}

GasSample::Show GasSample::ShowOfSlot(std::int64_t k) const {
    const std::uint64_t key = Mix(seed_) ^ static_cast<std::uint64_t>(k) * 0x100000001B3ull;
    Show show;
    // Each show centre falls in the middle half of its slot: for slot 2, between 540 s and 660 s.
    show.Centre = (double(k) + 0.25 + 0.5 * Unit(key + 1)) * kShowSlot;
    show.Width = 30.0 + 60.0 * Unit(key + 2);
    // Most shows are modest, some are strong.
    const double u = Unit(key + 3);
    // Squaring the draw pulls heights toward the low end of 0.01 to 0.26: u = 0.5 gives 0.0725.
    show.Height = 0.01 + 0.25 * u * u;
    show.Wetness = Unit(key + 4);
    return show;
}

double GasSample::HydrocarbonShare(double t) const {
    const auto slot = static_cast<std::int64_t>(std::floor(t / kShowSlot));
    double share = kBaseHydrocarbons;
    // Only the slot itself and its two neighbours count. A show two slots away is at least 300 s
    // off, and with a width of at most 90 s its term is below exp(-11).
    for (std::int64_t k = slot - 1; k <= slot + 1; ++k) {
        const Show s = ShowOfSlot(k);
        const double x = (t - s.Centre) / s.Width;
        share += s.Height * std::exp(-x * x);
    }
    // The cap keeps the non-hydrocarbon rest at 0.5 or more.
    return std::min(share, 0.5);
}

double GasSample::Wetness(double t) const {
    const auto slot = static_cast<std::int64_t>(std::floor(t / kShowSlot));
    double weighted = 0.1 * kBaseHydrocarbons;
    double total = kBaseHydrocarbons;
    for (std::int64_t k = slot - 1; k <= slot + 1; ++k) {
        const Show s = ShowOfSlot(k);
        const double x = (t - s.Centre) / s.Width;
        const double h = s.Height * std::exp(-x * x);
        weighted += h * s.Wetness;
        total += h;
    }
    // A height-weighted mean of the shows' wetness. total is at least the base 0.004, so the
    // division never has a zero divisor.
    return weighted / total;
}

double GasSample::Signal(double mass, double t) const {
    const double hydrocarbons = HydrocarbonShare(t);
    const double wet = Wetness(t);
    std::array<double, GasCount> share{};
    for (int g = Methane; g <= NormalPentane; ++g)
        share[g] = hydrocarbons * ((1.0 - wet) * kDryHydrocarbons[g] + wet * kWetHydrocarbons[g]);
    const double rest = 1.0 - hydrocarbons;
    share[CarbonDioxide] = rest * 0.006;
    share[Water] = rest * 0.015;
    share[Nitrogen] = rest * 0.7700;
    share[Oxygen] = rest * 0.1990;
    share[Argon] = rest * 0.0093;

    double signal = 0.0;
    for (int g = 0; g < GasCount; ++g) {
        const GasPattern& pattern = kPatterns[g];
        for (const Fragment& f : pattern.Fragments) {
            const double d = (mass - f.Mass) / kPeakSigma;
            // Beyond eight widths a peak's term is below exp(-32), so it is skipped.
            if (std::abs(d) > 8.0)
                continue;
            signal += share[g] * pattern.Sensitivity * f.Abundance * 0.01 * std::exp(-0.5 * d * d);
        }
    }
    return signal * kCountsPerMicroAmpSecond;
}

double GasSample::Background(double mass, double t) const {
    return SampleBackground(mass, t, seed_);
}

double GasSample::Measure(double mass, double t, double registrationSeconds,
                          double emissionMicroAmps) {
    const double ions = Signal(mass, t) * emissionMicroAmps * registrationSeconds;
    const double background = Background(mass, t) * registrationSeconds;
    const double expected = ions + background;
    // Counting noise of the ions and a small amplifier noise.
    std::normal_distribution<double> gauss(0.0, 1.0);
    // The counting spread is the square root of the expected counts. The added 1 keeps some spread
    // when nothing is expected, and the clamp below keeps the result from going negative.
    const double noisy = expected + std::sqrt(expected + 1.0) * gauss(noise_) + 0.5 * gauss(noise_);
    return std::max(0.0, noisy);
}

} // namespace sim
