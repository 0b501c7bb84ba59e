#pragma once

#include <QLocale>
#include <QString>
#include <QVector>

class TCodePackage;

// The spectrum chart's series, by index: the received spectrum, the position marker, one line
// per calibration range, one per logging range, and the redraw of every range during a run.
constexpr int kMainSpectrSeries = 0;      // no points; its axes serve the mouse readout
constexpr int kCurrentPositionSeries = 1; // the marker at the point the board is measuring
constexpr int kCalibrGroupSeries = 2;     // calibration range i in 2 + i, i = 0 ... 29
constexpr int kKarotGroupSeries = 32;     // logging range i in 32 + i, i = 0 ... 29
constexpr int kTempGroupSeries = 62;      // range i redrawn during a run in 62 + i, up to 93
constexpr int kGroupSeriesCount = 30;     // series of each range group (the tables hold 30)
constexpr int kTempSeriesCount = 32;
constexpr int kSpectrumSeriesCount = kTempGroupSeries + kTempSeriesCount; // 94

// What the spectrum chart draws, worked out from the code package. The chart window only hands
// these points and texts to its plot.

// The first code from start upwards (up to end and 4095) whose point is scanned; start when there
// is none. Reads the scan flags without the package lock (main thread only).
unsigned FirstScannedInRange(const TCodePackage& package, unsigned start, unsigned end);
// The first code from top downwards (down to bottom and 1) whose point is scanned; top when there
// is none. Reads the scan flags without the package lock.
unsigned LastScannedInRange(const TCodePackage& package, unsigned top, unsigned bottom);

// The points of one series: mass on x, intensity on y, in ascending mass.
struct SpectrumPoints {
    QVector<double> Mass;
    QVector<double> Intensity;
};

// The scanned points of codes first ... last. With smoothing each point shows the mean of its
// own intensity and of the intensities found by FirstScannedInRange(p + 1, last + 1) and
// FirstScannedInRange(p + 2, last + 1): near the end of the range, where no scanned point
// follows, the codes just after the point take part. Codes outside the table read as intensity
// 0; only codes 1 ... 4095 are drawn.
SpectrumPoints ScannedRangePoints(TCodePackage& package, int first, int last, bool smoothing);

// What the 50 ms marker update shows while a scan is polled.
struct ScanMarker {
    bool Visible = false;     // false before the first pass has begun (no position yet)
    double Mass = 0.0;        // the mass just before the current position: the marker line
    int ProgressMaximum = 0;  // LastActive - FirstActive
    int ProgressPosition = 0; // current position - FirstActive
    QString StatusText;       // panel 5 of the main window's second status bar
};
constexpr double kMarkerLow = -50000.0;
constexpr double kMarkerHigh = 50000.0;

ScanMarker CurrentScanMarker(TCodePackage& package, const QLocale& locale = QLocale());

// The chart's value format "###0.###": at most three decimals, rounded, no thousands separator,
// the locale's decimal separator.
QString ChartValueLabel(double value, const QLocale& locale = QLocale());

// The readout texts of the chart's two status panels.
QString IntensityReadoutText(double intensity, const QLocale& locale = QLocale());
QString MassReadoutText(double mass, const QLocale& locale = QLocale());
// The panels' texts before the mouse has been over the plot.
QString InitialIntensityReadoutText();
QString InitialMassReadoutText();
