#pragma once

#include <QtGlobal>

// The logging chart as the logging cycle sees it: 30 range series (0 ... 29, one per table
// position) and the time marker. Times are day counts with fraction (days since 30 December
// 1899, local time); colours are 0xAARRGGBB.
// A range colour as the logging table keeps it (0x00BBGGRR, red in the low byte) as the chart's
// opaque 0xAARRGGBB.
inline quint32 KarotChartArgb(qint32 color) {
    const quint32 c = quint32(color);
    return 0xFF000000u | ((c & 0xFFu) << 16) | (c & 0xFF00u) | ((c >> 16) & 0xFFu);
}

class TKarotChartSink {
public:
    static constexpr int kRangeSeries = 30;

    virtual ~TKarotChartSink() = default;
    // Adds (x, time) to range series `series` in the given colour.
    virtual void AddRangePoint(int series, double x, double time, quint32 argb) = 0;
    // Adds (0, time) to the time marker series; the chart then moves its time axis.
    virtual void AddTimeMarker(double time) = 0;
    virtual int PointCount(int series) const = 0;
    // Removes the oldest point of range series `series`.
    virtual void DeleteFirstPoint(int series) = 0;
    // Empties the 30 range series and the time marker.
    virtual void ClearAllSeries() = 0;
};
