// Figures of the device link: how fast replies are parsed into the code package, and how many
// exchanges per second a pseudo-terminal carries. Both are also given as a multiple of the
// serial line's own rate (115200 baud, 10 bits a byte: 11,520 bytes/s).
#include "PseudoTerminal.h"
#include "core/link/CodePackage.h"
#include "core/link/DeviceLink.h"
#include "core/link/FrameReader.h"
#include "core/link/ReplyStore.h"
#include "core/power/PowerModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstring>

namespace {

constexpr double kLineBytesPerSecond = 11520.0;

QByteArray SpectrumPayload(int records) {
    QByteArray payload;
    for (int k = 0; k < records; ++k) {
        const float value = float(k) * 1.5f;
        quint32 bits;
        std::memcpy(&bits, &value, 4);
        for (int i = 0; i < 4; ++i)
            payload.append(char((bits >> (8 * i)) & 0xFF));
        payload.append(char(k & 0xFF));
        payload.append(char(0));
    }
    return payload;
}

void Report(const char* what, double bytes, double seconds, double frames) {
    const double rate = bytes / seconds;
    std::printf("%-44s %12.0f frames/s %14.0f bytes/s %10.1f x line rate\n", what, frames / seconds,
                rate, rate / kLineBytesPerSecond);
}

// Replies fed straight into the frame reader and each frame stored as the link stores it. 2901
// points are scanned; a cycle mark ends each pass up and down them, as the board sends it.
void ParseFrames(const char* what, const QByteArray& frame, int records, const QByteArray& prefix) {
    TCodePackage package;
    TPower power;
    TFrameReader reader;
    TReplyStore store(package, power);
    for (int i = 100; i <= 3000; ++i)
        package.SetPoint(i, 0, 0, 0, 0, 0, 0, 1, quint16(i), 0);
    package.FindLastActive();
    const QByteArray cycle = MakeFrame(0x41, ReplyCycleMark);
    const QByteArray input = prefix + frame;
    const int framesPerPass = (2 * 2901 + records - 1) / records;

    double bytes = 0;
    double frames = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 1500) {
        for (int k = 0; k < 1000; ++k) {
            const QByteArray& next = (int(frames) % (framesPerPass + 1) == 0) ? cycle : input;
            reader.Clear(); // as every attempt begins
            reader.Append(next.constData(), int(next.size()));
            const TFramePoll poll = reader.Poll();
            if (poll.Frame.Status != TFrameStatus::Frame) {
                std::fprintf(stderr, "a reply was not taken\n");
                return;
            }
            store.Store(poll.Frame);
            bytes += double(next.size());
            frames += 1;
        }
    }
    Report(what, bytes, double(clock.nsecsElapsed()) / 1e9, frames);
}

// Round trips over a pseudo-terminal: the command goes out, a scripted peer answers at once.
void RoundTrips(const char* what, quint8 unit, quint8 command, const QByteArray& reply) {
    PseudoTerminal pty;
    TCodePackage package;
    TPower power;
    TDeviceLink link(package, power);
    link.SetPortName(pty.SlavePath());
    ScriptedPeer peer(pty, [&reply](const CommandFrame&, PseudoTerminal& t) { t.Write(reply); });

    double frames = 0;
    double bytes = 0;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 2000) {
        if (!link.SendCommand(unit, command, nullptr, 0, 1000, 1, true)) {
            std::fprintf(stderr, "an exchange failed\n");
            return;
        }
        frames += 1;
        bytes += 9 + double(reply.size());
    }
    Report(what, bytes, double(clock.nsecsElapsed()) / 1e9, frames);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QByteArray spectrum = MakeFrame(0x41, ReplySpectrumData, SpectrumPayload(50));
    const QByteArray small = MakeFrame(0x41, ReplySpectrumData, SpectrumPayload(2));

    std::printf("Reply parsing (into the code package, no port):\n");
    ParseFrames("  spectrum frames of 50 values (311 bytes)", spectrum, 50, {});
    ParseFrames("  spectrum frames of 2 values (21 bytes)", small, 2, {});
    ParseFrames("  50 values behind 40 bytes of garbage", spectrum, 50,
                QByteArray(20, '\x7F') + QByteArray(20, '\x55'));

    std::printf("Exchanges over a pseudo-terminal (command and reply):\n");
    RoundTrips("  power read, 11-byte reply", PowerUnitAddress, 17,
               MakeFrame(PowerUnitAddress, 17, QByteArray("\x10\x00", 2)));
    RoundTrips("  spectrum read, 311-byte reply", ScanUnitAddress, CmdReadSpectrum, spectrum);
    return 0;
}
