/*
 * Decides for each reply whether it is dropped, preceded by noise, corrupted or delayed. All draws
 * come from one seeded generator, so the same seed, settings and replies replay the same faults.
 * The delays use the line-time arithmetic of the program's reply timeout.
 */
#include "FaultInjection.h"

#include <cmath>

namespace sim {

namespace {
constexpr double kByteMs = 0.0868;
constexpr std::uint8_t kPowerUnit = 6;

// Rounds down, so a 10-byte command counts floor(0.868) = 0 ms.
int ByteTimeMs(std::size_t n) {
    return static_cast<int>(std::floor(double(n) * kByteMs));
}

std::size_t ExpectedReplySize(std::uint8_t command) {
    switch (command) {
    case 49:
    case 50:
    case 51:
    case 53:
    case 55:
    case 56:
        return 6;
    case 52:
        return 300;
    default:
        // Any command not listed adds no reply time.
        return 0;
    }
}
} // namespace

double WireSeconds(std::size_t n) {
    return double(n) * 10.0 / 115200.0;
}

double ProgramTimeoutSeconds(std::uint8_t unit, std::uint8_t command, std::size_t commandWireSize) {
    // For unit 6, command 52 and a 10-byte command: 0 + 100 + floor(26.04) = 126 ms, which is
    // 0.126 s. A late reply is then held 0.189 s.
    const int base = unit == kPowerUnit ? 100 : 1000;
    return (ByteTimeMs(commandWireSize) + base + ByteTimeMs(ExpectedReplySize(command))) * 0.001;
}

FaultInjection::FaultInjection(const FaultSettings& settings, std::uint64_t seed)
    : settings_(settings), random_(seed ^ 0xFA017ull) {}

// The bounds return without drawing, so the sequence of draws depends on which chances lie
// strictly between 0 and 1.
bool FaultInjection::Chance(double p) {
    if (p <= 0.0)
        return false;
    if (p >= 1.0)
        return true;
    return std::uniform_real_distribution<double>(0.0, 1.0)(random_) < p;
}

ReplyFate FaultInjection::Apply(const Bytes& frame, std::uint8_t unit, std::uint8_t command,
                                std::size_t commandWireSize) {
    ReplyFate fate;
    if (Chance(settings_.DropChance)) {
        fate.Dropped = true;
        return fate;
    }
    if (Chance(settings_.GarbageChance)) {
        // Line noise: any byte but the synchronisation byte, so that the noise cannot pass
        // for the start of a frame.
        const int count = std::uniform_int_distribution<int>(1, 16)(random_);
        for (int i = 0; i < count; ++i) {
            auto b = static_cast<std::uint8_t>(std::uniform_int_distribution<int>(0, 254)(random_));
            fate.Wire.push_back(b == kSyncByte ? 0xFF : b);
        }
    }
    const std::size_t start = fate.Wire.size();
    fate.Wire.insert(fate.Wire.end(), frame.begin(), frame.end());
    if (Chance(settings_.CorruptChance)) {
        const auto delta =
            static_cast<std::uint8_t>(std::uniform_int_distribution<int>(1, 255)(random_));
        // Adds 1 to 255 modulo 256, so the byte second from the frame's end always changes. The
        // frame must be at least two bytes long.
        fate.Wire[start + frame.size() - 2] += delta;
    }
    // The wire time counts the noise bytes as well as the frame.
    if (settings_.WireTime)
        fate.DelaySeconds += WireSeconds(fate.Wire.size());
    if (Chance(settings_.LateChance))
        fate.DelaySeconds += 1.5 * ProgramTimeoutSeconds(unit, command, commandWireSize);
    return fate;
}

} // namespace sim
