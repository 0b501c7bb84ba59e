#pragma once

#include "PowerUnit.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace sim {

// One loaded point: the 12-byte record the program sends.
struct ScanPoint {
    std::uint16_t Uo = 0;
    std::uint16_t Um = 0;
    std::uint16_t Delay = 0;
    std::uint16_t IonSum = 0;
    std::uint32_t TimeTick = 0;
};

constexpr std::size_t kPointRecordSize = 12;
constexpr std::size_t kMaxPointsPerLoad = 17;
// The board's point memory: one point per mass code.
constexpr std::size_t kMaxLoadedPoints = 4095;
// Values in one reply to the read command.
constexpr std::size_t kMaxValuesPerReply = 50;
// The board clock: one tick is 59.6 ns.
constexpr double kTickSeconds = 59.6e-9;
// The RF amplitude per a.m.u. that the program's calibration gives, in volts, and one Um code.
constexpr double kVoltsPerMass = 0.007237164;
constexpr double kVoltsPerCode = 0.0006;

// The mass that a point passes, from its RF amplitude code.
inline double PointMass(const ScanPoint& p) {
    return p.Um * kVoltsPerCode / kVoltsPerMass;
}
// The time the board spends on a point (settling and counting), in board seconds.
inline double PointSeconds(const ScanPoint& p) {
    return (double(p.Delay) + double(p.TimeTick)) * kTickSeconds;
}

// The scan controller (address 65). It keeps the loaded points and, while started, sweeps them
// in load order upwards and back down in real time: a pass of 2k - 1 values for k points. The
// values wait in the board until the program reads them; a pass mark follows the last value of
// each pass.
class ScanUnit {
public:
    static constexpr std::uint8_t kAddress = 65;

    // Measures one point at board time t (seconds).
    using Measure = std::function<float(const ScanPoint& point, double t)>;

    explicit ScanUnit(Measure measure);

    // Handles one command at board time `t`; nothing when the unit does not know it.
    std::optional<Reply> Handle(std::uint8_t command, const Bytes& payload, double t);
    // Measures every point whose time has come by board time `t`.
    void Advance(double t);

    bool Running() const { return running_; }
    const std::vector<ScanPoint>& Points() const { return points_; }
    // Values measured and not yet sent.
    std::size_t Backlog() const { return unsent_; }

private:
    struct Value {
        float Intensity;
        std::uint16_t Word;
    };
    struct Pass {
        std::vector<Value> Values;
        std::size_t Sent = 0;
        bool Complete = false;
    };

    Reply ReadValues();
    std::size_t PassLength() const { return points_.empty() ? 0 : 2 * points_.size() - 1; }
    std::size_t PointOfStep(std::size_t step) const {
        return step < points_.size() ? step : 2 * points_.size() - 2 - step;
    }
    void DropUnreadPasses();

    Measure measure_;
    std::vector<ScanPoint> points_;
    bool running_ = false;
    std::size_t step_ = 0;
    double stepDone_ = 0.0; // board time at which the current step's value is ready
    std::deque<Pass> passes_;
    std::size_t unsent_ = 0;
};

} // namespace sim
