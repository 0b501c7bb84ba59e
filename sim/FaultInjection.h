#pragma once

#include "FrameCodec.h"

#include <cstdint>
#include <random>

namespace sim {

// The line and board faults the simulator can play, for tests and soak runs.
struct FaultSettings {
    bool Silent = false;           // no board at all: nothing is ever answered
    double DropChance = 0.0;       // a reply is not sent
    double CorruptChance = 0.0;    // a reply's checksum is wrong
    double GarbageChance = 0.0;    // stray bytes precede a reply
    double LateChance = 0.0;       // a reply comes after the program has stopped waiting
    unsigned long HangupAfter = 0; // the line is cut after this many replies, then restored
    double CutEverySeconds = 0.0;  // the line is cut this long after the last restore
    double CutForSeconds = 0.0;    // a cut lasts this long: the port and its link are gone
    bool WireTime = false;         // replies take their time on a 115200 baud line
};

// What happens to one reply on its way to the program.
struct ReplyFate {
    bool Dropped = false;
    double DelaySeconds = 0.0;
    Bytes Wire; // the bytes that go out: garbage, then the (possibly corrupted) frame
};

class FaultInjection {
public:
    FaultInjection(const FaultSettings& settings, std::uint64_t seed);

    const FaultSettings& Settings() const { return settings_; }

    // Decides the fate of `frame`, the reply to a command of `commandWireSize` bytes sent to
    // `unit` with code `command` (a retry counts as the command it repeats).
    ReplyFate Apply(const Bytes& frame, std::uint8_t unit, std::uint8_t command,
                    std::size_t commandWireSize);

private:
    bool Chance(double p);

    FaultSettings settings_;
    std::mt19937_64 random_;
};

// How long the program waits for the reply to a command, in seconds: the command's and the
// expected reply's time on the line plus 100 ms for the power supply, 1000 ms for the scan
// controller.
double ProgramTimeoutSeconds(std::uint8_t unit, std::uint8_t command, std::size_t commandWireSize);
// The time of n bytes of 10 bits at 115200 baud, in seconds.
double WireSeconds(std::size_t n);

} // namespace sim
