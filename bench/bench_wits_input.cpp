// The rig feed's parser: lines per second through TRigFeed (the parser and the rig's state), on a
// feed as recorders send it: record-1 frames of 16 items with a vendor line and two spares,
// every frame twice, decimal commas now and then, in chunks of 1460 bytes (a TCP segment).
// Prints the lines per second, best of five runs, in the main thread's CPU time and in wall time.
// Usage: bench_wits_input [frames]   (default 200000)
#include "core/wits/RigFeed.h"

#include <QByteArray>
#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <time.h>

namespace {

double CpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

QByteArray Feed(int frames, qint64& lines) {
    QByteArray feed;
    lines = 0;
    for (int n = 0; n < frames; ++n) {
        const double depth = 1500.0 + n * 0.01;
        QByteArray frame = "&&\r\n1984PASON/EDR\r\n";
        frame += "0105261217\r\n0106" + QByteArray::number(100000 + n % 86400) + "\r\n01072\r\n";
        frame += "0108" + QByteArray::number(depth - 0.3, 'f', 2) + "\r\n";
        QByteArray hole = QByteArray::number(depth, 'f', 2);
        if (n % 4 == 0)
            hole.replace('.', ',');
        frame += "0110" + hole + "\r\n";
        frame += "011312.5\r\n012360\r\n012460\r\n0125-9999\r\n01302400\r\n";
        frame += "0137" + QByteArray::number(n * 2) + "\r\n013810113\r\n";
        frame += "0139" + QByteArray::number(depth - 20.0, 'f', 2) + "\r\n";
        frame += "01411.5\r\n0142-9999\r\n!!\r\n";
        feed += frame + frame;
        lines += 2 * 18;
    }
    return feed;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200000;
    qint64 lines = 0;
    const QByteArray feed = Feed(frames, lines);
    constexpr qsizetype kChunk = 1460;

    double bestCpu = 1e300;
    double bestWall = 1e300;
    for (int run = 0; run < 5; ++run) {
        TRigFeed rig;
        const double cpu0 = CpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        qint64 ms = 1'800'000'000'000;
        for (qsizetype at = 0; at < feed.size(); at += kChunk, ms += 5)
            rig.TakeAt(QByteArrayView(feed).sliced(at, std::min(kChunk, feed.size() - at)), ms);
        const double cpu = CpuSeconds() - cpu0;
        const double wall =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        if (rig.Counts().Lines != lines || rig.Counts().BadLines != 0) {
            std::fprintf(stderr, "bench_wits_input: read %lld lines (%lld bad), expected %lld\n",
                         static_cast<long long>(rig.Counts().Lines),
                         static_cast<long long>(rig.Counts().BadLines),
                         static_cast<long long>(lines));
            return 1;
        }
        bestCpu = std::min(bestCpu, cpu);
        bestWall = std::min(bestWall, wall);
    }
    std::printf("WITS input parser: %lld lines (%d frames, each twice), %.1f MB\n",
                static_cast<long long>(lines), frames, feed.size() / 1e6);
    std::printf("  %.2f million lines/s (CPU time), %.2f million lines/s (wall time)\n",
                lines / bestCpu / 1e6, lines / bestWall / 1e6);
    return 0;
}
