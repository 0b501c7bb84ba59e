/*
 * Keeps a running mean and sum of squared deviations per m/z (Welford's update), so cycles can be
 * added one at a time without storing them. Add takes one cycle's heights, Mean and RelativeSpread
 * read the totals, and Clear starts a new step.
 */
#include "core/gascalibration/CycleAverage.h"

#include <cmath>

void TCycleAverage::Add(const std::map<int, double>& heights) {
    for (const auto& [mass, height] : heights) {
        // A non-finite height is skipped for its mass only, while count_ still counts the cycle; a
        // mass's Count can therefore be below Count().
        if (!std::isfinite(height))
            continue;
        TRunning& running = masses_[mass];
        ++running.Count;
        // For heights 10 then 12, the second call gives delta 2 and mean 11, and adds 2 × (12 −
        // 11) = 2 to the squared deviations.
        const double delta = height - running.Mean;
        running.Mean += delta / running.Count;
        running.SquaredDeviations += delta * (height - running.Mean);
    }
    ++count_;
}

void TCycleAverage::Clear() {
    masses_.clear();
    count_ = 0;
}

std::map<int, double> TCycleAverage::Mean() const {
    std::map<int, double> mean;
    for (const auto& [mass, running] : masses_)
        mean.emplace_hint(mean.end(), mass, running.Mean);
    return mean;
}

double TCycleAverage::RelativeSpread(int mass) const {
    const auto found = masses_.find(mass);
    if (found == masses_.end() || found->second.Count < 2)
        return 0.0;
    const TRunning& running = found->second;
    if (!(std::abs(running.Mean) > 0.0))
        return 0.0;
    // Divides by n − 1 (the sample deviation): for 10 and 12 that is √(2/1) ≈ 1.414, and over the
    // mean of 11 it is about 0.129.
    const double deviation = std::sqrt(running.SquaredDeviations / (running.Count - 1));
    return deviation / std::abs(running.Mean);
}
