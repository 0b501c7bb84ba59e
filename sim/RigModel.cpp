/*
 * Derives the rig's state from its clock alone. With the defaults a stand takes 9.5 / 30 × 3600 =
 * 1140 s, so a cycle is 1200 s.
 */
#include "RigModel.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {
constexpr double kBitOffBottom = 0.5; // m, during a connection
}

double RigModel::HoleDepthAtStrokes(double strokes) const {
    const double pumpingSeconds = strokes * 60.0 / s_.Spm;
    return std::max(0.0, s_.StartDepth + s_.Rop * pumpingSeconds / 3600.0);
}

RigState RigModel::At(double rigSeconds) const {
    const double drillSeconds = s_.StandLength / s_.Rop * 3600.0;
    const double cycle = drillSeconds + s_.ConnectionSeconds;
    const double t = std::max(0.0, rigSeconds);
    const double stands = std::floor(t / cycle);
    const double intoStand = t - stands * cycle;
    const bool drilling = intoStand < drillSeconds;
    // Only drilling time counts. At t = 1500 s: 1140 + 300 = 1440 s, 2880 strokes, hole depth 1462
    // m.
    const double pumping = stands * drillSeconds + std::min(intoStand, drillSeconds);

    RigState r;
    r.Strokes = pumping * s_.Spm / 60.0;
    r.HoleDepth = HoleDepthAtStrokes(r.Strokes);
    // At 2880 strokes the returns left the bit at -120 strokes, so the returns depth is 1449.5 m.
    r.ReturnsDepth = HoleDepthAtStrokes(r.Strokes - s_.LagStrokes);
    if (drilling) {
        r.Activity = 2;
        r.BitDepth = r.HoleDepth;
        r.Rop = s_.Rop;
        r.Spm = s_.Spm;
        r.FlowIn = s_.Spm * s_.LitresPerStroke;
    } else {
        r.Activity = 3;
        r.BitDepth = r.HoleDepth - kBitOffBottom;
    }
    return r;
}

} // namespace sim
