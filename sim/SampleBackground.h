#pragma once

#include <cstdint>

namespace sim {

// A 64-bit mix (splitmix64's finaliser after its increment): the same input, the same output.
inline std::uint64_t SplitMix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// The analyser's background at `mass` and time `t` (seconds), in counts per second: scattered
// ions and detector offset, highest at low masses, drifting by up to 30 % over about ten minutes
// with a phase that the seed picks.
double SampleBackground(double mass, double t, std::uint64_t seed);

} // namespace sim
