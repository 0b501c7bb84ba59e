/*
 * Simulates the power-supply board. Handle stores a little-endian set code, answers a read with a
 * noisy reading clamped to its range, or flips the supplies' or filament's switch. The filament
 * current is ramped by AdvanceFilament, which Handle, FilamentMilliAmps and EmissionMicroAmps call
 * first with the caller's time. Reading sees the ramp through those two getters, so every reading
 * follows the ramp up to the time it is given. The emission that flows depends on the supplies'
 * switch and on the filament current. All noise comes from one seeded generator, so a given seed
 * and call sequence repeat exactly.
 */
#include "PowerUnit.h"

#include <algorithm>
#include <cmath>

namespace sim {

namespace {

// Write commands and the channel each sets.
struct WriteCommand {
    std::uint8_t Command;
    PowerUnit::Channel Channel;
};
constexpr std::array<WriteCommand, 11> kWrites = {{
    {16, PowerUnit::Emission},
    {18, PowerUnit::Ioniser},
    {20, PowerUnit::Anode},
    {22, PowerUnit::Lens},
    {24, PowerUnit::Diaphragm},
    {26, PowerUnit::Multiplier},
    {28, PowerUnit::Conversion},
    {32, PowerUnit::Lambda},
    {36, PowerUnit::FilamentStep},
    {37, PowerUnit::FilamentPeriod},
    {38, PowerUnit::Filament},
}};

// Read commands, the reply type that carries the reading and the channel read.
struct ReadCommand {
    std::uint8_t Command;
    std::uint8_t ReplyType;
    PowerUnit::Channel Channel;
};
constexpr std::array<ReadCommand, 9> kReads = {{
    {17, 17, PowerUnit::Emission},
    {19, 19, PowerUnit::Ioniser},
    {21, 21, PowerUnit::Anode},
    {23, 23, PowerUnit::Lens},
    {25, 25, PowerUnit::Diaphragm},
    {27, 27, PowerUnit::Multiplier},
    {29, 29, PowerUnit::Conversion},
    {33, 33, PowerUnit::Lambda},
    {204, 140, PowerUnit::Filament},
}};

constexpr std::uint8_t kSuppliesOn = 34;
constexpr std::uint8_t kSuppliesOff = 35;
constexpr std::uint8_t kFilamentOn = 39;
constexpr std::uint8_t kFilamentOff = 40;

// The range of each read-back converter, in codes.
struct Range {
    int Low;
    int High;
};
// Readings are held within these codes: a multiplier set to 500 reads back as 1000.
constexpr std::array<Range, PowerUnit::ChannelCount> kReadRange = {{
    {0, 4000},     // emission
    {0, 4095},     // ioniser
    {0, 4095},     // anode
    {0, 4095},     // lens
    {0, 4095},     // lambda
    {0, 4095},     // diaphragm
    {1000, 4000},  // multiplier
    {5000, 10000}, // conversion electrode
    {0, 0},        // filament step: not read back
    {0, 0},        // filament period: not read back
    {0, 4095},     // filament current
}};

// The codes the board starts with: a working ion source (100 uA emission, 1.6 A filament).
constexpr std::array<std::int16_t, PowerUnit::ChannelCount> kPowerUpCodes = {
    800, 1120, 1600, 800, 0, 400, 2000, 6000, 1, 100, 50};

// Worked scales: emission code 800 is 100 uA; filament code 50 is 1600 mA and reads back as code
// 400; step code 1 is 32 mA; period code 100 is 1 s.
constexpr double kEmissionMicroAmpsPerCode = 0.125;
constexpr double kFilamentSetMilliAmpsPerCode = 32.0;
constexpr double kFilamentReadMilliAmpsPerCode = 4.0;
constexpr double kFilamentStepMilliAmpsPerCode = 32.0;
constexpr double kFilamentPeriodSecondsPerCode = 0.01;
// Below this filament current the cathode emits nothing; from it up, the set emission.
constexpr double kFullEmissionMilliAmps = 1000.0;

} // namespace

// Low byte first, so status 1 gives payload {1, 0}; every status reply has type 204.
Reply StatusReply(std::uint16_t status) {
    return {204,
            {static_cast<std::uint8_t>(status & 0xFF), static_cast<std::uint8_t>(status >> 8)}};
}

// The ramp clock starts at `now`. A cold board starts with the filament at 0 mA and both switches
// off, while a warm one jumps straight to the set current (code 50 gives 1600 mA).
PowerUnit::PowerUnit(std::uint64_t seed, bool warm, double now)
    : setCodes_(kPowerUpCodes), lastFilamentStep_(now), noise_(seed ^ 0x9077E5ull) {
    if (warm) {
        suppliesOn_ = true;
        filamentOn_ = true;
        filamentMilliAmps_ = setCodes_[Filament] * kFilamentSetMilliAmpsPerCode;
    }
}

void PowerUnit::AdvanceFilament(double now) {
    // Period and step count as at least one code, so a zero or negative code cannot stall the
    // ramp.
    const double period =
        std::max(1, int(setCodes_[FilamentPeriod])) * kFilamentPeriodSecondsPerCode;
    const double step = std::max(1, int(setCodes_[FilamentStep])) * kFilamentStepMilliAmpsPerCode;
    // With the filament switched off the target is 0 mA, so it ramps down at the same rate.
    const double target =
        filamentOn_ ? std::max(0, int(setCodes_[Filament])) * kFilamentSetMilliAmpsPerCode : 0.0;
    // At the target the clock is kept at `now`, so a later change starts one full period later
    // instead of catching up on the idle time.
    if (filamentMilliAmps_ == target) {
        lastFilamentStep_ = now;
        return;
    }
    // Catches up on every whole period since the last step, moving the clock by exact periods so
    // fractions carry over. From cold to 1600 mA at 32 mA per 1 s takes 50 steps, 50 s.
    while (now - lastFilamentStep_ >= period && filamentMilliAmps_ != target) {
        lastFilamentStep_ += period;
        if (filamentMilliAmps_ < target)
            filamentMilliAmps_ = std::min(target, filamentMilliAmps_ + step);
        else
            filamentMilliAmps_ = std::max(target, filamentMilliAmps_ - step);
    }
}

double PowerUnit::FilamentMilliAmps(double now) {
    AdvanceFilament(now);
    return filamentMilliAmps_;
}

double PowerUnit::EmissionMicroAmps(double now) {
    if (!suppliesOn_)
        return 0.0;
    // Emission grows linearly with the filament current up to 1000 mA and holds there: at 500 mA a
    // set 100 uA gives 50 uA.
    const double heat = std::clamp(FilamentMilliAmps(now) / kFullEmissionMilliAmps, 0.0, 1.0);
    return std::max(0, int(setCodes_[Emission])) * kEmissionMicroAmpsPerCode * heat;
}

std::int16_t PowerUnit::Reading(Channel channel, double now) {
    std::normal_distribution<double> gauss(0.0, 1.0);
    double code = 0.0;
    if (channel == Filament) {
        code = FilamentMilliAmps(now) / kFilamentReadMilliAmpsPerCode + 0.5 * gauss(noise_);
    } else if (channel == Emission) {
        code = EmissionMicroAmps(now) / kEmissionMicroAmpsPerCode;
        // The noise grows with the reading: at code 800 its standard deviation is 0.5 + 1.6 = 2.1
        // codes.
        code += (0.5 + 0.002 * code) * gauss(noise_);
    } else if (suppliesOn_) {
        code = setCodes_[channel];
        code += (0.5 + 0.001 * std::abs(code)) * gauss(noise_);
    } else {
        // A switched-off supply reads a few codes of offset, whatever the converter's range.
        return static_cast<std::int16_t>(std::abs(gauss(noise_)) * 2.0);
    }
    const Range r = kReadRange[channel];
    return static_cast<std::int16_t>(std::clamp(int(std::lround(code)), r.Low, r.High));
}

std::optional<Reply> PowerUnit::Handle(std::uint8_t command, const Bytes& payload, double now) {
    // Steps the filament under the old settings first, so a write or switch changes the target
    // only from now on.
    AdvanceFilament(now);
    for (const WriteCommand& w : kWrites) {
        if (w.Command != command)
            continue;
        if (payload.size() != 2)
            return StatusReply(kStatusRefused);
        // Signed little-endian: bytes 0x40, 0x06 set 1600.
        setCodes_[w.Channel] = static_cast<std::int16_t>(payload[0] | (payload[1] << 8));
        return StatusReply(kStatusOk);
    }
    for (const ReadCommand& r : kReads) {
        if (r.Command != command)
            continue;
        // The filament read (204) answers with type 140; every other read answers with its own
        // command number.
        const auto code = static_cast<std::uint16_t>(Reading(r.Channel, now));
        return Reply{
            r.ReplyType,
            {static_cast<std::uint8_t>(code & 0xFF), static_cast<std::uint8_t>(code >> 8)}};
    }
    switch (command) {
    case kSuppliesOn:
        suppliesOn_ = true;
        return StatusReply(kStatusOk);
    case kSuppliesOff:
        suppliesOn_ = false;
        return StatusReply(kStatusOk);
    case kFilamentOn:
        filamentOn_ = true;
        return StatusReply(kStatusOk);
    case kFilamentOff:
        filamentOn_ = false;
        return StatusReply(kStatusOk);
    default:
        return std::nullopt;
    }
}

} // namespace sim
