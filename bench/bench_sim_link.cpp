// Exchange times of the device link with the simulated board: a power read (11-byte reply) and
// spectrum reads of up to 50 values (309-byte reply), on an instant line and on one that takes
// the bytes' time at 115200 baud (--wire-time).

#include "SimulatedLink.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace {

// Mean and worst time of one exchange in milliseconds, with the number of exchanges that returned
// false.
struct Figures {
    double meanMs = 0;
    double maxMs = 0;
    int failed = 0;
};

// Times each of the count calls on its own clock, so failed exchanges are timed and enter the mean
// too; the mean adds t / count per call rather than dividing a sum once.
template <typename Exchange> Figures Measure(int count, Exchange exchange) {
    Figures f;
    std::vector<double> times;
    for (int i = 0; i < count; ++i) {
        QElapsedTimer clock;
        clock.start();
        if (!exchange())
            ++f.failed;
        times.push_back(clock.nsecsElapsed() / 1e6);
    }
    for (double t : times)
        f.meanMs += t / count;
    f.maxMs = *std::max_element(times.begin(), times.end());
    return f;
}

void Run(const char* line, const QStringList& options) {
    SimulatedLink rig(options);
    if (!rig.board.Started()) {
        std::printf("%s: simulator did not start: %s\n", line, qPrintable(rig.board.ErrorText()));
        return;
    }
    TCodePackage& package = rig.package;
    TDeviceLink& link = rig.link;

    // Fifty timed sends of command 19 to the power unit, each with the power time-out and attempt
    // count.
    const Figures powerRead = Measure(50, [&] {
        return link.SendCommand(PowerUnitAddress, 19, nullptr, 0, kPowerTimeoutMs, kPowerAttempts,
                                true);
    });

    // 34 points of 0.1 ms, and a head start: the board always has 50 values waiting.
    rig.SetScanPoints(100, 34, 320, 1678);
    package.FindFirstActive();
    package.FindLastActive();
    // Every scan-unit exchange goes through this with the scan time-out and attempts, so the
    // set-up commands and the timed reads run under the same limits.
    auto scan = [&](quint8 command, const unsigned char* payload, unsigned n) {
        return link.SendCommand(ScanUnitAddress, command, payload, n, kScanTimeoutMs, kScanAttempts,
                                true);
    };
    // The board is initialised, loaded and started in that order before any timed read.
    scan(CmdInitBoard, nullptr, 0);
    // The 34 points go in two loads of 17 records each: block 0 copies codes 100 to 116 and block
    // 1 copies codes 117 to 133.
    for (int block = 0; block < 2; ++block) {
        std::array<unsigned char, 17 * kBoardRecordSize> records{};
        for (int k = 0; k < 17; ++k)
            package.CopyBoardRecord(records.data() + k * kBoardRecordSize, 100 + block * 17 + k);
        scan(CmdLoadPoints, records.data(), unsigned(records.size()));
    }
    scan(CmdStartScan, nullptr, 0);
    QThread::msleep(500);
    const Figures spectrumRead = Measure(40, [&] { return scan(CmdReadSpectrum, nullptr, 0); });
    // The package's history count after the 40 reads, printed as the passes.
    const int passes = package.HistoryCount();
    scan(CmdStopScan, nullptr, 0);

    std::printf("%-12s power read: mean %6.2f ms, max %6.2f ms, %d failed\n", line,
                powerRead.meanMs, powerRead.maxMs, powerRead.failed);
    std::printf("%-12s spectrum read: mean %6.2f ms, max %6.2f ms, %d failed, %d passes\n", line,
                spectrumRead.meanMs, spectrumRead.maxMs, spectrumRead.failed, passes);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    Run("instant", {"--warm", "--seed", "1"});
    Run("115200 baud", {"--warm", "--seed", "1", "--wire-time"});
    return 0;
}
