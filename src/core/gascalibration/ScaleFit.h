#pragma once

#include <QString>

#include <map>
#include <vector>

// The fit of a certified cylinder's heights by the shapes of its gases: each gas's shape scaled
// by a factor of its own and all by one mass-dependent transmission (m/z / 28)^p.

using TShape = std::map<int, double>; // m/z -> height per ppm (or per unit of the library)

// The mass whose transmission a shape's value takes, where not its own (m/z -> m/z).
using TTransmitAs = std::map<int, int>;

// The transmission (m/z / 28)^power at a mass, or at the mass `as` names for it.
double TransmissionAt(int mass, double power, const TTransmitAs& as);
// A shape through the transmission, times `scale`.
TShape Transmitted(const TShape& shape, double power, double scale, const TTransmitAs& as);

// One component of a cylinder: its ppm and the shape its response has.
struct TComponent {
    QString Gas;
    double Ppm = 0.0;
    TShape Shape;
    bool Measured = false; // a shape measured on the instrument: no transmission to apply
    TTransmitAs TransmitAs;
};

// A fit of the components' scales to the heights.
struct TScaleFit {
    std::vector<double> Scales;
    double Common = 0.0; // FitTransmission: the one scale for all components that fits best
    double Cost = 0.0;   // the robust loss summed over the masses
};

// What the components' scales are expected to be before the heights are seen: each one's value,
// known to within `Relative` of it (one standard deviation).
struct TScalePrior {
    std::vector<double> Scales;
    double Relative = 0.0; // 0: no prior
};

// The scale of each component that fits the heights best, weighted as the analysis weighs and
// robustly (by iterated reweighting), with the shapes taken through the transmission of `power`;
// with a prior, each scale is also held to its expected value as far as the heights leave open.
TScaleFit FitScales(const std::vector<TComponent>& components, const std::map<int, double>& heights,
                    double power, const TScalePrior* prior = nullptr);

// The transmission exponent (within -1.5 ... 1.5) and the scales that fit the heights best, each
// component's own and the one for all of them.
double FitTransmission(const std::vector<TComponent>& components,
                       const std::map<int, double>& heights, TScaleFit* best);
