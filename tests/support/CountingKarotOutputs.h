#pragma once

// For the benchmarks of the logging run, core only: the logging chart and the window's grid and
// status text as sinks that only count.

#include "core/logging/KarotChartSink.h"
#include "core/logging/KarotRunView.h"

#include <QString>

#include <array>
#include <cstddef>

// Counts the points of each range series, as the chart would hold them.
class CountingKarotChart : public TKarotChartSink {
public:
    void AddRangePoint(int s, double, double, quint32) override { ++counts[size_t(s)]; }
    void AddTimeMarker(double) override {}
    int PointCount(int s) const override { return counts[size_t(s)]; }
    void DeleteFirstPoint(int s) override { --counts[size_t(s)]; }
    void ClearAllSeries() override { counts.fill(0); }
    std::array<int, kRangeSeries> counts{};
};

// Drops the grid's texts and counts the status texts that report a failure (any non-empty one).
class CountingKarotView : public TKarotRunView {
public:
    void SetGridCell(int, int, const QString&) override {}
    void SetStatusText(const QString& text) override { failures += !text.isEmpty(); }
    int failures = 0;
};
