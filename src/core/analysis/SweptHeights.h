#pragma once

#include "core/analysis/PeakHeights.h"

#include <map>
#include <optional>
#include <vector>

class TCodePackage;

// The peak heights of the analysis masses in the code package's spectrum, as the board measured
// them: the highest scanned point of each span's top in the values before the null line is taken
// off (the null line is for the logging ranges' percentages; the analysis and its calibration
// see the same heights whether or not one is set). A mass whose top has no scanned point is left
// out (not scanned). nullopt while the sweep is not complete: some scanned point of a top has not
// been measured since the points were loaded, so the heights would mix measured peaks with
// empty ones. Takes ChartLock and the package's lock.
std::optional<std::map<int, double>> SweptPeakHeights(TCodePackage& package,
                                                      const std::vector<TMassSpan>& spans);
