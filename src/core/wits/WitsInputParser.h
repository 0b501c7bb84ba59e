#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <cstdint>
#include <vector>

// One value of a frame from the drilling recorder: the index of its item among the wanted ones,
// the value as sent (NaN for the null value) and when its line arrived.
struct TWitsInputValue {
    int Slot = 0;
    double Value = 0.0;
    qint64 ReceivedMs = 0;
};

// A frame of wanted values ("&&" ... "!!"), in the order the recorder sent them.
struct TWitsInputFrame {
    std::vector<TWitsInputValue> Values;
    qint64 ReceivedMs = 0; // when its "!!" arrived
};

// What the parser met, for the status and the log.
struct TWitsInputCounts {
    qint64 Lines = 0;        // every line, blank ones aside
    qint64 Frames = 0;       // frames closed by "!!" (repeats included)
    qint64 Duplicates = 0;   // repeats of the frame just before, not delivered again
    qint64 UnknownItems = 0; // items not wanted (spare items, other records, vendor lines)
    qint64 Nulls = 0;        // wanted items carrying the null value
    qint64 BadLines = 0;     // wanted items whose value is not a number; lines not "RRIIvalue"
    qint64 StrayLines = 0;   // lines outside a frame (noise between frames)
    qint64 Unterminated = 0; // frames cut short by a new "&&"
};

// Reads a WITS level 0 feed as it comes from a socket or a serial line, in chunks of any size:
// "&&", "RRIIvalue" lines, "!!". Lenient, as real feeds need:
//   - lines end with CR LF or LF alone; spaces around a line are ignored;
//   - a frame sent twice in a row (within a second) is delivered once;
//   - items that are not wanted are skipped, without reading their values;
//   - a decimal comma is read as a point ("1500,25");
//   - the null value, -9999 and -999.25 give NaN;
//   - a line that is not a number where one is wanted is skipped and counted, as are lines
//     outside a frame and overlong lines; nothing stops the reading.
// A frame cut short by a new "&&" keeps the values it had, and is delivered.
class TWitsInputParser {
public:
    static constexpr int kMaxLine = 128;      // longer lines are skipped
    static constexpr qint64 kRepeatMs = 1000; // a repeat within this is a duplicate

    // `items`: the wanted item numbers (RRII as a number, 108 for "0108"); a value's Slot is its
    // item's index here. An item listed twice is read into its first slot.
    explicit TWitsInputParser(const QList<int>& items = {}, double nullValue = -9999.0);

    void SetItems(const QList<int>& items);
    void SetNullValue(double nullValue) { null_ = nullValue; }

    // Reads `bytes` received at `receivedMs`; the frames they complete are appended to `frames`.
    void Feed(QByteArrayView bytes, qint64 receivedMs, std::vector<TWitsInputFrame>& frames);
    // Forgets a half-read line and frame (the connection was lost).
    void Reset();

    const TWitsInputCounts& Counts() const { return counts_; }

private:
    void Line(const char* begin, const char* end, qint64 receivedMs,
              std::vector<TWitsInputFrame>& frames);
    void Close(qint64 receivedMs, std::vector<TWitsInputFrame>& frames);
    bool IsNull(double value) const;

    std::vector<std::int16_t> slotOf_; // item number → slot, -1 when not wanted
    double null_;
    QByteArray partial_;    // the start of a line whose end has not come
    bool skipping_ = false; // inside an overlong line: skip to its end
    bool inFrame_ = false;
    TWitsInputFrame frame_;
    TWitsInputFrame last_; // the last frame delivered
    bool haveLast_ = false;
    TWitsInputCounts counts_;
};
