#pragma once

#include "MixtureFile.h"
#include "SampleSource.h"

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace sim {

// The analyser measuring a gas mixture whose composition comes from a mixture file
// (diron-sim --mix FILE). The file is read again whenever it changes, so a test or an operator
// switches between a zero gas, a certified standard and a sample during a run.
//
// Each gas of the mixture contributes its fragment peaks, about 0.5 a.m.u. wide:
//   height = mole fraction x sensitivity x pattern % / 100 x transmission(m/z) x scale
// with this instrument's own sensitivities and patterns (MixtureGases.h) and a transmission of
// the mass filter that falls as (m/z / 28)^-0.3, so nitrogen's 28 passes as it is, methane's 16
// 18 % better and n-butane's 58 20 % worse. On the measured ions lie a multiplicative noise of
// about 1 %, the counting noise (square root of the counts) and the same slowly drifting
// background as the synthetic sample's.
//
// Ideal (--ideal): the published sensitivities and patterns, no transmission, and of the noise
// only the counting noise, whose relative size shrinks as the counts grow (0.3 % on a peak of
// 100,000 counts), so a known mixture can be checked against the published table.
//
// Scale: 1e7 counts per second and microampere of emission for a whole sample of nitrogen. At
// 100 uA and 50 ms per point that puts pure nitrogen's 28 at 5e7 and 1 ppm of methane's 16 at
// 80 counts over a background of about 65.
class MixtureSample : public SampleSource {
public:
    // Reads the file; throws std::runtime_error ("FILE:LINE: fault") when it cannot be read or
    // is malformed.
    MixtureSample(std::string path, bool ideal, std::uint64_t seed);
    // A mixture given directly, changed only by SetMixture (no file).
    MixtureSample(const Mixture& mixture, bool ideal, std::uint64_t seed);
    void SetMixture(const Mixture& mixture) { Apply(mixture); }

    double Measure(double mass, double t, double registrationSeconds,
                   double emissionMicroAmps) override;
    // Looks at the file every half second; a changed text that has stayed the same for one look
    // (so that a file caught half written is not taken) becomes the mixture, or, malformed, is
    // reported on stderr with its file and line while the mixture stays.
    void Poll(double now) override;

    // The ions of the sample at `mass` without noise and background, in counts per second and
    // microampere.
    double Signal(double mass) const;
    const Mixture& Current() const { return mixture_; }

private:
    struct Line {
        double Mass;
        double Height; // counts per second and microampere at the peak's top
    };
    void Apply(const Mixture& mixture);
    std::optional<std::string> ReadText(std::string& error) const;

    std::string path_;
    bool ideal_;
    std::uint64_t seed_;
    std::mt19937_64 noise_;
    Mixture mixture_;
    std::vector<Line> lines_;
    std::string appliedText_;
    std::optional<std::string> candidate_;
    std::string lastFault_;
    double nextPoll_ = 0.0;
};

} // namespace sim
