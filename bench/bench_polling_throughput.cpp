// Spectrum values per second on the simulated board at 115200 baud (--wire-time), the polling
// as it was (each request waited for on the main thread, the next one 50 ms after it) beside
// the polling as it is (the reply awaited from the event loop), on the same board and points.
//
//   bench_polling_throughput [seconds per run, 20 by default]
#include "SimulatedLink.h"
#include "core/acquisition/LoadProgress.h"
#include "core/acquisition/ScanControl.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <cstdio>

namespace {

void Run(const char* name, bool waited, int seconds) {
    SimulatedLink rig({"--warm", "--seed", "1", "--wire-time"});
    if (!rig.board.Started()) {
        std::printf("%-8s simulator did not start: %s\n", name, qPrintable(rig.board.ErrorText()));
        return;
    }
    TCodePackage& package = rig.package;
    TDeviceLink& link = rig.link;
    rig.SetScanPoints(100, 170, 320, 1678); // 170 points of 0.1 ms
    TScanControl scan(link, package);
    TSilentLoadProgress progress;
    if (!scan.InitBoard() || !scan.LoadPointsIntoBoard(progress) || !scan.StartScan()) {
        std::printf("%-8s the board did not take the scan\n", name);
        return;
    }
    QTimer waitedPacer;
    if (waited) {
        // The request waited for on the main thread, 50 ms after the end of the previous one.
        scan.StopPolling();
        waitedPacer.setSingleShot(true);
        waitedPacer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&waitedPacer, &QTimer::timeout, [&] {
            scan.RequestSpectrum();
            waitedPacer.start(kSpectrumPollPauseMs);
        });
        waitedPacer.start(kSpectrumPollPauseMs);
    }
    const TLinkCounters start = link.Counters();
    QEventLoop loop;
    QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
    loop.exec();
    waitedPacer.stop();
    scan.StopPolling();
    while (link.ExchangeInProgress())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const TLinkCounters& c = link.Counters();
    std::printf("%-8s %7.1f values/s  %5.1f requests/s  (%lld values, %lld time-outs in %d s)\n",
                name, double(c.SpectrumValues - start.SpectrumValues) / seconds,
                double(c.Exchanges - start.Exchanges) / seconds,
                c.SpectrumValues - start.SpectrumValues, c.Timeouts - start.Timeouts, seconds);
    std::fflush(stdout);
    scan.StopScan();
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? qMax(1, atoi(argv[1])) : 20;
    Run("before", true, seconds);
    Run("after", false, seconds);
    Run("before", true, seconds);
    Run("after", false, seconds);
    return 0;
}
