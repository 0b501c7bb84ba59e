/*
 * Acts on a reply frame by its type's action, keeping writePosition_ in step with the code
 * package's scan position. Spectrum records are stored one after another at writePosition_, each
 * store moving it to the package's next position; a cycle mark files the pass and moves it back to
 * the package's first position.
 */
#include "core/link/ReplyStore.h"

#include "core/link/CodePackage.h"
#include "core/text/LittleEndian.h"

#include <bit>

namespace {

constexpr int kSpectrumRecordSize = 6;

} // namespace

int TReplyStore::Store(const TFrameRead& frame) {
    const unsigned char* payload = frame.Payload;
    switch (frame.Reply->Action) {
    case TReplyAction::CycleMark:
        package_.StoreCycle();
        FollowNewPass();
        return 0;
    case TReplyAction::SpectrumData: {
        int stored = 0;
        // Only whole 6-byte records are stored: a 20-byte payload stores 3 values and ignores the
        // last 2 bytes.
        for (int offset = 0; offset + kSpectrumRecordSize <= frame.PayloadSize;
             offset += kSpectrumRecordSize) {
            // The first four bytes are reinterpreted bit for bit as a float; the 16-bit word
            // follows them.
            const float value = std::bit_cast<float>(ReadLE<quint32>(payload + offset));
            const quint16 word = ReadLE<quint16>(payload + offset + 4);
            package_.StoreMeasurement(writePosition_, value, word);
            // The position is taken back from the package after each store rather than counted
            // here, so wherever the package moves next is followed.
            writePosition_ = quint16(package_.NextPosition());
            ++stored;
        }
        return stored;
    }
    case TReplyAction::Reading:
        // The taker may refuse a code out of the channel's range; the reply still counts.
        readings_.StoreReading(frame.Reply->Channel, qint16(ReadLE<quint16>(payload)));
        return 0;
    case TReplyAction::StatusWord:
        return 0;
    }
    return 0;
}

void TReplyStore::FollowNewPass() {
    package_.ResetPosition();
    writePosition_ = quint16(package_.GetCurrentPosition());
}
