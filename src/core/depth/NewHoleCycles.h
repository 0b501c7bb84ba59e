#pragma once

#include <optional>

// Which cycles of a run belong in its depth log: those whose mud came from new hole. A cycle
// counts when its lagged depth goes past the deepest lagged depth of the cycles before it and
// the rig, when it says, is drilling. Connections (pumps off: the lagged depth stands),
// circulating, reaming and trips over hole already drilled stay out, as does the first cycle
// with a depth: there is nothing yet to say the depth advances.
class TNewHoleCycles {
public:
    static constexpr int kDrilling = 2; // WITS activity code

    // Takes the next cycle (in the order of the run) and says whether it counts.
    bool Take(std::optional<double> laggedDepth, std::optional<int> activity);

private:
    std::optional<double> deepest_;
};
