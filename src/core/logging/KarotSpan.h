#pragma once

#include <QStringList>

// The visible time spans of the logging chart, chosen in the settings window's list Yaxis. Item 0
// "Автоматически" lets the time axis follow all points; every other item shows a fixed span that
// ends a margin after the latest time marker.
inline constexpr int kKarotSpanCount = 12;

// The list's items, in index order.
QStringList KarotSpanItems();

// The time axis for span `index` when the latest marker is at `latest` (day counts): false for
// "Автоматически" and for an index outside the list; otherwise maximum = latest + margin,
// minimum = maximum - span.
bool KarotTimeWindow(int index, double latest, double& minimum, double& maximum);
