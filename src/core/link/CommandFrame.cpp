/*
 * Builds board protocol command frames into a fixed 512-byte buffer with a byte-sum checksum,
 * which MakeRetry recomputes over the header alone.
 */
#include "core/link/CommandFrame.h"

#include "core/text/LittleEndian.h"

#include <cstring>

quint16 FrameChecksum(const unsigned char* bytes, int count) {
    quint32 sum = 0;
    for (int i = 0; i < count; ++i)
        sum += bytes[i];
    return quint16(sum & 0xFFFF);
}

int TCommandFrame::Build(quint8 unit, quint8 command, const unsigned char* payload, unsigned n,
                         bool withChecksum) {
    bytes_.fill(0);
    unsigned char* frame = bytes_.data();
    frame[0] = frame[1] = frame[2] = kFrameSync;
    frame[3] = unit;
    frame[4] = command;
    // The length field is written before the size check, so a rejected frame still holds it while
    // length_ stays 0.
    WriteLE<quint16>(frame + 5, quint16(n));
    payloadSize_ = n;
    length_ = 0;
    // A command carries at most 255 bytes; a longer one is not sent at all.
    if (n > unsigned(kMaxCommandPayload))
        return -1;
    if (payload != nullptr && n > 0)
        std::memcpy(frame + kFrameHeaderSize, payload, n);
    length_ = int(n) + kFrameHeaderSize;
    if (withChecksum) {
        // The checksum follows the payload: for n = 2 the frame is 7 + 2 + 2 = 11 bytes.
        WriteLE<quint16>(frame + length_, FrameChecksum(frame, length_));
        length_ += 2;
    }
    return length_;
}

void TCommandFrame::MakeRetry() {
    unsigned char* frame = bytes_.data();
    frame[4] = CmdRepeat;
    // Overwrites the checksum at its old place; length_ is unchanged.
    WriteLE<quint16>(frame + kFrameHeaderSize + payloadSize_,
                     FrameChecksum(frame, kFrameHeaderSize));
}
