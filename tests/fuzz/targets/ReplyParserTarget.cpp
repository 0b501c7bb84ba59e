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

// The receive buffer as the link has always read it: bytes dropped from the front one at a
// time.
struct PlainBuffer {
    std::vector<std::uint8_t> bytes;

    int Count() const { return int(bytes.size()); }
    void DropFront(int n) { bytes.erase(bytes.begin(), bytes.begin() + std::min(n, Count())); }
    bool SyncAtFront() const {
        return bytes[0] == kSync && bytes[1] == kSync && bytes[2] == kSync &&
               (Count() == 3 || bytes[3] != kSync);
    }
    int Word(int at) const { return bytes[size_t(at)] | (bytes[size_t(at) + 1] << 8); }

    struct Poll {
        bool handled = false;
        int skipped = 0;
        int badChecksums = 0;
        int refused = 0;
        std::vector<std::uint8_t> frame;
    };
    // One poll: skip to a frame, stop at a bad checksum or when more bytes are needed. A frame
    // found stays out of the buffer; `keepRest` keeps what followed it.
    Poll Take(bool keepRest) {
        Poll poll;
        while (Count() >= 9) {
            while (Count() >= 3 && !SyncAtFront()) {
                DropFront(1);
                ++poll.skipped;
            }
            if (Count() < 9)
                return poll;
            const int n = Word(5);
            if (n + 9 > kCapacity) {
                DropFront(1);
                ++poll.skipped;
                continue;
            }
            if (Count() < n + 9)
                return poll;
            unsigned sum = 0;
            for (int i = 0; i < 7 + n; ++i)
                sum += bytes[size_t(i)];
            if ((sum & 0xFFFF) != unsigned(Word(7 + n))) {
                DropFront(1);
                ++poll.skipped;
                ++poll.badChecksums;
                return poll;
            }
            const int needed = NeededPayload(bytes[4]);
            if (needed == -2 || (needed >= 0 && needed != n)) {
                DropFront(1);
                ++poll.skipped;
                ++poll.refused;
                continue;
            }
            poll.handled = true;
            poll.frame.assign(bytes.begin(), bytes.begin() + n + 9);
            DropFront(n + 9);
            if (!keepRest) {
                poll.skipped += Count();
                bytes.clear();
            }
            return poll;
        }
        return poll;
    }
};

} // namespace

DIRON_FUZZ_TARGET(reply_parser) {
    TFrameReader reader;
    PlainBuffer plain;
    // Bytes that came in but did not fit the receive buffer yet stay in the port.
    std::vector<std::uint8_t> port;
    bool keepRest = false;

    // One poll of both; true when it changed anything.
    auto poll = [&] {
        const int room = reader.Room();
        FuzzCheck(room == kCapacity - plain.Count(), "the buffers hold different counts");
        const int take = std::min(room, int(port.size()));
        FuzzCheck(reader.Append(port.data(), int(port.size())) == take,
                  "the reader took other than what fits into 512 bytes");
        plain.bytes.insert(plain.bytes.end(), port.begin(), port.begin() + take);
        port.erase(port.begin(), port.begin() + take);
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
            FuzzCheck(f.Length == f.PayloadSize + 9 && f.Length == int(expected.frame.size()),
                      "the frame's length differs");
            FuzzCheck(f.Reply != nullptr && f.Reply->Type == expected.frame[4] &&
                          f.Unit == expected.frame[3],
                      "the frame's unit or type differs");
            FuzzCheck(std::memcmp(f.Payload, expected.frame.data() + 7, size_t(f.PayloadSize)) == 0,
                      "the frame's payload differs");
            if (!keepRest) {
                skipped += reader.Count();
                reader.Clear();
            }
        }
        FuzzCheck(skipped == expected.skipped, "the bytes dropped differ");
        FuzzCheck(reader.Count() == plain.Count() &&
                      std::memcmp(reader.Data(), plain.bytes.data(), size_t(plain.Count())) == 0,
                  "the bytes left differ");
        FuzzCheck(!full || handled || reader.Count() < before,
                  "a full receive buffer made no progress");
        return handled || reader.Count() != before || take > 0;
    };

    std::size_t pos = 0;
    while (pos < size) {
        const std::uint8_t control = data[pos++];
        if (control & 0x80) {
            reader.Clear(); // a new attempt empties the buffer
            plain.bytes.clear();
        }
        keepRest = (control & 0x40) != 0;
        const std::size_t n = std::min<std::size_t>((control & 0x3F) + 1u, size - pos);
        port.insert(port.end(), data + pos, data + pos + n);
        pos += n;
        poll();
    }
    // The rest of the stream is read at later polls. Each poll that changes anything takes bytes
    // into the buffer or drops some, so twice the input bounds their number.
    const std::size_t polls = 2 * size + 8;
    for (std::size_t k = 0; k < polls && poll(); ++k) {
    }
    FuzzCheck(port.empty(), "input stayed in the port: the polls made no progress");
}
