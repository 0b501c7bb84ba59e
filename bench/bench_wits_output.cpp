// The WITS output's figures, on loopback:
//   1. From Send to the last byte of the cycle's frames at a receiver (a reading thread):
//      median, 99th percentile and worst over many cycles.
//   2. The cost of Send with 16 receivers, one of which never reads, against the cost with the
//      output on and nobody connected: mean, 99th percentile and worst (one Send a millisecond,
//      so that the reading receivers keep up as they do at the real cycle of 1.5 s).
//   3. The largest gap between frames at a receiver over a simulated run in which cycles stop
//      half of the time (one minute on, one minute off); the periods are shortened by a scale
//      factor (cycle 1.5 s, heartbeat 20 s, 10 minutes at scale 1 take 10 minutes).
// Usage: bench_wits_output [scale]   (default 100: the run takes 6 s of wall time)
#include "core/wits/WitsOutput.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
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

// About a millisecond of the event loop between two sends.
void Pace() {
    QElapsedTimer pause;
    pause.start();
    while (pause.elapsed() < 1)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

double Us(Clock::duration d) {
    return std::chrono::duration<double, std::micro>(d).count();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int scale = argc > 1 ? std::max(1, QByteArray(argv[1]).toInt()) : 100;
    constexpr int kSamples = 2000;

    // 1. Send to the frame's last byte.
    {
        TWitsOutput output;
        output.Apply(Loopback(20000));
        ReadingReceiver receiver(output.ListeningPort());
        WaitClients(output, 1);
        std::vector<double> latency;
        for (int n = 0; n < kSamples; ++n) {
            const Clock::time_point start = Clock::now();
            output.Send(Cycle(n));
            while (receiver.Count() < size_t(2 * (n + 1)))
                QCoreApplication::processEvents();
            latency.push_back(Us(receiver.Ends().back() - start));
        }
        PrintSpread("Send -> last byte at a loopback receiver", latency);
    }

    // 2. The cost of Send: nobody connected, then 16 receivers with one that never reads.
    {
        TWitsOutput output;
        output.Apply(Loopback(20000));
        std::vector<double> alone;
        for (int n = 0; n < kSamples; ++n) {
            const Clock::time_point start = Clock::now();
            output.Send(Cycle(n));
            alone.push_back(Us(Clock::now() - start));
            Pace();
        }
        PrintSpread("Send, output on, no receiver", alone);

        const int stuck = Connect(output.ListeningPort(), 1024);
        std::vector<std::unique_ptr<ReadingReceiver>> readers;
        for (int i = 0; i < 15; ++i)
            readers.push_back(std::make_unique<ReadingReceiver>(output.ListeningPort()));
        WaitClients(output, 16);
        std::vector<double> crowded;
        qint64 mostPending = 0;
        for (int n = 0; n < kSamples; ++n) {
            const Clock::time_point start = Clock::now();
            output.Send(Cycle(n));
            crowded.push_back(Us(Clock::now() - start));
            mostPending = std::max(mostPending, output.PendingBytes());
            Pace();
        }
        PrintSpread("Send, 16 receivers, one never reads", crowded);
        std::printf("  receivers left at the end %d of 16, frames lost %lld, most bytes held "
                    "%lld\n",
                    output.ClientCount(), static_cast<long long>(output.DroppedFrames()),
                    static_cast<long long>(mostPending));
        ::close(stuck);
    }

    // 3. The largest gap between frames over a run with cycles stopped half of the time.
    {
        const int cycleMs = 1500 / scale;
        const int heartbeatMs = 20000 / scale;
        const int phaseMs = 60000 / scale;
        const int runMs = 600000 / scale;
        TWitsOutput output;
        output.Apply(Loopback(heartbeatMs));
        ReadingReceiver receiver(output.ListeningPort());
        WaitClients(output, 1);
        QElapsedTimer run;
        run.start();
        qint64 nextCycle = 0;
        int n = 0;
        while (run.elapsed() < runMs) {
            const bool cycling = (run.elapsed() / phaseMs) % 2 == 0;
            if (cycling && run.elapsed() >= nextCycle) {
                output.Send(Cycle(n++));
                nextCycle = run.elapsed() + cycleMs;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
            QThread::usleep(200);
        }
        const std::vector<Clock::time_point> ends = receiver.Ends();
        double largest = 0;
        for (size_t i = 1; i < ends.size(); ++i)
            largest = std::max(largest, Us(ends[i] - ends[i - 1]) / 1000.0);
        std::printf("largest gap between frames (scale 1/%d, %d cycles, %zu frames): %.1f ms, "
                    "i.e. %.2f s at full scale; heartbeat period %.0f s\n",
                    scale, n, ends.size(), largest, largest * scale / 1000.0,
                    heartbeatMs * scale / 1000.0);
    }
    return 0;
}
