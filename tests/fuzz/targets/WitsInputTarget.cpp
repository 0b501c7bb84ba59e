// The rig feed's parser with any bytes from a recorder: the same frames, values and counts
// whether the bytes come at once or in chunks of any size, every value a finite number or the
// null (NaN) and in a wanted slot, and every line counted once at most in one of the kinds of
// trouble.
//
// Input: the bytes of the feed; its first byte also chooses the chunk sizes (1 ... 64, and the
// sizes cycle through the following bytes of the input).

#include "FuzzTarget.h"

#include "core/wits/WitsInputParser.h"

#include <cmath>

namespace {

const QList<int> kItems = {105, 106, 107, 108, 110, 113, 123, 124, 125, 130, 137, 138, 139};

bool Same(const std::vector<TWitsInputFrame>& a, const std::vector<TWitsInputFrame>& b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].Values.size() != b[i].Values.size())
            return false;
        for (size_t k = 0; k < a[i].Values.size(); ++k) {
            const TWitsInputValue& x = a[i].Values[k];
            const TWitsInputValue& y = b[i].Values[k];
            if (x.Slot != y.Slot ||
                !(x.Value == y.Value || (std::isnan(x.Value) && std::isnan(y.Value))))
                return false;
        }
    }
    return true;
}

bool Same(const TWitsInputCounts& a, const TWitsInputCounts& b) {
    return a.Lines == b.Lines && a.Frames == b.Frames && a.Duplicates == b.Duplicates &&
           a.UnknownItems == b.UnknownItems && a.Nulls == b.Nulls && a.BadLines == b.BadLines &&
           a.StrayLines == b.StrayLines && a.Unterminated == b.Unterminated;
}

} // namespace

DIRON_FUZZ_TARGET(wits_input) {
    const QByteArrayView feed(reinterpret_cast<const char*>(data), qsizetype(size));
    constexpr qint64 kTime = 1'800'000'000'000;

    TWitsInputParser whole(kItems);
    std::vector<TWitsInputFrame> wholeFrames;
    whole.Feed(feed, kTime, wholeFrames);

    TWitsInputParser chunked(kItems);
    std::vector<TWitsInputFrame> chunkedFrames;
    qsizetype at = 0;
    size_t pick = 0;
    while (at < feed.size()) {
        const qsizetype n = std::min<qsizetype>(feed.size() - at, 1 + data[pick % size] % 64);
        chunked.Feed(feed.sliced(at, n), kTime, chunkedFrames);
        at += n;
        ++pick;
    }
    FuzzCheck(Same(wholeFrames, chunkedFrames), "the frames depend on how the bytes came");
    FuzzCheck(Same(whole.Counts(), chunked.Counts()), "the counts depend on how the bytes came");

    const TWitsInputCounts& c = whole.Counts();
    for (const TWitsInputFrame& frame : wholeFrames) {
        for (const TWitsInputValue& v : frame.Values) {
            FuzzCheck(v.Slot >= 0 && v.Slot < kItems.size(), "a value in no wanted slot");
            FuzzCheck(std::isnan(v.Value) || std::isfinite(v.Value), "a value is infinite");
        }
    }
    FuzzCheck(c.Duplicates <= c.Frames && qint64(wholeFrames.size()) == c.Frames - c.Duplicates,
              "the frames delivered do not match the counts");
    FuzzCheck(c.UnknownItems + c.BadLines + c.StrayLines + c.Nulls <= c.Lines,
              "more troubles than lines");
}
