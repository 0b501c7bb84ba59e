#pragma once

#include <map>

// The mean of a step's peak heights over its cycles and the relative spread (standard deviation
// over the mean) of each mass.
class TCycleAverage {
public:
    void Add(const std::map<int, double>& heights);
    void Clear();
    int Count() const { return count_; }
    // m/z -> mean height of the cycles that had it.
    std::map<int, double> Mean() const;
    // The sample standard deviation over the mean of one mass, as a fraction; 0 below two
    // cycles, and for a mean of 0 or a mass never seen.
    double RelativeSpread(int mass) const;

private:
    struct TRunning {
        int Count = 0;
        double Mean = 0.0;
        double SquaredDeviations = 0.0;
    };
    std::map<int, TRunning> masses_;
    int count_ = 0;
};
