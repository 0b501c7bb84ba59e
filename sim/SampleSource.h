#pragma once

namespace sim {

// What the simulated analyser measures: the synthetic mud-gas sample, or a mixture from a file.
class SampleSource {
public:
    virtual ~SampleSource() = default;

    // The intensity measured at `mass` (a.m.u.) at sample time `t` (seconds since the board
    // started), counting for `registrationSeconds` with `emissionMicroAmps` of electron emission.
    // Never negative.
    virtual double Measure(double mass, double t, double registrationSeconds,
                           double emissionMicroAmps) = 0;
    // Called from the board's loop at real time `now` (seconds), at least twice a second.
    virtual void Poll(double now) { (void)now; }
};

} // namespace sim
