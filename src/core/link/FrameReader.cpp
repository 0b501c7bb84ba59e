#include "core/link/FrameReader.h"

#include "core/text/LittleEndian.h"

#include <algorithm>
#include <cstring>

namespace {

TFrameRead Skip(int n, TSkipReason reason) {
    TFrameRead read;
    read.Status = TFrameStatus::Skipped;
    read.Reason = reason;
    read.Skipped = n;
    return read;
}

// Where a frame may begin: exactly three sync bytes followed by a non-sync byte. Three sync
// bytes at the very end may still be the start of a frame. Without either, all but the last two
// bytes go. Noise is passed over by searching for the next sync byte, and a run of sync bytes at
// once: only its last three can begin a frame.
int SyncPosition(const unsigned char* b, int count) {
    int p = 0;
    while (count - p >= 3) {
        const void* sync = std::memchr(b + p, kFrameSync, size_t(count - p - 2));
        if (sync == nullptr)
            break;
        p = int(static_cast<const unsigned char*>(sync) - b);
        int run = 1;
        while (p + run < count && b[p + run] == kFrameSync)
            ++run;
        if (run >= 3)
            return p + run - 3;
        p += run;
    }
    return count - 2;
}

} // namespace

TFrameRead ReadFrame(const unsigned char* bytes, int count) {
    if (count < kFrameOverhead)
        return {};
    const int sync = SyncPosition(bytes, count);
    if (sync > 0)
        return Skip(sync, TSkipReason::NoSync);

    const int n = ReadLE<quint16>(bytes + 5);
    // A length that can never fit the receive buffer is no reply: skip it like garbage instead
    // of waiting for the rest of the attempt.
    if (n + kFrameOverhead > kFrameBufferSize)
        return Skip(1, TSkipReason::ImpossibleLength);
    if (count < n + kFrameOverhead)
        return {};
    if (FrameChecksum(bytes, kFrameHeaderSize + n) != ReadLE<quint16>(bytes + kFrameHeaderSize + n))
        return Skip(1, TSkipReason::BadChecksum);
    const TReplyType* reply = FindReplyType(bytes[4]);
    if (reply == nullptr || !PayloadFits(*reply, n))
        return Skip(1, TSkipReason::NotAReply);

    TFrameRead read;
    read.Status = TFrameStatus::Frame;
    read.Reply = reply;
    read.Unit = bytes[3];
    read.Payload = bytes + kFrameHeaderSize;
    read.PayloadSize = n;
    read.Length = n + kFrameOverhead;
    return read;
}

int TFrameReader::Append(const void* bytes, int n) {
    const int take = std::clamp(n, 0, Room());
    if (take == 0)
        return 0;
    if (end_ + take > kCapacity) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, size_t(Count()));
        end_ -= begin_;
        begin_ = 0;
    }
    std::memcpy(buffer_.data() + end_, bytes, size_t(take));
    end_ += take;
    return take;
}

TFrameRead TFrameReader::Read() {
    const TFrameRead read = ReadFrame(Data(), Count());
    if (read.Status == TFrameStatus::Skipped)
        Shift(read.Skipped);
    else if (read.Status == TFrameStatus::Frame)
        Shift(read.Length); // the bytes stay where they are until the next Append
    return read;
}

TFramePoll TFrameReader::Poll() {
    TFramePoll poll;
    for (;;) {
        const TFrameRead read = Read();
        if (read.Status != TFrameStatus::Skipped) {
            poll.Frame = read;
            return poll;
        }
        poll.Skipped += read.Skipped;
        if (read.Reason == TSkipReason::NotAReply)
            ++poll.RefusedFrames;
        if (read.Reason == TSkipReason::BadChecksum) {
            poll.BadChecksums = 1;
            return poll;
        }
    }
}

void TFrameReader::Shift(int n) {
    if (n <= 0)
        return;
    begin_ = std::min(begin_ + n, end_);
}
