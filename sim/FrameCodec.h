#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

// The board's side of the serial frame: three 0x7F bytes, unit, command, 16-bit length, payload
// and the 16-bit additive checksum of everything before it (all little-endian).
namespace sim {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kSyncByte = 0x7F;
constexpr std::size_t kHeaderSize = 7;
constexpr std::size_t kChecksumSize = 2;
// No command of the program carries more than this.
constexpr std::size_t kMaxCommandPayload = 255;
// The retry frame: the last command again, with the checksum of its 7 header bytes only.
constexpr std::uint8_t kRepeatCommand = 57;

// Sum of the bytes as unsigned 8-bit values, modulo 65536.
std::uint16_t Checksum(const std::uint8_t* bytes, std::size_t count);

struct Frame {
    std::uint8_t Unit = 0;
    std::uint8_t Command = 0;
    Bytes Payload;
    // Length of the frame on the line, checksum included.
    std::size_t WireSize() const { return kHeaderSize + Payload.size() + kChecksumSize; }
};

// A reply frame with its checksum.
Bytes EncodeFrame(std::uint8_t unit, std::uint8_t type, const Bytes& payload);

// Collects the bytes that arrive from the program and takes complete command frames out of them.
// Bytes before a synchronisation pattern, frames with a wrong checksum and frames claiming more
// payload than a command can carry are skipped byte by byte, as the board's receiver does.
class FrameReader {
public:
    void Append(const std::uint8_t* bytes, std::size_t count);
    // The next complete, valid command frame, if the input holds one.
    std::optional<Frame> Next();
    // Forgets a partial frame, e.g. when the line has been quiet for too long.
    void Clear() { buffer_.clear(); }
    bool Empty() const { return buffer_.empty(); }
    // Number of frames skipped because of a bad checksum.
    std::size_t RejectedFrames() const { return rejected_; }

private:
    Bytes buffer_;
    std::size_t rejected_ = 0;
};

} // namespace sim
