#pragma once

#include "FormationFile.h"
#include "MixtureSample.h"
#include "RigModel.h"

#include <cstdint>
#include <memory>

namespace sim {

// The analyser measuring the mud's gas while the simulated rig drills through a formation: at
// every moment the mixture of the layer at the rig's returns depth (the hole depth one lag of
// strokes earlier), measured as a mixture file's would be. Each change of layer is said on
// stderr with the depths.
class FormationSample : public SampleSource {
public:
    // `speed`: the board's time against real time (the board hands its own time to Measure).
    FormationSample(Formation formation, const RigSettings& rig, double speed, bool ideal,
                    std::uint64_t seed);

    double Measure(double mass, double t, double registrationSeconds,
                   double emissionMicroAmps) override;
    // Follows the rig while the board does not sweep too.
    void Poll(double now) override { Follow(now); }

private:
    // Takes the layer at the returns depth at real time `seconds` since the start.
    void Follow(double seconds);

    Formation formation_;
    RigModel rig_;
    double speed_;
    MixtureSample sample_;
    int layer_ = -1;
};

} // namespace sim
