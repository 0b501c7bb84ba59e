#pragma once

#include <QtGlobal>

// The spectrum chart as the windows that draw ranges into it see it (calibration, logging
// ranges, the main window's scan start): series by index (core/spectrum/SpectrumSeries.h) and
// the chart lock around a drawing of several series.
class TSpectrumSeriesSink {
public:
    virtual ~TSpectrumSeriesSink() = default;
    // Held around a drawing of several series in a row; each operation takes it too (it is
    // recursive).
    virtual void LockChart() = 0;
    virtual void UnlockChart() = 0;
    // Removes all points of series n (0 ... kSpectrumSeriesCount - 1; others are ignored).
    virtual void ClearSeries(int n) = 0;
    // Appends the scanned points of codes first ... last to series n, drawn in the colour given
    // with red in the low byte. Does not clear the series first.
    virtual void ShowPointsInSeries(int n, int first, int last, quint32 colour) = 0;
};
