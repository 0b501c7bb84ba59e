#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// The gases a mixture file names, in this order.
enum MixGas {
    MixC1,
    MixC2,
    MixC3,
    MixIC4,
    MixNC4,
    MixIC5,
    MixNC5,
    MixCO2,
    MixH2S,
    MixN2,
    MixO2,
    MixAr,
    MixH2O,
    MixHe,
    MixH2,
    kMixGasCount
};

// One fragment peak: its mass and its height in % of the gas's base peak.
struct MixPeak {
    double Mass;
    double Percent;
};

// How one gas shows in the simulated analyser. The published values are the textbook ones
// (electron-impact patterns of the srsinst.rga gas library, MIT licence; total ionisation
// relative to nitrogen from the CRC Handbook and NASA TN D-5285); the isobutane and isopentane
// patterns are those of n-butane and n-pentane with the peaks of published isomer spectra scaled
// by their ratios to m/z 43 (42, 29, 58; 42, 29, 57, 56, 72), and the water pattern and the
// pentanes' sensitivity are estimates. With --ideal the instrument measures exactly these.
// Otherwise it measures with its own: sensitivities a few % off, minor peaks a few % off, the
// isomers' ratios a bit off, and small isotope peaks the published patterns leave out (15N on 15,
// 13C on 17 and 45, 36Ar and 38Ar), like a real ion source.
struct MixGasData {
    const char* Name; // as written in the mixture file: C1, iC4, CO2, ...
    double PublishedSensitivity;
    std::vector<MixPeak> PublishedPattern;
    double Sensitivity; // this instrument
    std::vector<MixPeak> Pattern;
};

const std::array<MixGasData, kMixGasCount>& MixtureGases();

// The gas of a short name (letter case aside), or kMixGasCount when there is none.
MixGas FindMixtureGas(std::string_view name);

// Dry air as a balance: N2 78.08 %, O2 20.95 %, Ar 0.934 %, CO2 420 ppm, as mole fractions that
// add up to 1.
const std::array<double, kMixGasCount>& AirFractions();

// The patterns and sensitivities as a text for the usage: one line per gas.
std::string MixtureGasesText();

} // namespace sim
