#pragma once

// An instrument made from the gas library, for the tests of the calibration: every gas of the
// library through a transmission (m/z / 28)^-0.3, a scale of its own, and where asked isomer
// patterns of its own, over a background falling with mass. Its heights are exact (no noise).

#include "core/analysis/DefaultGasLibrary.h"
#include "core/analysis/GasLibrary.h"

#include <QString>

#include <cmath>
#include <map>

using TComposition = std::map<QString, double>;

inline TGasLibrary DefaultLibrary() {
    QString error;
    return *ParseGasLibrary(DefaultGasLibraryText(), kGasLibraryFileName, &error);
}

// The masses the demonstration ranges scan.
inline bool Scanned(int mass) {
    return (mass >= 12 && mass <= 19) || (mass >= 26 && mass <= 34) || (mass >= 38 && mass <= 46) ||
           (mass >= 56 && mass <= 58) || mass == 72;
}

struct TInstrument {
    std::map<QString, std::map<int, double>> Responses;
    std::map<int, double> Background;

    std::map<int, double> Heights(const TComposition& sample) const {
        std::map<int, double> heights;
        for (int mass = 1; mass <= 100; ++mass) {
            if (Scanned(mass))
                heights[mass] = Background.count(mass) ? Background.at(mass) : 0.0;
        }
        for (const auto& [gas, ppm] : sample) {
            for (const auto& [mass, response] : Responses.at(gas)) {
                if (heights.count(mass))
                    heights[mass] += ppm * response;
            }
        }
        return heights;
    }
};

inline TInstrument MakeInstrument(const TGasLibrary& library, bool ownIsomerPatterns) {
    TInstrument instrument;
    double scale = 80.0 * 0.97;
    for (const TLibraryGas& gas : library.Gases) {
        double sum = 0.0;
        for (const auto& pair : gas.Pattern)
            sum += pair.second;
        std::map<int, double> shape;
        for (const auto& [mass, intensity] : gas.Pattern) {
            double value = intensity;
            // isobutane with more 42 and less 58, n-butane with less 29: as a real source differs
            if (ownIsomerPatterns && gas.ShortName == QLatin1String("iC4"))
                value *= mass == 42 ? 1.12 : mass == 58 ? 0.85 : 1.0;
            if (ownIsomerPatterns && gas.ShortName == QLatin1String("nC4"))
                value *= mass == 29 ? 0.9 : 1.0;
            shape[mass] = scale * gas.Sensitivity * value / sum * std::pow(mass / 28.0, -0.3);
        }
        instrument.Responses[gas.ShortName] = shape;
        // every gas a little off the library's sensitivities, up or down
        scale = 80.0 * (instrument.Responses.size() % 2 ? 1.03 : 0.97);
    }
    for (int mass = 1; mass <= 100; ++mass)
        instrument.Background[mass] = 40.0 + 250.0 * std::exp(-mass / 25.0);
    return instrument;
}
