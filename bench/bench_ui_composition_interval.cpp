// How often a new gas composition comes on the demonstration tables: the whole program on the
// simulated board, the demonstration calibration and logging ranges, a logging run of all ranges
// at the cycle period it is given (1.5 s by default), for the given number of compositions. A
// composition is made once per new complete pass of the board, so the interval is the board's
// pass rounded up to the next cycle. Prints what the pass is made of: the scanned points (the
// logging ranges' and the analysis's), the board's time per point (settling plus counting, as
// loaded) and the values per pass (up and back down), the passes and compositions measured and
// their mean intervals, and the time the cycles spent.
//
//   bench_ui_composition_interval [compositions] [cycle ms] [simulator options ...]
//   bench_ui_composition_interval 10 1500 --wire-time
//
// Runs on the display it is given or offscreen.
#include "ScopedWorkDir.h"
#include "SimulatorRunner.h"
#include "core/analysis/PpmCsvFile.h"
#include "core/calibration/CalibrTable.h"
#include "core/calibration/DemoCalibrTable.h"
#include "core/files/WorkDir.h"
#include "core/link/CodePackage.h"
#include "core/link/MassCodes.h"
#include "core/logging/DemoKarotTable.h"
#include "core/logging/LoggingRun.h"
#include "core/logging/LoggingTable.h"
#include "core/message/MessageService.h"
#include "core/session/LoggingSession.h"
#include "core/shell/Instrument.h"
#include "ui/logging/LoggingRangesWindow.h"
#include "ui/shell/MainWindow.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

int PpmLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const int lines = int(file.readAll().count('\n'));
    return lines > 0 ? lines - 1 : 0; // the header
}

double Mean(const std::vector<qint64>& times) {
    if (times.size() < 2)
        return 0.0;
    return double(times.back() - times.front()) / double(times.size() - 1) / 1000.0;
}

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    int wanted = 10;
    int periodMs = kKarotFirstPeriodMs;
    if (!args.isEmpty() && !args.first().startsWith(u'-'))
        wanted = args.takeFirst().toInt();
    if (!args.isEmpty() && !args.first().startsWith(u'-'))
        periodMs = args.takeFirst().toInt();
    if (wanted < 2 || periodMs < 100) {
        std::fprintf(stderr, "usage: bench_ui_composition_interval [compositions >= 2] "
                             "[cycle ms >= 100] [simulator options ...]\n");
        return 2;
    }

    ScopedWorkDir dir;
    ScopedMessageRecorder boxes;
    if (!SeedDemoCalibrTable() || !SeedDemoKarotTable()) {
        std::fprintf(stderr, "the demonstration tables could not be written\n");
        return 1;
    }
    SimulatorRunner board(QStringList{QStringLiteral("--warm")} + args);
    if (!board.Started()) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(board.ErrorText()));
        return 1;
    }
    TMainMidiForm main;
    main.Instrument().Link.SetPortName(board.PortName());
    main.show();
    if (!main.StartupDone()) {
        std::fprintf(stderr, "start-up did not end\n");
        return 1;
    }
    TKalibrMidiChildForm* karot = main.Child<TKalibrMidiChildForm>();
    TCodePackage& package = main.Instrument().Package;
    karot->SetCyclePeriod(periodMs);
    karot->ActionRunAll->trigger();
    if (!main.Session()->Running()) {
        std::fprintf(stderr, "the logging run did not start\n");
        return 1;
    }

    // What the board sweeps.
    int logging = 0;
    int analysis = 0;
    double pointSeconds = 0.0;
    double settlingSeconds = 0.0;
    int longPoints = 0; // a logging range's first point, counted longer
    for (int code = int(kFirstMassCode); code <= int(kLastMassCode); ++code) {
        const TSpectrPoint& point = package.ScanPoint(code);
        if (!point.ScanFlag())
            continue;
        bool inRange = false;
        for (int i = 0; i < KarotCount() && !inRange; ++i)
            inRange = unsigned(code) >= KarotStartCode(i) && unsigned(code) <= KarotEndCode(i);
        ++(inRange ? logging : analysis);
        const double seconds = double(point.Delay() + point.TimeTick()) * double(kSecondsPerTick);
        pointSeconds += seconds;
        settlingSeconds += double(point.Delay()) * double(kSecondsPerTick);
        longPoints += seconds > 0.2 ? 1 : 0;
    }
    const int points = logging + analysis;
    std::printf("demonstration tables: %d logging ranges, %u calibrated ranges; simulator %s\n",
                KarotCount(), CalibrCount(), qPrintable(args.join(u' ')));
    std::printf("scanned points: %d (logging ranges %d, analysis %d); board time per point "
                "%.2f ms (settling %.2f ms; %d ranges' first points over 0.2 s each); a pass "
                "sweeps up and back down: %d values, %.2f s on the board\n",
                points, logging, analysis, points > 0 ? pointSeconds / points * 1e3 : 0.0,
                points > 0 ? settlingSeconds / points * 1e3 : 0.0, longPoints, 2 * points - 1,
                pointSeconds * (2.0 * points - 1.0) / std::max(points, 1));

    const QString ppm = PpmCsvFileName(main.Session()->FilePath());
    std::vector<qint64> passTimes;
    std::vector<qint64> compositionTimes;
    QElapsedTimer clock;
    clock.start();
    quint64 lastPasses = package.PassCount();
    int lastLines = 0;
    int cycles = 0;
    QObject::connect(karot->Timer1(), &QTimer::timeout, [&] {
        ++cycles;
        const int lines = PpmLines(ppm);
        if (lines > lastLines)
            compositionTimes.push_back(clock.elapsed());
        lastLines = lines;
    });
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (package.PassCount() != lastPasses) {
            lastPasses = package.PassCount();
            passTimes.push_back(clock.elapsed());
        }
    });
    watch.start(5);
    QElapsedTimer limit;
    limit.start();
    while (int(compositionTimes.size()) < wanted && limit.elapsed() < 600000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    main.ActionTerminateAll->trigger();

    std::printf("first composition %.2f s after the start; %d cycles of %d ms\n",
                compositionTimes.empty() ? -1.0 : double(compositionTimes.front()) / 1000.0, cycles,
                periodMs);
    std::printf("passes: %zu, mean interval %.2f s\n", passTimes.size(), Mean(passTimes));
    std::printf("compositions: %zu, mean interval %.2f s (a pass rounded up to the next cycle)\n",
                compositionTimes.size(), Mean(compositionTimes));
    for (const auto& box : boxes.recorder.boxes)
        std::printf("  box: %s: %s\n", qPrintable(box.caption),
                    qPrintable(QString(box.text).simplified()));
    main.close();
    return 0;
}
