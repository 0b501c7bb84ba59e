// Figures of the calibration window's live redraw: one tick of GrafUpdateTimer refills the
// series of every calibration range from the received spectrum. Measured with the full table
// (30 ranges over the whole mass scale, every point scanned) and set against the timer's 250 ms.
#include "RecordingScanCommands.h"
#include "ScopedWorkDir.h"
#include "core/calibration/CalibrAmplitude.h"
#include "core/calibration/CalibrPoints.h"
#include "core/calibration/CalibrTable.h"
#include "core/message/MessageService.h"
#include "core/shell/Instrument.h"
#include "ui/calibration/CalibrWindow.h"
#include "ui/spectrum/RangeChartActions.h"
#include "ui/spectrum/SpectrumChartWindow.h"
#include "ui/windowbase/MainStatusPanels.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMap>
#include <QProgressBar>

#include <qcustomplot.h>

#include <cstdio>

namespace {

// Status panels that drop every text and give back empty strings, with a progress bar of their own
// so a caller always gets a bar.
class QuietPanels : public MainStatusPanels {
public:
    void SetStatusBar2Text(int, const QString&) override {}
    QString StatusBar2Text(int) const override { return {}; }
    void SetStatusText(int, const QString&) override {}
    QString StatusText(int) const override { return {}; }
    QProgressBar* ProgressBar() override { return &bar_; }

private:
    QProgressBar bar_;
};

} // namespace

int main(int argc, char* argv[]) {
    // Set before QApplication is built, so the windows can be created and shown without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ScopedWorkDir dir;
    ScopedMessageRecorder boxes;

    ClearCalibrTable();
    constexpr int kRanges = 30;
    // The 30 ranges share 199 a.m.u.: width 6.633, so range 0 runs from 1.0 to 7.583 and range 29
    // from 193.367 to 199.95. The 0.05 taken off each end keeps neighbouring ranges from touching.
    const double width = 199.0 / kRanges;
    for (int i = 0; i < kRanges; ++i) {
        const double start = 1.0 + i * width;
        const double end = start + width - 0.05;
        InsertCalibr(i, float(start), float(AmplitudeForMass(start)), float(end),
                     float(AmplitudeForMass(end)), 0.164f, 0.1f, 65535, 0.3f, 1.0f, 4096, 0,
                     quint32(0x102030 * (i + 1)) & 0xFFFFFFu);
    }
    SaveCalibrTable();
    ClearCalibrTable();

    TInstrument instrument;
    QuietPanels panels;
    RecordingScanCommands commands;
    TChartMidiChildForm chart(instrument, panels);
    TCalibrMidiChildForm window(instrument, panels, commands);
    window.SetChartWindow(&chart);
    PrepareCalibrPoints(instrument.Package, -1);
    int scanned = 0;
    // Only the points flagged for scanning are counted and given an intensity, (c * 7919) mod
    // 100000, which stays below 100000. For example, code 13 gives 102947 mod 100000 = 2947.
    for (int c = 1; c <= 4095; ++c) {
        if (instrument.Package.PointScanFlag(c)) {
            ++scanned;
            instrument.Package.ScanPoint(c).SetIntensity(float((c * 7919) % 100000));
        }
    }
    // Sized and shown, so a replot draws onto a real widget surface.
    chart.resize(800, 500);
    chart.show();

    // The live redraw's tick, as GrafUpdateTimer runs it.
    auto* redraw = window.findChild<TRangeChartActions*>();
    // Runs 50 ticks and prints the mean per tick, also as a share of the redraw interval. For
    // example, 25 ms per tick would be 10 % of 250 ms.
    const auto measure = [&](const char* what, bool replot) {
        constexpr int kTicks = 50;
        QElapsedTimer timer;
        timer.start();
        for (int k = 0; k < kTicks; ++k) {
            redraw->Redraw();
            if (replot)
                chart.Chart()->replot();
        }
        const double ms = timer.nsecsElapsed() / 1e6 / kTicks;
        std::printf("%-40s %9.2f ms/tick %7.1f %% of the 250 ms interval\n", what, ms,
                    100.0 * ms / TRangeChartActions::kRedrawIntervalMs);
    };
    std::printf("%d ranges, %d scanned points\n", kRanges, scanned);
    // The refill alone runs first, so the second line's extra time is the chart's replot.
    measure("refill of the range series", false);
    measure("refill and replot of the chart", true);
    window.GrafUpdateTimer()->stop();
    return 0;
}
