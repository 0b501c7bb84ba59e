#include "SampleBackground.h"

#include <cmath>
#include <numbers>

namespace sim {

double SampleBackground(double mass, double t, std::uint64_t seed) {
    // The seed gives a phase from 0 to about 6.27 radians. At mass 0 the undrifted background is
    // 2900; at mass 100 it is about 446.
    const double phase = double(SplitMix(seed + 7) % 1000) * 0.00628;
    const double drift = 1.0 + 0.3 * std::sin(2.0 * std::numbers::pi * t / 600.0 + phase);
    return (400.0 + 2500.0 * std::exp(-mass / 25.0)) * drift;
}

} // namespace sim
