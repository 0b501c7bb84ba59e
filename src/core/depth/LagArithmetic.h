#pragma once

#include <vector>

// The lag of a well: the time (counted in pump strokes) mud takes from the bit to the surface.
// Lag strokes = annular volume / pump output per stroke, so a change of pump speed does not move
// it; the lag time follows from the stroke rate. Lengths in metres, volumes in cubic metres
// (DepthUnits.h converts from inches, feet and barrels).

// A part of the hole: from the depth where the part above ends (the surface for the first) down
// to BottomDepth, of this inner diameter (the casing's or the bit's).
struct THoleSection {
    double Diameter = 0.0;
    double BottomDepth = 0.0;
};

// A part of the drill string, listed from the bit upward (collars first, drill pipe last).
struct TStringSection {
    double OuterDiameter = 0.0;
    double Length = 0.0;
};

// A reciprocating mud pump: liner (plunger) diameter, stroke length, volumetric efficiency
// (0 ... 1) and its cylinders (3 for a triplex, 2 for a duplex).
struct TMudPump {
    double Liner = 0.0;
    double Stroke = 0.0;
    double Efficiency = 1.0;
    int Cylinders = 3;
};

// π/4 (D_hole² − D_pipe²): the annulus volume per metre.
double AnnularCapacity(double holeDiameter, double pipeDiameter);

// The annulus volume from the bit to the surface: the string's lengths add up to the bit depth,
// the bit at the bottom of its first section; over every stretch of depth the hole's diameter
// there, the last hole section going on below its bottom depth (open hole of the bit's size).
// Sections of the hole are taken in the order of their depths.
double AnnularVolume(const std::vector<THoleSection>& hole,
                     const std::vector<TStringSection>& string);

// cylinders × π/4 × liner² × stroke × efficiency.
double PumpOutputPerStroke(const TMudPump& pump);

// volume / output per stroke; 0 when the output is not positive.
double LagStrokes(double annularVolume, double outputPerStroke);

// Minutes for `strokes` at `strokesPerMinute` (the sum over the pumps); 0 when the pumps stand.
double LagMinutes(double strokes, double strokesPerMinute);
