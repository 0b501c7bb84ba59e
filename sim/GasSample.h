#pragma once

#include "SampleSource.h"

#include <cstdint>
#include <random>

namespace sim {

// The synthetic mud-gas sample that the simulated analyser measures: air, water and carbon
// dioxide with a share of light hydrocarbons (methane to pentanes) that rises and falls over
// minutes, like gas shows while drilling. Each gas contributes its main fragment masses with
// approximate relative abundances as peaks about 0.5 a.m.u. wide; a slowly drifting background
// and counting noise lie on top.
class GasSample : public SampleSource {
public:
    explicit GasSample(std::uint64_t seed);

    // The intensity measured at `mass` (a.m.u.) at sample time `t` (seconds since the board
    // started), counting for `registrationSeconds` with `emissionMicroAmps` of electron emission.
    // Never negative.
    double Measure(double mass, double t, double registrationSeconds,
                   double emissionMicroAmps) override;

    // The noise-free ion signal of the sample alone, without background.
    double Signal(double mass, double t) const;
    // The background at `mass` and time `t`, in counts per second.
    double Background(double mass, double t) const;
    // The hydrocarbon share of the sample (0 ... 1) at time `t`.
    double HydrocarbonShare(double t) const;
    // How much of the hydrocarbons is heavier than methane (0 ... 1) at time `t`.
    double Wetness(double t) const;

private:
    // The parameters of the gas show centred in slot `k` of the time line.
    struct Show {
        double Centre;
        double Width;
        double Height;
        double Wetness;
    };
    Show ShowOfSlot(std::int64_t k) const;

    std::uint64_t seed_;
    std::mt19937_64 noise_;
};

} // namespace sim
