// Figures of the spectrum chart: the refill of 30 calibration ranges as the range redraw timers
// do it, and the 50 ms marker update, on a 1200 x 800 window.

#include "ScopedWorkDir.h"
#include "core/link/CodePackage.h"
#include "core/spectrum/SpectrumSeries.h"
#include "ui/spectrum/SpectrumChartWindow.h"
#include "ui/windowbase/MainStatusPanels.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <functional>

namespace {

// Gives the chart window a set of status panels it can run against: texts for the second bar are
// kept in six strings and can be read back, texts for the first bar are dropped and read back as
// empty, and the one progress bar is handed out.
class BenchStatusPanels : public MainStatusPanels {
public:
    void SetStatusBar2Text(int panel, const QString& text) override { bar2[panel] = text; }
    QString StatusBar2Text(int panel) const override { return bar2[panel]; }
    void SetStatusText(int, const QString&) override {}
    QString StatusText(int) const override { return QString(); }
    QProgressBar* ProgressBar() override { return &progress; }

    // Six panels, indexed 0 to 5 by the two methods above.
    QString bar2[6];
    QProgressBar progress;
};

constexpr int kRanges = 30;
constexpr int kCodesPerRange = 136;

// Runs the work the given number of times back to back and returns the mean wall time of one run
// in milliseconds, so runs must be above zero; 200 runs in 50 ms give 0.25 ms.
double MillisecondsPer(int runs, const std::function<void()>& work) {
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < runs; ++i)
        work();
    return double(clock.nsecsElapsed()) / 1e6 / runs;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The chart keeps its placement file in the working folder: not in the caller's.
    ScopedWorkDir workDir;

    // A gas spectrum: a low noisy baseline and a peak at every whole mass, a few of them tall.
    // With --noise every point takes a random value over the whole axis instead (the worst case
    // for drawing: every segment spans the plot).
    const bool noise = app.arguments().contains(QStringLiteral("--noise"));
    TCodePackage package;
    // A fixed seed of 7 builds the same spectrum on every run, so the figures compare from run to
    // run.
    QRandomGenerator random(7);
    // One peak height for each whole mass from 0 to 200, the masses that codes up to 4096 map to.
    QVector<double> peakHeight(201);
    for (double& height : peakHeight) {
        const double r = random.generateDouble();
        // The fourth power leaves most peaks low and a few tall: r = 0.5 gives 62,500, r = 0.9
        // gives 656,100.
        height = r * r * r * r * 1000000.0;
    }
    // 30 x 136 = 4080 codes, under 4095, so the second bound does not cut the last range here.
    for (int code = 1; code <= kRanges * kCodesPerRange && code <= 4095; ++code) {
        package.SetPoint(code, 0, 0, 0, 0, 0, 0.0f, 1, quint16(code), 0.0f);
        double intensity;
        if (noise) {
            intensity = random.bounded(1000000);
        } else {
            // Codes map linearly onto masses 0 to 200: code 2048 is mass 100.
            const double mass = code * 200.0 / 4096.0;
            const int whole = int(std::lround(mass));
            // Distance from the nearest whole mass in units of 0.15: code 1000 is mass 48.83,
            // nearest 49, offset -1.15, so the peak is scaled by about 0.27.
            const double offset = (mass - whole) / 0.15;
            intensity = random.bounded(100) + peakHeight[whole] * std::exp(-offset * offset);
        }
        package.ScanPoint(code).SetIntensity(float(intensity));
    }
    package.FindLastActive();
    package.ResetPosition();

    BenchStatusPanels panels;
    TChartMidiChildForm form(package, panels);
    form.resize(1200, 800);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form)) {
        std::fprintf(stderr, "window not exposed\n");
        return 1;
    }
    QCustomPlot* chart = form.Chart();

    // Does what the range redraw timers do: between LockChart and UnlockChart each of the 30
    // calibration series is emptied and filled again with its own 136 codes, range 0 with codes 1
    // to 136 and range 29 with 3945 to 4080, in grey levels such as 0x080808 for range 1.
    auto refill = [&] {
        form.LockChart();
        for (int r = 0; r < kRanges; ++r) {
            const int first = 1 + r * kCodesPerRange;
            form.ClearSeries(kCalibrGroupSeries + r);
            form.ShowPointsInSeries(kCalibrGroupSeries + r, first, first + kCodesPerRange - 1,
                                    quint32(0x10101u * (r * 8)));
        }
        form.UnlockChart();
    };

    // Measured before the first refill, so it gives the frame of a chart with no range data, the
    // base for the filled figures.
    const double emptyFrame = MillisecondsPer(100, [&] {
        chart->replot();
        QCoreApplication::processEvents();
    });
    refill();
    chart->replot();
    QCoreApplication::processEvents();

    const double frameOnly = MillisecondsPer(100, [&] {
        chart->replot();
        QCoreApplication::processEvents();
    });
    // No events are processed here, so the queued redraw does not run and only the data work is
    // timed.
    const double refillOnly = MillisecondsPer(200, refill);
    // The window queues one redraw for all the changes; it runs with the next events.
    const double refillAndFrame = MillisecondsPer(100, [&] {
        refill();
        QCoreApplication::processEvents();
    });
    // Smoothing is turned off again after this measure, so the marker figures below are taken
    // without it.
    form.SetSmoothing(true);
    const double smoothedRefillAndFrame = MillisecondsPer(100, [&] {
        refill();
        QCoreApplication::processEvents();
    });
    form.SetSmoothing(false);

    // Each step moves the package to its next position and calls the 50 ms marker timer's handler
    // directly.
    const double marker = MillisecondsPer(2000, [&] {
        package.NextPosition();
        form.SpectrUpdateTimerTimer();
    });
    package.ResetPosition();
    const double markerAndFrame = MillisecondsPer(1000, [&] {
        package.NextPosition();
        form.SpectrUpdateTimerTimer();
        QCoreApplication::processEvents();
    });
    package.ResetPosition();
    // A full replot on every marker step, to set against the two marker figures above.
    const double markerByFullReplot = MillisecondsPer(200, [&] {
        package.NextPosition();
        form.SpectrUpdateTimerTimer();
        chart->replot();
        QCoreApplication::processEvents();
    });

    std::printf("spectrum chart, %d ranges of %d codes, %dx%d window, %s\n", kRanges,
                kCodesPerRange, form.width(), form.height(),
                noise ? "random values over the whole axis" : "peaks on a low baseline");
    std::printf("frame of the empty chart:                  %8.3f ms\n", emptyFrame);
    std::printf("frame of the filled chart (no refill):     %8.3f ms\n", frameOnly);
    std::printf("refill of the ranges (data only):          %8.3f ms\n", refillOnly);
    std::printf("refill and frame:                          %8.3f ms\n", refillAndFrame);
    std::printf("refill and frame, smoothing on:            %8.3f ms\n", smoothedRefillAndFrame);
    std::printf("marker update (marker layer redraw):       %8.3f ms\n", marker);
    std::printf("marker update and frame:                   %8.3f ms\n", markerAndFrame);
    std::printf("marker update with a full redraw (compare):%8.3f ms\n", markerByFullReplot);
    return 0;
}
