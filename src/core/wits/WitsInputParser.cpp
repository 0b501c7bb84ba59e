/*
 * Turns a WITS level 0 byte stream into frames of wanted values. Feed cuts each chunk at LF,
 * gathers a line split across chunks in partial_ and drops overlong ones. Line trims each line and
 * treats "&&" as opening a frame, "!!" as closing it and the "RRIIvalue" lines between them as
 * values, found through slotOf_. Close stamps the frame and delivers it unless it repeats the last
 * delivered one within kRepeatMs. partial_, skipping_, inFrame_ and frame_ carry over between Feed
 * calls, so chunks must be fed in arrival order; Reset clears those four but keeps last_ and the
 * counts.
 */
#include "core/wits/WitsInputParser.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Items are four decimal digits, 0 to 9999, so a table of this size covers every item Line can
// parse and the lookup needs no range check.
constexpr int kItemCount = 10000;

// CR counts as space, so CR LF endings leave no trailing CR once Feed has cut the line at LF.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

bool Digit(char c) {
    return c >= '0' && c <= '9';
}

// The number of `begin`...`end` (trimmed), with a decimal comma read as a point; false when the
// text is not exactly one number.
bool ReadNumber(const char* begin, const char* end, double& value) {
    if (begin == end)
        return false;
    // from_chars refuses a leading plus, so it is stepped over here; a minus stays.
    if (*begin == '+')
        ++begin;
    const qsizetype length = end - begin;
    const char* comma = static_cast<const char*>(std::memchr(begin, ',', size_t(length)));
    if (!comma) {
        const auto [at, error] = std::from_chars(begin, end, value);
        // The whole text must be used: "12abc" stops before end and is refused. inf and nan, which
        // from_chars accepts, are refused too.
        return error == std::errc() && at == end && std::isfinite(value);
    }
    // One comma and no point: a decimal comma.
    if (length >= 64 || std::memchr(begin, '.', size_t(length)) ||
        std::memchr(comma + 1, ',', size_t(end - comma - 1)))
        return false;
    // The const source cannot be edited, so it is copied; the length check above keeps it within
    // 64 bytes. Example: "1500,25" becomes "1500.25" and reads 1500.25.
    char text[64];
    std::memcpy(text, begin, size_t(length));
    text[comma - begin] = '.';
    const auto [at, error] = std::from_chars(text, text + length, value);
    return error == std::errc() && at == text + length && std::isfinite(value);
}

bool SameValues(const TWitsInputFrame& a, const TWitsInputFrame& b) {
    if (a.Values.size() != b.Values.size())
        return false;
    for (size_t i = 0; i < a.Values.size(); ++i) {
        const TWitsInputValue& x = a.Values[i];
        const TWitsInputValue& y = b.Values[i];
        if (x.Slot != y.Slot)
            return false;
        // NaN never equals NaN, so two nulls in the same place are matched by hand; without this a
        // repeated frame holding a null would never count as a duplicate. Each value's ReceivedMs
        // is not compared.
        if (!(x.Value == y.Value || (std::isnan(x.Value) && std::isnan(y.Value))))
            return false;
    }
    return true;
}

} // namespace

TWitsInputParser::TWitsInputParser(const QList<int>& items, double nullValue) : null_(nullValue) {
    SetItems(items);
}

// Each item maps to its index in items, and later copies see the slot already set. Numbers outside
// 0 to 9999 are ignored. Example: {108, 110, 108} gives slot 0 to 108 and slot 1 to 110.
void TWitsInputParser::SetItems(const QList<int>& items) {
    slotOf_.assign(kItemCount, -1);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const int item = items[i];
        if (item >= 0 && item < kItemCount && slotOf_[size_t(item)] < 0)
            slotOf_[size_t(item)] = std::int16_t(i);
    }
}

void TWitsInputParser::Reset() {
    partial_.clear();
    skipping_ = false;
    inFrame_ = false;
    frame_.Values.clear();
}

bool TWitsInputParser::IsNull(double value) const {
    // Exact comparison: "-9999" and "-999.25" parse to exactly these doubles, while -9999.5 is a
    // real value.
    return value == null_ || value == -9999.0 || value == -999.25;
}

void TWitsInputParser::Feed(QByteArrayView bytes, qint64 receivedMs,
                            std::vector<TWitsInputFrame>& frames) {
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    while (at < end) {
        const char* newline = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)));
        const char* lineEnd = newline ? newline : end;
        // The rest of an overlong line is dropped up to its LF; the line was already counted when
        // it proved too long.
        if (skipping_) {
            if (newline)
                skipping_ = false;
        } else if (!partial_.isEmpty() || !newline) {
            // A line split between chunks: gathered here (bounded) until its end comes.
            if (partial_.size() + (lineEnd - at) > kMaxLine) {
                // Example: 100 bytes without LF, then 40 more ending in LF: 140 > 128, so the line
                // is counted bad here once. skipping_ is set only while its LF is still to come.
                partial_.clear();
                ++counts_.Lines;
                ++counts_.BadLines;
                skipping_ = newline == nullptr;
            } else {
                partial_.append(at, lineEnd - at);
                if (newline) {
                    // partial_ is emptied before Line runs, so the next chunk starts a fresh line.
                    const QByteArray line = std::move(partial_);
                    partial_.clear();
                    Line(line.constData(), line.constData() + line.size(), receivedMs, frames);
                }
            }
        } else if (lineEnd - at > kMaxLine) {
            // A whole line too long: counted and dropped without being gathered.
            ++counts_.Lines;
            ++counts_.BadLines;
        } else {
            // The common case: a complete line is parsed straight from the chunk, with no copy.
            Line(at, lineEnd, receivedMs, frames);
        }
        // Without LF the chunk is used up: its tail is now in partial_ or being skipped.
        at = newline ? newline + 1 : end;
    }
}

void TWitsInputParser::Line(const char* begin, const char* end, qint64 receivedMs,
                            std::vector<TWitsInputFrame>& frames) {
    while (begin < end && IsSpace(*begin))
        ++begin;
    while (end > begin && IsSpace(end[-1]))
        --end;
    // Blank lines are not counted and leave an open frame as it is.
    if (begin == end)
        return;
    ++counts_.Lines;
    const qsizetype length = end - begin;
    if (length == 2 && begin[0] == '&' && begin[1] == '&') {
        // A second "&&" first delivers the open frame with the values it has.
        if (inFrame_) {
            ++counts_.Unterminated;
            Close(receivedMs, frames);
        }
        inFrame_ = true;
        frame_.Values.clear();
        return;
    }
    if (length == 2 && begin[0] == '!' && begin[1] == '!') {
        if (inFrame_)
            Close(receivedMs, frames);
        else
            ++counts_.StrayLines;
        return;
    }
    if (!inFrame_) {
        ++counts_.StrayLines;
        return;
    }
    // "0108 1500" and "01081500" both read item 108, because spaces after the four digits are
    // skipped.
    if (length < 4 || !Digit(begin[0]) || !Digit(begin[1]) || !Digit(begin[2]) ||
        !Digit(begin[3])) {
        ++counts_.BadLines;
        return;
    }
    // Example: "0108" gives 0*1000 + 1*100 + 0*10 + 8 = 108.
    const int item =
        (begin[0] - '0') * 1000 + (begin[1] - '0') * 100 + (begin[2] - '0') * 10 + (begin[3] - '0');
    const int slot = slotOf_[size_t(item)];
    // Items not wanted stop here, before their value is parsed, so their contents never make a bad
    // line.
    if (slot < 0) {
        ++counts_.UnknownItems;
        return;
    }
    const char* value = begin + 4;
    while (value < end && IsSpace(*value))
        ++value;
    double number = 0.0;
    // An item with no value, such as "0108" alone, fails here.
    if (!ReadNumber(value, end, number)) {
        ++counts_.BadLines;
        return;
    }
    if (IsNull(number)) {
        ++counts_.Nulls;
        number = std::numeric_limits<double>::quiet_NaN();
    }
    // Values keep arrival order; an item sent twice in a frame gives two values with the same
    // slot.
    frame_.Values.push_back({slot, number, receivedMs});
}

void TWitsInputParser::Close(qint64 receivedMs, std::vector<TWitsInputFrame>& frames) {
    inFrame_ = false;
    ++counts_.Frames;
    frame_.ReceivedMs = receivedMs;
    // A duplicate is not stored, so last_ keeps its earlier time. Example: a frame repeated every
    // 600 ms is delivered at 0, 1200 and 2400 ms.
    if (haveLast_ && receivedMs - last_.ReceivedMs < kRepeatMs && SameValues(frame_, last_)) {
        ++counts_.Duplicates;
        return;
    }
    last_ = frame_;
    haveLast_ = true;
    // frame_ keeps its values until the next "&&" clears them.
    frames.push_back(frame_);
}
