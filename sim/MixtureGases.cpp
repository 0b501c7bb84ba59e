/*
 * Holds the fixed table of gases that mixture files can name, each with a published and an
 * instrument sensitivity and fragment pattern. It offers lookup by name, the air balance and a
 * printable listing. The table's entries follow the MixGas order, so the index FindMixtureGas
 * returns is the position used in Mixture's arrays and in MixtureGases().
 */
#include "MixtureGases.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace sim {

namespace {

// The simulator's truth. Published: sensitivity and pattern as in the reference tables.
// Instrument: what this simulated analyser's ion source really gives (before its mass-dependent
// transmission, which the sample applies on top).
const std::array<MixGasData, kMixGasCount> kGases = {{
    {"C1",
     1.6,
     {{16, 100}, {15, 86}, {14, 16}, {13, 8}},
     1.55,
     {{16, 100}, {15, 88}, {14, 17}, {13, 8.5}, {12, 2.5}, {17, 1.1}}},
    {"C2",
     2.6,
     {{28, 100}, {27, 33}, {30, 26}, {26, 23}, {29, 21}},
     2.7,
     {{28, 100}, {27, 34}, {30, 25}, {26, 24}, {29, 22}, {31, 0.6}}},
    {"C3",
     3.5,
     {{29, 100}, {28, 60}, {27, 47}, {44, 27}, {43, 23}, {39, 21}, {41, 14.5}},
     3.4,
     {{29, 100}, {28, 62}, {27, 45}, {44, 28}, {43, 24}, {39, 20}, {41, 15}, {42, 5}, {45, 0.9}}},
    {"iC4",
     4.3,
     {{43, 100}, {42, 30}, {41, 27}, {27, 37}, {28, 32}, {39, 13}, {29, 6.6}, {58, 2.8}},
     4.1,
     {{43, 100}, {42, 33}, {41, 29}, {27, 35}, {28, 30}, {39, 13}, {29, 7.5}, {58, 2.4}}},
    {"nC4",
     4.3,
     {{43, 100}, {29, 44}, {27, 37}, {28, 32}, {41, 27}, {39, 13}, {42, 12}, {58, 12}},
     4.5,
     {{43, 100}, {29, 40}, {27, 38}, {28, 31}, {41, 28}, {39, 13}, {42, 13}, {58, 13.5}}},
    {"iC5",
     5.2,
     {{43, 100}, {42, 82}, {57, 47}, {29, 46}, {27, 42}, {56, 20}, {39, 19}, {72, 9}},
     5.0,
     {{43, 100}, {42, 78}, {57, 51}, {29, 43}, {27, 40}, {56, 19}, {39, 18}, {72, 9.5}}},
    {"nC5",
     5.2,
     {{43, 100}, {42, 55}, {27, 42}, {29, 26}, {39, 19}, {57, 13}, {72, 12}, {56, 3}},
     5.4,
     {{43, 100}, {42, 58}, {27, 41}, {29, 24}, {39, 18}, {57, 14}, {72, 11}, {56, 3.3}}},
    {"CO2",
     1.4,
     {{44, 100}, {28, 11}, {16, 9}, {12, 6}},
     1.45,
     {{44, 100}, {28, 10}, {16, 9.5}, {12, 6.5}, {45, 1.2}, {46, 0.4}}},
    {"H2S", 2.2, {{34, 100}, {32, 44}, {33, 42}}, 2.1, {{34, 100}, {32, 46}, {33, 41}, {36, 4.2}}},
    {"N2",
     1.0,
     {{28, 100}, {14, 6}, {29, 0.8}},
     1.0,
     {{28, 100}, {14, 6.5}, {29, 0.75}, {15, 0.04}}},
    {"O2",
     0.96,
     {{32, 100}, {16, 7}, {34, 0.4}, {33, 0.1}},
     0.98,
     {{32, 100}, {16, 7.5}, {34, 0.42}, {33, 0.08}}},
    {"Ar", 1.4, {{40, 100}, {20, 10}}, 1.35, {{40, 100}, {20, 12}, {36, 0.34}, {38, 0.06}}},
    {"H2O", 0.93, {{18, 100}, {17, 23}, {16, 1}}, 0.9, {{18, 100}, {17, 22}, {16, 1.2}, {19, 0.1}}},
    {"He", 0.18, {{4, 100}}, 0.17, {{4, 100}}},
    {"H2", 0.43, {{2, 100}, {1, 5}}, 0.45, {{2, 100}, {1, 4}}},
}};

// The percentages add up to 100.006, so dividing by their total makes the fractions add up to 1:
// N2 becomes 78.08 / 100.006, about 0.78075.
std::array<double, kMixGasCount> MakeAir() {
    std::array<double, kMixGasCount> air{};
    air[MixN2] = 78.08;
    air[MixO2] = 20.95;
    air[MixAr] = 0.934;
    air[MixCO2] = 0.042;
    double total = 0.0;
    // Gases that air does not contain stay at zero and add nothing.
    for (double share : air)
        total += share;
    for (double& share : air)
        share /= total;
    return air;
}

// Writes peaks as mass:percent pairs in %g format, separated by single spaces, e.g. "16:100
// 15:86".
std::string PatternText(const std::vector<MixPeak>& pattern) {
    std::string text;
    char cell[32];
    for (const MixPeak& p : pattern) {
        std::snprintf(cell, sizeof cell, "%s%g:%g", text.empty() ? "" : " ", p.Mass, p.Percent);
        text += cell;
    }
    return text;
}

} // namespace

// Returns a reference to the table, which lives for the whole program.
const std::array<MixGasData, kMixGasCount>& MixtureGases() {
    return kGases;
}

// A linear search comparing letters without regard to case. A name of another length never
// matches, and kMixGasCount is the not-found value that callers test for.
MixGas FindMixtureGas(std::string_view name) {
    auto same = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) ==
                          std::tolower(static_cast<unsigned char>(y));
               });
    };
    for (int g = 0; g < kMixGasCount; ++g)
        if (same(name, kGases[g].Name))
            return MixGas(g);
    return kMixGasCount;
}

const std::array<double, kMixGasCount>& AirFractions() {
    // Built on the first call only; a function-local static is initialised once, even when first
    // called from several threads.
    static const std::array<double, kMixGasCount> air = MakeAir();
    return air;
}

// Writes two lines per gas: the published values, then the instrument's. The name is padded to
// four columns so the columns line up.
std::string MixtureGasesText() {
    std::string text;
    char head[64];
    for (const MixGasData& gas : kGases) {
        std::snprintf(head, sizeof head, "  %-4s published  %-5g ", gas.Name,
                      gas.PublishedSensitivity);
        text += head + PatternText(gas.PublishedPattern) + "\n";
        std::snprintf(head, sizeof head, "       instrument %-5g ", gas.Sensitivity);
        text += head + PatternText(gas.Pattern) + "\n";
    }
    return text;
}

} // namespace sim
