/*
 * Feeds the analyser the gas of the formation layer the simulated rig is returning mud from. Each
 * Measure or Poll converts the time to rig time and asks the rig model for the returns depth. The
 * inner mixture sample's composition is swapped, and the change printed, only when the layer index
 * differs from the last one.
 */
#include "FormationSample.h"

#include <cstdio>

namespace sim {

FormationSample::FormationSample(Formation formation, const RigSettings& rig, double speed,
                                 bool ideal, std::uint64_t seed)
    : formation_(std::move(formation)), rig_(rig), speed_(speed),
      sample_(formation_.Background, ideal, seed) {
    // layer_ starts at -1 and sample_ already holds the background, so a start outside every layer
    // changes nothing and prints nothing.
    Follow(0.0);
}

void FormationSample::Follow(double seconds) {
    const double rigSeconds = seconds * rig_.Settings().TimeScale;
    const RigState state = rig_.At(rigSeconds);
    const int layer = formation_.LayerAt(state.ReturnsDepth);
    if (layer == layer_)
        return;
    layer_ = layer;
    const Mixture& gas = layer < 0 ? formation_.Background : formation_.Layers[size_t(layer)].Gas;
    sample_.SetMixture(gas);
    std::fprintf(stderr,
                 "diron-sim: rig time %.0f s, returns from %.2f m (hole %.2f m, %.0f strokes): "
                 "%s%s\n",
                 rigSeconds, state.ReturnsDepth, state.HoleDepth, state.Strokes,
                 layer < 0 ? "background, "
                           : (formation_.Layers[size_t(layer)].Text + ", ").c_str(),
                 gas.Describe().c_str());
}

double FormationSample::Measure(double mass, double t, double registrationSeconds,
                                double emissionMicroAmps) {
    // Board time over speed is real time: with speed 10, t = 100 s is 10 s since the start.
    Follow(t / speed_);
    return sample_.Measure(mass, t, registrationSeconds, emissionMicroAmps);
}

} // namespace sim
