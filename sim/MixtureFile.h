#pragma once

#include "MixtureGases.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace sim {

// A sample's composition as a mixture file states it: the amount of each named gas in ppm, the
// rest of the sample nitrogen or dry air.
struct Mixture {
    std::array<double, kMixGasCount> Ppm{};
    bool AirBalance = false;

    // The mole fraction of every gas, the balance's share included (they add up to 1).
    std::array<double, kMixGasCount> Fractions() const;
    // "C1 10000 ppm, C2 1000 ppm, balance air"
    std::string Describe() const;
};

// A mixture file's text, one statement a line:
//   C1=10000        a gas by its short name (letter case aside) in ppm; "1.5%" and "300 ppm"
//                   are understood too
//   balance=air     the rest of the sample is dry air; "balance=N2" (the default) nitrogen
//   # ...           a comment, also after a statement
// Blank lines are skipped; a file of comments only is pure nitrogen.
struct MixtureParse {
    std::optional<Mixture> Value;
    int Line = 0; // of the fault, from 1
    std::string Error;
};
MixtureParse ParseMixture(std::string_view text);

} // namespace sim
