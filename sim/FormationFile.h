#pragma once

#include "MixtureFile.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sim {

// The gas of the rock drilled, by depth (diron-sim --formation FILE): the mud carries the gas of
// the layer the bit cuts to the surface, one lag later.
struct FormationLayer {
    double Top = 0.0;    // m
    double Bottom = 0.0; // m, below Top
    Mixture Gas;
    std::string Text; // "1500.0-1503.0 m"
};
struct Formation {
    Mixture Background; // outside every layer
    std::vector<FormationLayer> Layers;

    // The index of the layer holding `depth` (the first listed, when they overlap); -1 for the
    // background.
    int LayerAt(double depth) const;
};

// A formation file's text, one statement a line, '#' starts a comment:
//   1500.0-1503.0: C1=50000, C2=4000, C3=1500   a layer from 1500.0 m to 1503.0 m and its gas
//   background: C1=300                          the gas outside every layer (default: none)
// The gas is written as in a mixture file, the statements separated by ',' or ';'.
struct FormationParse {
    std::optional<Formation> Value;
    int Line = 0; // of the fault, from 1
    std::string Error;
};
FormationParse ParseFormation(std::string_view text);

} // namespace sim
