#pragma once

#include "FrameCodec.h"
#include "PowerUnit.h"
#include "SampleSource.h"
#include "ScanUnit.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace sim {

// The controller board: routes each command frame to its unit and remembers the last answer,
// which a retry frame gets again.
class Board {
public:
    // `speed` scales the board's time (the sweep and the sample's changes) against real time;
    // the scan controller measures `sample`.
    Board(std::uint64_t seed, bool warm, double speed, std::unique_ptr<SampleSource> sample);

    struct Answer {
        Bytes Frame;
        // The command answered (for a retry, the command repeated) and its size on the line.
        std::uint8_t Unit = 0;
        std::uint8_t Command = 0;
        std::size_t CommandWireSize = 0;
    };

    // Handles one command frame at real time `now` (seconds); nothing when the board does not
    // answer it (unknown unit or command, or a retry with nothing to repeat).
    std::optional<Answer> Handle(const Frame& frame, double now);
    // The line was cut: a retry that comes after it cannot refer to an answer the program may
    // have seen, so it is not answered.
    void ForgetLastAnswer() { last_.reset(); }
    // Lets the sweep measure up to real time `now`, whether or not the program reads.
    void Tick(double now);
    // Whether the board has work of its own going on (a sweep).
    bool Busy() const { return scan_.Running(); }

    PowerUnit& Power() { return power_; }
    ScanUnit& Scan() { return scan_; }

private:
    double BoardTime(double now) const { return now * speed_; }

    double speed_;
    double now_ = 0.0; // real time of the command being handled
    std::unique_ptr<SampleSource> sample_;
    PowerUnit power_;
    ScanUnit scan_;
    std::optional<Answer> last_;
};

} // namespace sim
