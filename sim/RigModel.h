#pragma once

namespace sim {

// The simulated rig's settings (diron-sim --rig and its --rig-* options).
struct RigSettings {
    double StartDepth = 1450.0;      // m, hole depth when the simulator starts
    double Rop = 30.0;               // m/h while drilling
    double Spm = 120.0;              // pump strokes per minute while pumping (two pumps)
    double LagStrokes = 3000.0;      // strokes from the bit to the surface
    double StandLength = 9.5;        // m drilled between connections
    double ConnectionSeconds = 60.0; // pumps off for each connection
    double LitresPerStroke = 16.2;   // pump output, for the flow in
    double TimeScale = 1.0;          // rig seconds per real second
    // The recorder's frames as some field recorders send them: each twice, lines ended by LF
    // alone, a vendor line, spare items and a decimal comma in the hole depth.
    bool Quirks = false;
};

// The rig at a moment.
struct RigState {
    int Activity = 2;          // 2 drilling, 3 connection
    double HoleDepth = 0.0;    // m
    double BitDepth = 0.0;     // m
    double Rop = 0.0;          // m/h (0 off bottom)
    double Spm = 0.0;          // both pumps together
    double FlowIn = 0.0;       // L/min
    double Strokes = 0.0;      // cumulative pump strokes
    double ReturnsDepth = 0.0; // m: the hole depth when the mud now at the surface was at the bit
};

// A rig drilling at a steady rate: a stand of StandLength metres, then a connection of
// ConnectionSeconds with the pumps off and the bit half a metre off bottom, and again. The pumps
// run at Spm while drilling, so the strokes count only then, and the hole depth is a straight
// function of the stroke count: the mud at the surface left the bit LagStrokes strokes earlier,
// when the hole was ReturnsDepth deep (before the start the rig is taken to have drilled on at
// the same rate). Pure arithmetic of the rig's own clock (seconds since the start).
class RigModel {
public:
    explicit RigModel(const RigSettings& settings) : s_(settings) {}

    RigState At(double rigSeconds) const;
    // The hole depth when the stroke counter read `strokes`.
    double HoleDepthAtStrokes(double strokes) const;
    const RigSettings& Settings() const { return s_; }

private:
    RigSettings s_;
};

} // namespace sim
