/*
 * Subtracts the calibration's zero-gas background from a copy of the peak heights. A background
 * for a mass that has no height is ignored.
 */
#include "core/analysis/CalibratedResponses.h"

std::map<int, double> CorrectedHeights(const std::map<int, double>& heights,
                                       const TCalibratedResponses& calibration) {
    std::map<int, double> corrected = heights;
    for (auto& [mass, height] : corrected) {
        const auto background = calibration.Backgrounds.find(mass);
        if (background != calibration.Backgrounds.end())
            height -= background->second;
    }
    return corrected;
}
