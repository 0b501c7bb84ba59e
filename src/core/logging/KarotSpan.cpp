/*
 * Maps the logging chart's span list to fixed time windows. A table holds each item's text, span
 * and margin in seconds, and both functions read it by index.
 */
#include "core/logging/KarotSpan.h"

#include "core/text/DayCount.h"

namespace {

struct SpanRow {
    const char* item;
    int spanSeconds; // 0: automatic
    int marginSeconds;
};

// The blanks are part of the items as the operator sees them.
constexpr SpanRow kSpans[kKarotSpanCount] = {
    {"Автоматически", 0, 0},  {"10  секунд", 10, 5},     {"15  секунд", 15, 5},
    {"30  секунд", 30, 10},   {"  1  минута", 60, 10},   {"  5  минут", 300, 60},
    {"10  минут", 600, 60},   {"15  минут", 900, 300},   {"30  минут", 1800, 600},
    {"  1  час ", 3600, 600}, {"  2  часа", 7200, 1800}, {"  6  часов", 21600, 3600},
};

} // namespace

QStringList KarotSpanItems() {
    QStringList items;
    for (const SpanRow& row : kSpans)
        items.append(QString::fromUtf8(row.item));
    return items;
}

bool KarotTimeWindow(int index, double latest, double& minimum, double& maximum) {
    // Index 0 is automatic and has no fixed window. For index 1 (span 10 s, margin 5 s), maximum
    // is latest plus 5 s in day counts and minimum is 10 s before that, so the axis runs from 5 s
    // before to 5 s after the latest marker.
    if (index <= 0 || index >= kKarotSpanCount)
        return false;
    maximum = latest + kSpans[index].marginSeconds / kSecondsPerDay;
    minimum = maximum - kSpans[index].spanSeconds / kSecondsPerDay;
    return true;
}
