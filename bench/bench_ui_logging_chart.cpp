// Figures of the logging chart: the cost of one logging cycle's update (30 range points added,
// the oldest trimmed, the marker added and the time axis moved, the chart drawn) with 30 ranges of
// 15,000 points each on a 1200 x 800 window, for a one-minute span and for automatic scaling
// (every point in view).

#include "core/logging/KarotSpan.h"
#include "core/text/DayCount.h"
#include "ui/logging/LoggingChartWindow.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

constexpr int kRanges = 30;
constexpr int kPointsPerRange = 15000;
constexpr int kCycles = 200;
constexpr double kCycleSeconds = 3.0;

double Percent(int range, int cycle) {
    const double base = std::pow(10.0, -4.0 + 6.0 * range / kRanges);
    return base * (1.0 + 0.3 * std::sin(cycle * 0.05 + range));
}

void Cycle(TChartKarotMidiChildForm& chart, double time, int cycle) {
    for (int k = 0; k < kRanges; ++k) {
        chart.AddRangePoint(k, Percent(k, cycle), time, 0xFF000000u | (0x0808F0u * (k + 1)));
        while (chart.PointCount(k) > kPointsPerRange)
            chart.DeleteFirstPoint(k);
    }
    chart.AddTimeMarker(time);
}

// CPU time of this thread: the figure does not grow when other programs share the machine.
double ThreadCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

struct Figures {
    double wall = 0;
    double cpu = 0;
};

Figures MillisecondsPerCycle(const QString& span) {
    TChartKarotMidiChildForm chart;
    chart.resize(1200, 800);
    chart.show();
    if (!QTest::qWaitForWindowExposed(&chart))
        std::printf("  (window not exposed)\n");
    chart.ApplyKarotPercentAxis(KarotSpanItems().indexOf(span), true, 0.00001F, 100.0F);
    const double start = DayCountFromDateTime(QDateTime(QDate(2024, 3, 5), QTime(6, 0)));
    const double step = kCycleSeconds / kSecondsPerDay;
    int cycle = 0;
    for (; cycle < kPointsPerRange; ++cycle)
        Cycle(chart, start + cycle * step, cycle);
    chart.Chart()->replot(QCustomPlot::rpImmediateRefresh);

    QElapsedTimer clock;
    clock.start();
    const double cpuStart = ThreadCpuMilliseconds();
    for (int i = 0; i < kCycles; ++i, ++cycle) {
        Cycle(chart, start + cycle * step, cycle);
        chart.Chart()->replot(QCustomPlot::rpImmediateRefresh);
    }
    return {double(clock.nsecsElapsed()) / 1e6 / kCycles,
            (ThreadCpuMilliseconds() - cpuStart) / kCycles};
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::printf("logging chart, %d ranges x %d points + marker, 1200 x 800, %d cycles\n", kRanges,
                kPointsPerRange, kCycles);
    const struct {
        const char* span;
        const char* label;
    } runs[] = {{"  1  минута", "span 1 minute"}, {"Автоматически", "automatic (all in view)"}};
    for (const auto& run : runs) {
        const Figures figures = MillisecondsPerCycle(QString::fromUtf8(run.span));
        std::printf("  %-24s %8.2f ms per cycle (CPU %.2f ms)\n", run.label, figures.wall,
                    figures.cpu);
    }
    return 0;
}
