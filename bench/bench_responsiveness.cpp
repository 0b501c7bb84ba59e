// How long the main thread is held while a scan is polled: a 10 ms timer notes its worst
// lateness while the spectrum and the supplies are polled on the simulated board, (a) healthy,
// (b) silent, (c) with the line cut every few seconds and restored. One line per condition.
//
//   bench_responsiveness [seconds per condition, 30 by default]
#include "SimulatedLink.h"
#include "core/acquisition/LoadProgress.h"
#include "core/acquisition/ScanControl.h"
#include "core/power/PowerPolling.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

namespace {

constexpr int kProbeMs = 10;

void Run(const char* name, const QStringList& options, bool boardAnswers, int seconds) {
    SimulatedLink rig(options);
    if (!rig.board.Started()) {
        std::printf("%-9s simulator did not start: %s\n", name, qPrintable(rig.board.ErrorText()));
        return;
    }
    TCodePackage& package = rig.package;
    TDeviceLink& link = rig.link;
    rig.SetScanPoints(100, 34, 320, 1678); // 34 points of 0.1 ms
    TScanControl scan(link, package);
    TPowerPolling polling(link);
    TSilentLoadProgress progress;
    if (boardAnswers) {
        if (!scan.InitBoard() || !scan.LoadPointsIntoBoard(progress) || !scan.StartScan())
            std::printf("%-9s the board did not take the scan\n", name);
    }
    if (!scan.PollingActive())
        scan.StartPolling();
    polling.Start();

    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    qint64 worst = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setInterval(kProbeMs);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        worst = qMax(worst, now - last - kProbeMs);
        last = now;
    });
    probe.start();
    const TLinkCounters start = link.Counters();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    probe.stop();

    scan.StopPolling();
    polling.Stop();
    while (link.ExchangeInProgress())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const TLinkCounters& c = link.Counters();
    std::printf("%-9s worst lateness %5lld ms  (%lld exchanges, %lld frames, %lld values, %lld "
                "time-outs, %lld reopenings in %d s)\n",
                name, worst, c.Exchanges - start.Exchanges, c.Frames - start.Frames,
                c.SpectrumValues - start.SpectrumValues, c.Timeouts - start.Timeouts,
                c.Reopenings - start.Reopenings, seconds);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? qMax(1, atoi(argv[1])) : 30;
    Run("healthy", {"--warm", "--seed", "1", "--wire-time"}, true, seconds);
    Run("silent", {"--silent"}, false, seconds);
    Run("line cut", {"--warm", "--seed", "1", "--wire-time", "--cut-every", "6", "--cut-for", "3"},
        true, seconds);
    return 0;
}
