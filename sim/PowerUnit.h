#pragma once

#include "FrameCodec.h"

#include <array>
#include <cstdint>
#include <optional>
#include <random>

namespace sim {

// A reply the board sends: its type and payload (the unit byte is that of the command).
struct Reply {
    std::uint8_t Type = 0;
    Bytes Payload;
};

// The status word that answers writes, switches and the scan controller's commands.
Reply StatusReply(std::uint16_t status);
constexpr std::uint16_t kStatusOk = 0;
constexpr std::uint16_t kStatusRefused = 1;

// The power-supply unit (address 6): eleven set codes, the supplies' and the filament's switches,
// and read-backs that follow the set codes. The filament current moves towards its set value by
// the set step once every set period.
class PowerUnit {
public:
    static constexpr std::uint8_t kAddress = 6;

    // The supplies in the order of the program's power model.
    enum Channel {
        Emission,
        Ioniser,
        Anode,
        Lens,
        Lambda,
        Diaphragm,
        Multiplier,
        Conversion,
        FilamentStep,
        FilamentPeriod,
        Filament,
        ChannelCount
    };

    PowerUnit(std::uint64_t seed, bool warm, double now);

    // Handles one command; nothing when the unit does not know it.
    std::optional<Reply> Handle(std::uint8_t command, const Bytes& payload, double now);

    // The emission current that actually flows (microamperes), for the ion source.
    double EmissionMicroAmps(double now);
    double FilamentMilliAmps(double now);
    bool SuppliesOn() const { return suppliesOn_; }
    bool FilamentOn() const { return filamentOn_; }
    std::int16_t SetCode(Channel channel) const { return setCodes_[channel]; }

private:
    void AdvanceFilament(double now);
    std::int16_t Reading(Channel channel, double now);

    std::array<std::int16_t, ChannelCount> setCodes_;
    bool suppliesOn_ = false;
    bool filamentOn_ = false;
    double filamentMilliAmps_ = 0.0;
    double lastFilamentStep_ = 0.0;
    std::mt19937_64 noise_;
};

} // namespace sim
