// The WITS output's figures, on loopback, in wall time (steady clock) and in the main thread's
// CPU time (the machine may be shared, which stretches wall time but hardly CPU time):
//   1. From the end of Send (the cycle hands its composition over and goes on) to the last byte
//      of the cycle's frames at a receiver reading on its own thread: median, 99th percentile and
//      worst over many cycles.
//   2. The cost of Send: output off, output on with nobody connected, and 16 receivers of which
//      one never reads; then the event loop's work that follows (the sockets' writes) until every
//      reading receiver has the cycle's frames.
//   3. The largest gap between frames at a receiver over 10 minutes in which cycles (every 1.5 s)
//      stop half of the time (one minute on, one minute off), heartbeat period 20 s. The periods
//      are divided by the scale: at the default 100 the run takes 6 s; at scale 1 it takes
//      10 minutes of real time. A timer's lateness does not shrink with the scale, so the figure
//      that carries over to full scale is the silence beyond the heartbeat timer's interval.
// Usage: bench_wits_output [scale]   (default 100)
#include "core/wits/WitsOutput.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

int Connect(quint16 port, int receiveBuffer = 0) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (receiveBuffer > 0)
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// A receiver on its own thread: reads everything and notes when each frame's end arrived.
class ReadingReceiver {
public:
    explicit ReadingReceiver(quint16 port) : fd_(Connect(port)) {
        thread_ = std::thread([this] {
            char buffer[65536];
            int matched = 0; // of "!!\r\n"
            for (;;) {
                const ssize_t n = ::recv(fd_, buffer, sizeof buffer, 0);
                if (n <= 0)
                    return;
                const Clock::time_point now = Clock::now();
                for (ssize_t i = 0; i < n; ++i) {
                    static const char kEnd[] = "!!\r\n";
                    matched = buffer[i] == kEnd[matched] ? matched + 1 : (buffer[i] == '!');
                    if (matched == 4) {
                        matched = 0;
                        std::lock_guard lock(mutex_);
                        ends_.push_back(now);
                    }
                }
            }
        });
    }
    ~ReadingReceiver() {
        ::shutdown(fd_, SHUT_RDWR);
        thread_.join();
        ::close(fd_);
    }
    size_t Count() {
        std::lock_guard lock(mutex_);
        return ends_.size();
    }
    std::vector<Clock::time_point> Ends() {
        std::lock_guard lock(mutex_);
        return ends_;
    }

private:
    int fd_;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<Clock::time_point> ends_;
};

TGasComposition Cycle(int n) {
    TGasComposition c;
    c.Time = QDateTime::currentDateTime();
    const char* names[] = {"C1", "C2", "C3", "iC4", "nC4", "iC5", "nC5", "CO2"};
    const int items[] = {1212, 1213, 1214, 1215, 1216, 1217, 1218, 1222};
    for (int i = 0; i < 8; ++i) {
        TGasValue gas;
        gas.ShortName = QString::fromLatin1(names[i]);
        gas.WitsItem = items[i];
        gas.Ppm = 1000.0 * (i + 1) + n;
        gas.State = TGasState::Measured;
        c.Gases.push_back(gas);
    }
    c.TotalGasValid = true;
    c.TotalGasPercent = 2.5;
    return c;
}

TWitsSettings Loopback(int heartbeatMs) {
    TWitsSettings s;
    s.TcpEnabled = true;
    s.Address = QStringLiteral("127.0.0.1");
    s.Port = 0;
    s.HeartbeatMs = heartbeatMs;
    return s;
}

void WaitClients(TWitsOutput& output, int count) {
    while (output.ClientCount() < count)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

double Us(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(p * double(values.size())))];
}

void PrintSpread(const char* what, const std::vector<double>& us) {
    double sum = 0;
    for (double v : us)
        sum += v;
    std::printf("%-44s mean %8.1f us  median %8.1f us  p99 %8.1f us  worst %8.1f us\n", what,
                sum / double(us.size()), Percentile(us, 0.5), Percentile(us, 0.99),
                *std::max_element(us.begin(), us.end()));
}

// The CPU time of this thread.
Clock::duration ThreadCpu() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return std::chrono::seconds(t.tv_sec) + std::chrono::nanoseconds(t.tv_nsec);
}

// The cost of Send, wall and CPU, and of the event loop after it.
struct Costs {
    std::vector<double> wall, cpu, loopWall, loopCpu;
    void Print(const char* what) const {
        PrintSpread((std::string(what) + ", wall").c_str(), wall);
        PrintSpread((std::string(what) + ", CPU").c_str(), cpu);
        if (!loopWall.empty()) {
            PrintSpread("  then the event loop until all have it, wall", loopWall);
            PrintSpread("  then the event loop until all have it, CPU", loopCpu);
        }
    }
};

// Sends cycles, timing each Send; with readers, runs the event loop after each until every
// reader has the cycle's two frames.
Costs MeasureSends(TWitsOutput& output,
                   const std::vector<std::unique_ptr<ReadingReceiver>>& readers, int samples) {
    Costs costs;
    for (int n = 0; n < samples; ++n) {
        const TGasComposition cycle = Cycle(n);
        const Clock::time_point wall = Clock::now();
        const Clock::duration cpu = ThreadCpu();
        output.Send(cycle);
        costs.wall.push_back(Us(Clock::now() - wall));
        costs.cpu.push_back(Us(ThreadCpu() - cpu));
        if (readers.empty()) {
            QCoreApplication::processEvents();
            continue;
        }
        const Clock::time_point loopWall = Clock::now();
        const Clock::duration loopCpu = ThreadCpu();
        for (const auto& reader : readers) {
            while (reader->Count() < size_t(2 * (n + 1)))
                QCoreApplication::processEvents();
        }
        costs.loopWall.push_back(Us(Clock::now() - loopWall));
        costs.loopCpu.push_back(Us(ThreadCpu() - loopCpu));
    }
    return costs;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int scale = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 100;
    constexpr int kSamples = 2000;

    // 1. From the end of Send to the last byte of the cycle's frames at the receiver.
    {
        TWitsOutput output;
        output.Apply(Loopback(20000));
        ReadingReceiver receiver(output.ListeningPort());
        WaitClients(output, 1);
        std::vector<double> latency;
        for (int n = 0; n < kSamples; ++n) {
            const TGasComposition cycle = Cycle(n);
            output.Send(cycle);
            const Clock::time_point end = Clock::now();
            while (receiver.Count() < size_t(2 * (n + 1)))
                QCoreApplication::processEvents();
            latency.push_back(Us(receiver.Ends().back() - end));
        }
        PrintSpread("end of Send -> last byte at a loopback receiver", latency);
    }

    // 2. The cost of Send.
    {
        TWitsOutput output;
        MeasureSends(output, {}, kSamples).Print("Send, output off");
        output.Apply(Loopback(20000));
        MeasureSends(output, {}, kSamples).Print("Send, output on, no receiver");

        const int stuck = Connect(output.ListeningPort(), 1024);
        std::vector<std::unique_ptr<ReadingReceiver>> readers;
        for (int i = 0; i < 15; ++i)
            readers.push_back(std::make_unique<ReadingReceiver>(output.ListeningPort()));
        WaitClients(output, 16);
        qint64 mostPending = 0;
        QObject::connect(&output, &TWitsOutput::StatusChanged,
                         [&] { mostPending = std::max(mostPending, output.PendingBytes()); });
        MeasureSends(output, readers, kSamples).Print("Send, 16 receivers, one never reads");
        std::printf("  receivers left at the end %d of 16, frames lost %lld, most bytes held "
                    "%lld\n",
                    output.ClientCount(), static_cast<long long>(output.DroppedFrames()),
                    static_cast<long long>(mostPending));
        ::close(stuck);
    }

    // 3. The largest gap between frames over a run with cycles stopped half of the time.
    {
        const int cycleMs = 1500 / scale;
        const int heartbeatMs = std::max(1, 20000 / scale);
        const int phaseMs = 60000 / scale;
        const int runMs = 600000 / scale;
        TWitsOutput output;
        output.Apply(Loopback(heartbeatMs));
        ReadingReceiver receiver(output.ListeningPort());
        WaitClients(output, 1);
        // The cycles come from a timer, as in the program; every phase switches them on or off.
        QElapsedTimer run;
        run.start();
        const Clock::duration cpu = ThreadCpu();
        int n = 0;
        QTimer cycles;
        cycles.setTimerType(Qt::PreciseTimer);
        QObject::connect(&cycles, &QTimer::timeout, [&] { output.Send(Cycle(n++)); });
        QTimer phases;
        phases.setTimerType(Qt::PreciseTimer);
        QObject::connect(&phases, &QTimer::timeout, [&] {
            if (cycles.isActive())
                cycles.stop();
            else
                cycles.start(cycleMs);
        });
        QEventLoop loop;
        QTimer::singleShot(runMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
        output.Send(Cycle(n++));
        cycles.start(cycleMs);
        phases.start(phaseMs);
        loop.exec();
        const double cpuMs = Us(ThreadCpu() - cpu) / 1000.0;
        const std::vector<Clock::time_point> ends = receiver.Ends();
        double largest = 0;
        for (size_t i = 1; i < ends.size(); ++i)
            largest = std::max(largest, Us(ends[i] - ends[i - 1]) / 1000.0);
        const int timerMs = HeartbeatTimerMs(heartbeatMs);
        std::printf("largest gap between frames (scale 1/%d, %.0f s of wall time, %.0f ms CPU, "
                    "%d cycles, %zu frames): %.1f ms; heartbeat period %d ms, its timer %d ms, "
                    "silence beyond the timer %.1f ms; at full scale: period 20 s, timer %.1f s, "
                    "largest gap %.2f s\n",
                    scale, run.elapsed() / 1000.0, cpuMs, n, ends.size(), largest, heartbeatMs,
                    timerMs, largest - timerMs, HeartbeatTimerMs(20000) / 1000.0,
                    (HeartbeatTimerMs(20000) + std::max(0.0, largest - timerMs)) / 1000.0);
    }
    return 0;
}
