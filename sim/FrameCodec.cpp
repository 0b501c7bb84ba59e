/*
 * Builds reply frames and takes command frames out of a byte stream. Append only buffers bytes,
 * and each Next call scans the buffer for one valid frame and drops everything before it.
 */
#include "FrameCodec.h"

namespace sim {

std::uint16_t Checksum(const std::uint8_t* bytes, std::size_t count) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum += bytes[i];
    return static_cast<std::uint16_t>(sum & 0xFFFF);
}

Bytes EncodeFrame(std::uint8_t unit, std::uint8_t type, const Bytes& payload) {
    Bytes frame;
    frame.reserve(kHeaderSize + payload.size() + kChecksumSize);
    frame.insert(frame.end(), {kSyncByte, kSyncByte, kSyncByte, unit, type});
    const auto n = static_cast<std::uint16_t>(payload.size());
    frame.push_back(static_cast<std::uint8_t>(n & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(n >> 8));
    frame.insert(frame.end(), payload.begin(), payload.end());
    // Example: unit 1, type 2, no payload gives 7F 7F 7F 01 02 00 00, whose sum 3*127+1+2 = 384 =
    // 0x0180 is sent low byte first as 80 01.
    const std::uint16_t sum = Checksum(frame.data(), frame.size());
    frame.push_back(static_cast<std::uint8_t>(sum & 0xFF));
    frame.push_back(static_cast<std::uint8_t>(sum >> 8));
    return frame;
}

void FrameReader::Append(const std::uint8_t* bytes, std::size_t count) {
    buffer_.insert(buffer_.end(), bytes, bytes + count);
}

std::optional<Frame> FrameReader::Next() {
    std::size_t start = 0;
    std::optional<Frame> found;
    // Nine bytes are the least a frame can be; with fewer left, the tail is kept for the next
    // call.
    while (buffer_.size() - start >= kHeaderSize + kChecksumSize) {
        const std::uint8_t* b = buffer_.data() + start;
        const bool synced =
            b[0] == kSyncByte && b[1] == kSyncByte && b[2] == kSyncByte && b[3] != kSyncByte;
        if (!synced) {
            ++start;
            continue;
        }
        const std::size_t n = b[5] | (std::size_t(b[6]) << 8);
        // A length above the limit cannot be a command, so only one byte is skipped and the search
        // goes on from the next one.
        if (n > kMaxCommandPayload) {
            ++start;
            continue;
        }
        if (buffer_.size() - start < kHeaderSize + n + kChecksumSize)
            break; // wait for the rest of the frame
        const std::uint16_t received =
            b[kHeaderSize + n] | (std::uint16_t(b[kHeaderSize + n + 1]) << 8);
        // A retry carries the checksum of its header only; every other command that of the whole
        // frame before the checksum.
        const std::size_t summed = b[4] == kRepeatCommand ? kHeaderSize : kHeaderSize + n;
        if (Checksum(b, summed) != received) {
            ++rejected_;
            ++start;
            continue;
        }
        Frame frame;
        frame.Unit = b[3];
        frame.Command = b[4];
        frame.Payload.assign(b + kHeaderSize, b + kHeaderSize + n);
        start += frame.WireSize();
        found = std::move(frame);
        break;
    }
    // Skipped bytes and the returned frame go out in one erase. At most one frame comes out per
    // call, so callers loop until Next returns nothing.
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start));
    return found;
}

} // namespace sim
