#pragma once

#include "core/link/CommandFrame.h"
#include "core/link/ReplyTypes.h"

#include <array>

// What the front of the received bytes holds.
enum class TFrameStatus {
    NeedMore, // nothing to drop yet; a frame may still complete with more bytes
    Skipped,  // bytes at the front are no reply and were dropped
    Frame,    // a whole reply frame of a known type with a valid checksum and payload length
};

// Why bytes were skipped.
enum class TSkipReason {
    None,
    NoSync,           // bytes before exactly three sync bytes and a non-sync byte
    ImpossibleLength, // a length that can never fit the receive buffer: its first byte
    BadChecksum,      // a whole frame with a wrong checksum: its first byte
    NotAReply,        // a valid frame of an unknown type or with the wrong payload length for its
                      // type: its first byte
};

struct TFrameRead {
    TFrameStatus Status = TFrameStatus::NeedMore;
    TSkipReason Reason = TSkipReason::None;
    int Skipped = 0; // bytes dropped (Skipped)
    // A frame: its type's row, unit, payload and whole length. The payload stays readable until
    // the next Append or Clear of the reader.
    const TReplyType* Reply = nullptr;
    quint8 Unit = 0;
    const unsigned char* Payload = nullptr;
    int PayloadSize = 0;
    int Length = 0;
};

// What one poll of the link takes from the buffer: bytes are skipped until a frame, a bad
// checksum (the rest waits for the next poll) or the need for more bytes.
struct TFramePoll {
    TFrameRead Frame;      // Status Frame, or NeedMore when none was found
    int Skipped = 0;       // bytes dropped on the way
    int BadChecksums = 0;  // 1 when the poll stopped at a bad checksum
    int RefusedFrames = 0; // frames of no reply type or of the wrong payload length
};

// Looks at `count` received bytes and says what their front holds; reads nothing but them.
// Fewer than 9 bytes are never looked at. Skipped bytes and a frame are counted from the front.
TFrameRead ReadFrame(const unsigned char* bytes, int count);

// The receive buffer of the link: up to 512 bytes; reading takes frames and skipped bytes off
// its front.
class TFrameReader {
public:
    static constexpr int kCapacity = kFrameBufferSize;

    // Appends as many bytes as there is room for; how many it took.
    int Append(const void* bytes, int n);
    int Room() const { return kCapacity - Count(); }
    int Count() const { return end_ - begin_; }
    const unsigned char* Data() const { return buffer_.data() + begin_; }

    // The next step: drops skipped bytes or a whole frame off the front, or says that more
    // bytes are needed.
    TFrameRead Read();
    // Reads until a frame, a bad checksum or the need for more bytes.
    TFramePoll Poll();
    // Drops n bytes off the front (all of them when n exceeds the count).
    void Shift(int n);
    void Clear() { begin_ = end_ = 0; }

private:
    std::array<unsigned char, kCapacity> buffer_{};
    int begin_ = 0;
    int end_ = 0;
};
