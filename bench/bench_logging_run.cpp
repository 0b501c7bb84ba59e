// The logging cycle's cost and its endurance, core only (the chart is a sink that only counts).
//   1. One logging cycle with 30 ranges against a code package filled with a spectrum, the range
//      series at 15000 points (so every cycle trims): mean and worst time per cycle.
//   2. A day of logging compressed: 86400 cycles driven one after another (one per second of a
//      day), the process's resident memory at cycle 1000 and every 10000 after, and the .gaz
//      file's size against 80 bytes per cycle.
// Usage: bench_logging_run [cycles] [folder]  (the data file goes to the folder, a fresh
// temporary folder when none is given; every record is synced to the disk there).
#include "CalibrRanges.h"
#include "CountingKarotOutputs.h"
#include "core/calibration/CalibrTable.h"
#include "core/files/WorkDir.h"
#include "core/link/CodePackage.h"
#include "core/logging/KarotOutputs.h"
#include "core/logging/LoggingRun.h"
#include "core/logging/LoggingTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <random>

namespace {

double ResidentMb() {
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return -1.0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096.0 / (1024.0 * 1024.0) : -1.0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int cycles = argc > 1 ? QByteArray(argv[1]).toInt() : 86400;
    QTemporaryDir temporary;
    SetWorkDir(argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporary.path());

    InsertWholeScaleCalibr();
    for (int i = 0; i < kKarotTableLimit; ++i) {
        const float start = 2.0f + 6.0f * float(i);
        InsertKarotRecord(i, start, start + 1.0f, 4096, QString::number(i), 1.0f, 0xFF, 0, 0, 1, 1,
                          0);
    }
    auto package = std::make_unique<TCodePackage>();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> spectrum(0.0f, 1.0e5f);
    for (int c = 1; c <= 4095; ++c) {
        package->ScanPoint(c).SetScanFlag(1);
        package->ScanPoint(c).SetIntensity(spectrum(random));
    }
    TLoggingCycleSettings settings;
    CountingKarotView view;
    CountingKarotChart chart;
    QDateTime now(QDate(2010, 1, 1), QTime(0, 0, 0));
    TKarotRun run;
    TKarotChartSink* chartSink = &chart;
    AddKarotOutputs(run, chartSink, view);

    // 1. Cycle cost with every series at its limit.
    run.CreateDataFile(chart, now);
    chart.counts.fill(kKarotSeriesPointLimit - 1);
    constexpr int kTimed = 500;
    double worst = 0.0;
    QElapsedTimer total;
    total.start();
    for (int k = 0; k < kTimed; ++k) {
        QElapsedTimer one;
        one.start();
        run.Cycle(*package, settings, now);
        worst = std::max(worst, one.nsecsElapsed() / 1.0e6);
    }
    std::printf("logging cycle, 30 ranges, series at %d points: mean %.3f ms, worst %.3f ms "
                "(%d cycles, each record synced to disk)\n",
                kKarotSeriesPointLimit, total.nsecsElapsed() / 1.0e6 / kTimed, worst, kTimed);

    // 2. A day of cycles, one per second, in a file of its own.
    now = now.addDays(1);
    run.CreateDataFile(chart, now);
    QElapsedTimer day;
    day.start();
    for (int cycle = 1; cycle <= cycles; ++cycle) {
        // Some movement in the spectrum, so the percentages change from cycle to cycle.
        package->ScanPoint(1 + cycle % 4095).SetIntensity(spectrum(random));
        run.Cycle(*package, settings, now.addSecs(cycle));
        if (cycle == 1000 || cycle % 10000 == 0)
            std::printf("cycle %6d: RSS %.1f MB, series 0 at %d points\n", cycle, ResidentMb(),
                        chart.counts[0]);
    }
    const qint64 size = QFile(WorkFilePath(run.FileName())).size();
    std::printf("%d cycles in %.1f s (%.3f ms per cycle); .gaz %lld bytes, 80 x cycles = %lld "
                "(%s); failed writes %d\n",
                cycles, day.elapsed() / 1000.0, double(day.elapsed()) / cycles,
                static_cast<long long>(size), 80LL * cycles,
                size == 80LL * cycles ? "equal" : "DIFFERENT", view.failures);
    return size == 80LL * cycles ? 0 : 1;
}
