/*
 * Counts a cycle as new hole when its lagged depth beats every earlier one.
 */
#include "core/depth/NewHoleCycles.h"

#include <cmath>

bool TNewHoleCycles::Take(std::optional<double> laggedDepth, std::optional<int> activity) {
    if (!laggedDepth || !std::isfinite(*laggedDepth))
        return false;
    // Taken before deepest_ moves; an equal depth never counts.
    const bool advances = deepest_ && *laggedDepth > *deepest_;
    if (!deepest_ || *laggedDepth > *deepest_)
        deepest_ = laggedDepth;
    return advances && (!activity || *activity == kDrilling);
}
