#pragma once

// The rig's units and ours. The program keeps lengths in metres and volumes in cubic metres; a
// rig in the oilfield system gives feet, inches and barrels, converted with the exact factors.

inline constexpr double kMetresPerFoot = 0.3048;
inline constexpr double kMetresPerInch = 0.0254;
// The US oil barrel: 42 US gallons of 231 cubic inches.
inline constexpr double kCubicMetresPerBarrel = 0.158987294928;
inline constexpr double kCubicMetresPerUsGallon = 0.003785411784;
inline constexpr double kCubicMetresPerLitre = 0.001;

// The unit of depths in a run's files: metres unless the rig works in feet.
enum class TDepthUnit { Metre, Foot };

inline double MetresFrom(double depth, TDepthUnit unit) {
    return unit == TDepthUnit::Foot ? depth * kMetresPerFoot : depth;
}
