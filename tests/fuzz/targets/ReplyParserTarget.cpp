// The frame reader on an arbitrary byte stream, in memory: whatever the line carries (noise, cut
// frames, impossible lengths, bad checksums, unknown types, readings of the wrong size), every
// poll answers as a plain byte-at-a-time reading of the same buffer does: the same frame, the
// same bytes dropped, the same bytes left; the buffer never holds more than 512 bytes and a full
// buffer always makes progress.
//
// Input: (control byte, chunk) pairs. The chunk holds (control & 0x3F) + 1 bytes; bit 0x80
// empties the buffer first, as a new attempt does; bit 0x40 keeps the bytes behind a frame
// (a reader that goes on) instead of dropping them (the link, whose exchange a reply ends).

#include "FuzzTarget.h"

#include "core/link/FrameReader.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

constexpr int kCapacity = 512;
constexpr std::uint8_t kSync = 0x7F;

// The reply types and the payload each must have, written out here on their own: -1 any.
int NeededPayload(std::uint8_t type) {
    switch (type) {
    case 0:
    case 1:
        return -1;
    case 17:
    case 19:
    case 21:
    case 23:
    case 25:
    case 27:
    case 29:
    case 33:
    case 140:
    case 204:
        return 2;
    default:
        return -2; // no reply
    }
}

// Exactly three sync bytes and a non-sync byte, or three sync bytes at the very end. Inlined
// by force: the sanitizers' checks make the compiler keep these small readings as calls.
[[gnu::always_inline]] inline bool SyncAt(const std::uint8_t* b, int count) {
    return b[0] == kSync && b[1] == kSync && b[2] == kSync && (count == 3 || b[3] != kSync);
}

[[gnu::always_inline]] inline int WordAt(const std::uint8_t* b) {
    return b[0] | (b[1] << 8);
}

// The receive buffer as the link has always read it: bytes dropped from the front one at a
// time. A fixed array, as allocations would cost the fuzzer more than the reading; the reading
// goes through plain pointers, which the sanitizers check at little cost.
struct PlainBuffer {
    std::array<std::uint8_t, kCapacity> held{};
    int front = 0; // bytes before it are dropped
    int end = 0;

    int Count() const { return end - front; }
    const std::uint8_t* Bytes() const { return held.data() + front; }
    void Clear() { front = end = 0; }
    // The caller appends no more than there is room for.
    void Append(const std::uint8_t* bytes, int n) {
        if (n <= 0)
            return;
        if (end + n > kCapacity) {
            std::memmove(held.data(), Bytes(), std::size_t(Count()));
            end = Count();
            front = 0;
        }
        std::memcpy(held.data() + end, bytes, std::size_t(n));
        end += n;
    }

    struct Poll {
        bool handled = false;
        int skipped = 0;
        int badChecksums = 0;
        int refused = 0;
        // The frame found: its bytes stay in the buffer until the next Append.
        const std::uint8_t* frame = nullptr;
        int frameLength = 0;
    };
    // One poll: skip to a frame, stop at a bad checksum or when more bytes are needed. A frame
    // found stays out of the buffer; `keepRest` keeps what followed it.
    Poll Take(bool keepRest) {
        Poll poll;
        while (Count() >= 9) {
            while (Count() >= 3 && !SyncAt(Bytes(), Count())) {
                ++front;
                ++poll.skipped;
            }
            if (Count() < 9)
                return poll;
            const std::uint8_t* b = Bytes();
            const int n = WordAt(b + 5);
            if (n + 9 > kCapacity) {
                ++front;
                ++poll.skipped;
                continue;
            }
            if (Count() < n + 9)
                return poll;
            unsigned sum = 0;
            for (int i = 0; i < 7 + n; ++i)
                sum += b[i];
            if ((sum & 0xFFFF) != unsigned(WordAt(b + 7 + n))) {
                ++front;
                ++poll.skipped;
                ++poll.badChecksums;
                return poll;
            }
            const int needed = NeededPayload(b[4]);
            if (needed == -2 || (needed >= 0 && needed != n)) {
                ++front;
                ++poll.skipped;
                ++poll.refused;
                continue;
            }
            poll.handled = true;
            poll.frame = b;
            poll.frameLength = n + 9;
            front += n + 9;
            if (!keepRest) {
                poll.skipped += Count();
                Clear();
            }
            return poll;
        }
        return poll;
    }
};

} // namespace

DIRON_FUZZ_TARGET(reply_parser) {
    // The line's bytes, and where each chunk ends with its control byte.
    struct Chunk {
        std::size_t end;
        std::uint8_t control;
    };
    // Kept from input to input, so that their memory is allocated once.
    static std::vector<std::uint8_t> stream;
    static std::vector<Chunk> chunks;
    stream.clear();
    chunks.clear();
    for (std::size_t pos = 0; pos < size;) {
        const std::uint8_t control = data[pos++];
        const std::size_t n = std::min<std::size_t>((control & 0x3F) + 1u, size - pos);
        stream.insert(stream.end(), data + pos, data + pos + n);
        pos += n;
        chunks.push_back({stream.size(), control});
    }

    TFrameReader reader;
    PlainBuffer plain;
    // Bytes that came in but did not fit the receive buffer yet stay in the port: the stream
    // from portFrom to portTo.
    std::size_t portFrom = 0;
    std::size_t portTo = 0;
    bool keepRest = false;

    // One poll of both; true when it changed anything.
    auto poll = [&] {
        const int room = reader.Room();
        FuzzCheck(room == kCapacity - plain.Count(), "the buffers hold different counts");
        const int waiting = int(portTo - portFrom);
        const int take = std::min(room, waiting);
        FuzzCheck(reader.Append(stream.data() + portFrom, waiting) == take,
                  "the reader took other than what fits into 512 bytes");
        plain.Append(stream.data() + portFrom, take);
        portFrom += std::size_t(take);
        const bool full = reader.Count() == kCapacity;
        const int before = reader.Count();

        const TFramePoll got = reader.Poll();
        const PlainBuffer::Poll expected = plain.Take(keepRest);
        const bool handled = got.Frame.Status == TFrameStatus::Frame;
        FuzzCheck(handled == expected.handled, "a frame found by one reading and not the other");
        FuzzCheck(got.BadChecksums == expected.badChecksums, "bad checksums differ");
        FuzzCheck(got.RefusedFrames == expected.refused, "refused frames differ");
        int skipped = got.Skipped;
        if (handled) {
            const TFrameRead& f = got.Frame;
            FuzzCheck(f.Length == f.PayloadSize + 9 && f.Length == expected.frameLength,
                      "the frame's length differs");
            FuzzCheck(f.Reply != nullptr && f.Reply->Type == expected.frame[4] &&
                          f.Unit == expected.frame[3],
                      "the frame's unit or type differs");
            FuzzCheck(std::memcmp(f.Payload, expected.frame + 7, size_t(f.PayloadSize)) == 0,
                      "the frame's payload differs");
            if (!keepRest) {
                skipped += reader.Count();
                reader.Clear();
            }
        }
        FuzzCheck(skipped == expected.skipped, "the bytes dropped differ");
        FuzzCheck(reader.Count() == plain.Count(), "the counts of bytes left differ");
        FuzzCheck(!full || handled || reader.Count() < before,
                  "a full receive buffer made no progress");
        return handled || reader.Count() != before || take > 0;
    };

    for (const Chunk& chunk : chunks) {
        if (chunk.control & 0x80) {
            reader.Clear(); // a new attempt empties the buffer
            plain.Clear();
        }
        keepRest = (chunk.control & 0x40) != 0;
        portTo = chunk.end;
        poll();
    }
    // The rest of the stream is read at later polls. Each poll that changes anything takes bytes
    // into the buffer or drops some, so twice the input bounds their number.
    const std::size_t polls = 2 * size + 8;
    for (std::size_t k = 0; k < polls && poll(); ++k) {
    }
    FuzzCheck(portFrom == portTo, "input stayed in the port: the polls made no progress");
    FuzzCheck(plain.Count() == 0 ||
                  std::memcmp(reader.Data(), plain.Bytes(), std::size_t(plain.Count())) == 0,
              "the bytes left differ");
}
