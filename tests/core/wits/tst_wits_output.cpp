// The WITS output seen from its receivers: loopback TCP clients and a serial line on a
// pseudo-terminal take the frames of each Send, a heartbeat when sends stop, and a receiver that
// never reads harms nobody.

#include "GasValues.h"
#include "PseudoTerminal.h"
#include "WitsReceiver.h"

#include "core/message/MessageService.h"
#include "core/wits/WitsClient.h"
#include "core/wits/WitsOutput.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include <QFile>

#include <memory>
#include <vector>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Milliseconds that each QTRY_ wait polls before it fails the test.
constexpr int kWait = 10000;

// A measured gas that the frames should report under WITS item `item`; Cycle gives N2 item 0.
TGasValue Gas(const char* name, int item, double ppm) {
    return GasValue(name, ppm, TGasState::Measured, 0.0, item);
}

// Cycle n: a time n·1.5 s after a fixed start and concentrations that change with n.
TGasComposition Cycle(int n) {
    TGasComposition c;
    // The clock starts 10 s before midnight, so cycle 6 falls at 23:59:59 and cycle 7 falls half a
    // second into the next day.
    c.Time = QDateTime(QDate(2026, 12, 16), QTime(23, 59, 50)).addMSecs(1500LL * n);
    c.Gases = {Gas("C1", 1212, 10000.0 + n), Gas("C2", 1213, 500.4),  Gas("C3", 1214, 120.6),
               Gas("iC4", 1215, 30.0),       Gas("nC4", 1216, 25.0),  Gas("iC5", 1217, 9.0),
               Gas("nC5", 1218, 8.0),        Gas("CO2", 1222, 400.0), Gas("N2", 0, 780000.0)};
    // C3 is below detection, so its item 1214 must arrive as -9999 instead of 120.6.
    c.Gases[2].State = TGasState::BelowDetection;
    c.TotalGasValid = true;
    // Changes with n so that item 140 of each total-gas frame can be matched to its cycle: cycle 3
    // gives 1.0003.
    c.TotalGasPercent = 1.0 + n / 10000.0;
    return c;
}

// heartbeatMs sets the heartbeat period; heartbeatWhenSendsStop passes 100 so that heartbeats show
// up quickly.
TWitsSettings Loopback(int heartbeatMs = 20000) {
    TWitsSettings s;
    s.TcpEnabled = true;
    s.Address = QStringLiteral("127.0.0.1");
    s.Port = 0; // a free port; the output tells which
    s.HeartbeatMs = heartbeatMs;
    return s;
}

} // namespace

// Each slot builds its own TWitsOutput on a free loopback port, so slots share no sockets or
// counters.
class TestWitsOutput : public QObject {
    Q_OBJECT
private slots:
    // Each Send gives every client two frames, first the gas frame and then the total-gas frame,
    // so frame 2n belongs to cycle n.
    void everyClientGetsEveryCycle() {
        TWitsOutput output;
        QVERIFY(output.Apply(Loopback()));
        QVERIFY(output.ListeningPort() != 0);
        WitsTcpReceiver a(output.ListeningPort()), b(output.ListeningPort());
        // Both clients must be accepted before the first Send, or a late one would miss frames and
        // break the 2n indexing.
        QTRY_COMPARE_WITH_TIMEOUT(output.ClientCount(), 2, kWait);

        constexpr int kCycles = 8; // the last ones after midnight: the date changes
        for (int n = 0; n < kCycles; ++n) {
            output.Send(Cycle(n));
            // Lets the accepts and the queued socket writes run between sends.
            QCoreApplication::processEvents();
        }
        for (WitsTcpReceiver* r : {&a, &b}) {
            QTRY_COMPARE_WITH_TIMEOUT(r->frames.size(), 2 * kCycles, kWait);
            QCOMPARE(r->problems, QStringList());
            for (int n = 0; n < kCycles; ++n) {
                const ReceivedWitsFrame& gas = r->frames[2 * n];
                const ReceivedWitsFrame& total = r->frames[2 * n + 1];
                const QDateTime time = Cycle(n).Time;
                // Every gas frame opens with item 1984 carrying the text DIRON.
                QCOMPARE(gas.items.first(), qMakePair(1984, QByteArray("DIRON")));
                // Item 1204 numbers the sends from 1, so cycle 0 arrives as 1.
                QCOMPARE(gas.Value(1204).toInt(), n + 1);
                QCOMPARE(gas.Value(1205), time.toString(QStringLiteral("yyMMdd")).toLatin1());
                QCOMPARE(gas.Value(1206), time.toString(QStringLiteral("HHmmss")).toLatin1());
                QCOMPARE(gas.Value(1212), QByteArray::number(10000 + n));
                // Values go out as whole numbers: 500.4 arrives as 500.
                QCOMPARE(gas.Value(1213), QByteArray("500"));
                QCOMPARE(gas.Value(1214), QByteArray("-9999"));
                for (int code : {1215, 1216, 1217, 1218, 1222})
                    QVERIFY(gas.Has(code));
                // The total-gas frame repeats the gas frame's date and time under items 105 and
                // 106.
                QCOMPARE(total.Value(105), gas.Value(1205));
                QCOMPARE(total.Value(106), gas.Value(1206));
                QCOMPARE(total.Value(140).toDouble(), 1.0 + n / 10000.0);
            }
        }
        // The last frame is the total of cycle 7, which is past midnight, so its date has rolled
        // over to the next day.
        QCOMPARE(a.frames.last().Value(105), QByteArray("261217"));
        QVERIFY(output.LastFrameTime().isValid());
        QVERIFY(WitsStatusText(output.ClientCount(), QDateTime())
                    .startsWith(QStringLiteral("WITS: 2 клиент(ов)")));

        // Dropped from the receiver's side; the output notices and counts only b.
        a.socket.abort();
        QTRY_COMPARE_WITH_TIMEOUT(output.ClientCount(), 1, kWait);
    }

    // A flood of connections: the receivers up to the limit (16 unless set) get every frame,
    // the next connection is closed at once and counted in the panel's text, and a place that
    // frees up is taken again.
    void receiversBeyondTheLimitAreRefused() {
        // Runs once with the default limit left unset and once with an explicit limit of 3.
        for (const int limit : {TWitsSettings::kDefaultMaxReceivers, 3}) {
            TWitsSettings s = Loopback();
            if (limit != TWitsSettings::kDefaultMaxReceivers)
                s.MaxReceivers = limit;
            TWitsOutput output;
            QVERIFY(output.Apply(s));
            std::vector<std::unique_ptr<WitsTcpReceiver>> receivers;
            for (int i = 0; i < limit; ++i) {
                receivers.push_back(std::make_unique<WitsTcpReceiver>(output.ListeningPort()));
                // Each connection is accepted before the next one opens, so the connection after
                // them is exactly the one over the limit.
                QTRY_COMPARE_WITH_TIMEOUT(output.ClientCount(), i + 1, kWait);
            }
            WitsTcpReceiver refused(output.ListeningPort());
            QTRY_COMPARE_WITH_TIMEOUT(output.RefusedCount(), 1, kWait);
            // The refused connection is counted and also closed by the output.
            QTRY_COMPARE_WITH_TIMEOUT(refused.socket.state(), QAbstractSocket::UnconnectedState,
                                      kWait);
            QCOMPARE(output.ClientCount(), limit);
            output.Send(Cycle(1));
            for (const auto& r : receivers)
                QTRY_COMPARE_WITH_TIMEOUT(r->frames.size(), 2, kWait);
            // Nothing was written to it, not even the frames of the Send that followed.
            QCOMPARE(refused.received, QByteArray());
            QVERIFY2(
                WitsStatusText(output.ClientCount(), output.LastFrameTime(), output.RefusedCount())
                    .endsWith(QStringLiteral(", отказано 1")),
                qPrintable(WitsStatusText(output.ClientCount(), output.LastFrameTime(),
                                          output.RefusedCount())));

            // Frees one place; the next connection takes it without raising RefusedCount.
            receivers.front()->socket.abort();
            QTRY_COMPARE_WITH_TIMEOUT(output.ClientCount(), limit - 1, kWait);
            WitsTcpReceiver next(output.ListeningPort());
            QTRY_COMPARE_WITH_TIMEOUT(output.ClientCount(), limit, kWait);
            output.Send(Cycle(2));
            QTRY_COMPARE_WITH_TIMEOUT(next.frames.size(), 2, kWait);
            QCOMPARE(output.RefusedCount(), 1);
        }
    }

    // With a 100 ms heartbeat and one Send, frames 0 and 1 are that send's frames and every later
    // frame is a heartbeat.
    void heartbeatWhenSendsStop() {
        TWitsOutput output;
        QVERIFY(output.Apply(Loopback(100)));
        WitsTcpReceiver r(output.ListeningPort());
        QTRY_COMPARE_WITH_TIMEOUT(output.ClientCount(), 1, kWait);
        output.Send(Cycle(0));
        QTRY_VERIFY_WITH_TIMEOUT(r.frames.size() >= 4, kWait);
        QCOMPARE(r.problems, QStringList());
        QCOMPARE(r.frames[0].Value(1204), QByteArray("1"));
        for (qsizetype i = 2; i < r.frames.size(); ++i) {
            // A heartbeat holds two items, with item 111 set to -9999.
            QCOMPARE(r.frames[i].items.size(), 2);
            QCOMPARE(r.frames[i].Value(111), QByteArray("-9999"));
        }
    }

    // A receiver that never reads must neither block the good one nor let the output's queued
    // bytes grow without bound.
    void stuckClientHarmsNobody() {
        TWitsOutput output;
        QVERIFY(output.Apply(Loopback()));
        StuckWitsReceiver stuck(output.ListeningPort());
        QVERIFY(stuck.Connected());
        WitsTcpReceiver good(output.ListeningPort());
        QTRY_COMPARE_WITH_TIMEOUT(output.ClientCount(), 2, kWait);

        // Far more than the kernel buffers of the stuck connection hold.
        constexpr int kCycles = 2000;
        // Reckons each queued frame at 200 bytes, adds kSocketHold per client, and multiplies by
        // the two clients.
        const qint64 bound =
            (TWitsClient::kQueueFrames * 200LL + TWitsClient::kSocketHold) * output.ClientCount();
        qint64 mostPending = 0;
        for (int n = 0; n < kCycles; ++n) {
            output.Send(Cycle(n));
            // Sampled after each Send, before the events run, to catch the peak.
            mostPending = std::max(mostPending, output.PendingBytes());
            QCoreApplication::processEvents();
        }
        QVERIFY2(mostPending <= bound, qPrintable(QString::number(mostPending)));
        QTRY_COMPARE_WITH_TIMEOUT(good.frames.size(), 2 * kCycles, kWait);
        QCOMPARE(good.problems, QStringList());
        for (int n = 0; n < kCycles; ++n)
            QCOMPARE(good.frames[2 * n].Value(1204).toInt(), n + 1);
        // The stuck one lost frames and was closed; the good one stays.
        QCOMPARE(output.ClientCount(), 1);
        // The stuck client was closed only after at least kDropsBeforeClose frames had been lost.
        QVERIFY(output.DroppedFrames() >= TWitsClient::kDropsBeforeClose);
        QCOMPARE(good.socket.state(), QAbstractSocket::ConnectedState);
    }

    void inboundBytesAreDiscarded() {
        TWitsOutput output;
        QVERIFY(output.Apply(Loopback()));
        WitsTcpReceiver r(output.ListeningPort());
        QTRY_COMPARE_WITH_TIMEOUT(output.ClientCount(), 1, kWait);
        // Receivers may send frames of their own, or anything: far more than any buffer holds.
        QByteArray inbound = "&&\r\n0108123\r\n!!\r\n";
        // 8 MiB of filler after a frame-like header.
        inbound += QByteArray(8 * 1024 * 1024, '\x5a');
        r.socket.write(inbound);
        // Waits until the client's socket has handed all the inbound bytes to the system, so that
        // the output faces them before the Send.
        QTRY_COMPARE_WITH_TIMEOUT(r.socket.bytesToWrite(), 0, kWait);
        output.Send(Cycle(3));
        QTRY_COMPARE_WITH_TIMEOUT(r.frames.size(), 2, kWait);
        // Inbound bytes did not count as a send and did not cost the connection.
        QCOMPARE(r.frames[0].Value(1204), QByteArray("1"));
        QCOMPARE(output.ClientCount(), 1);
    }

    void serialLineGetsTheSameBytes() {
        PseudoTerminal terminal;
        QVERIFY(terminal.IsOpen());
        TWitsSettings s = Loopback();
        s.SerialEnabled = true;
        // The output writes to the slave end while the test reads from the master.
        s.SerialPort = terminal.SlavePath();
        TWitsOutput output;
        QVERIFY(output.Apply(s));
        QVERIFY(output.SerialOpen());
        // The line's rate as the port set it (a pseudo-terminal keeps the rate but always reports
        // 8 bits without parity, so the frame format cannot be read back here).
        termios mode{};
        // A second descriptor on the slave end, used only to read back its termios.
        const int line =
            ::open(QFile::encodeName(terminal.SlavePath()).constData(), O_RDWR | O_NOCTTY);
        QVERIFY(line >= 0);
        QCOMPARE(::tcgetattr(line, &mode), 0);
        ::close(line);
        // The settings left unchanged set the line to 9600 baud.
        QCOMPARE(::cfgetospeed(&mode), speed_t(B9600));

        WitsTcpReceiver r(output.ListeningPort());
        QTRY_COMPARE_WITH_TIMEOUT(output.ClientCount(), 1, kWait);
        output.Send(Cycle(1));
        output.Send(Cycle(2));
        QTRY_COMPARE_WITH_TIMEOUT(r.frames.size(), 4, kWait);
        // Built by the same frame functions, with the send numbers 1 and 2 that the two Sends
        // receive.
        const QByteArray expected =
            WitsGasFrame(Cycle(1), 1, s.Frame) + WitsTotalGasFrame(Cycle(1), s.Frame) +
            WitsGasFrame(Cycle(2), 2, s.Frame) + WitsTotalGasFrame(Cycle(2), s.Frame);
        QByteArray serial;
        // Appends polled chunks until at least the expected length has arrived; the exact compare
        // that follows catches any extra bytes.
        QTRY_VERIFY_WITH_TIMEOUT((serial += terminal.Read(10)).size() >= expected.size(), kWait);
        QCOMPARE(serial, expected);
        // The receiver parsed the very same frames.
        QCOMPARE(r.received, expected);
    }

    void openingTroubleIsReportedOnce() {
        ScopedMessageRecorder boxes;
        QTcpServer occupant;
        // Holds the port, so the output's listen fails.
        QVERIFY(occupant.listen(QHostAddress::LocalHost));
        TWitsSettings s = Loopback();
        s.Port = occupant.serverPort();
        TWitsOutput output;
        QVERIFY(!output.Apply(s));
        // A second Apply with the same failing settings adds no second box.
        QVERIFY(!output.Apply(s));
        QCOMPARE(boxes.recorder.boxes.size(), 1);
        QCOMPARE(boxes.recorder.boxes[0].kind, MessageKind::Error);
        QVERIFY(boxes.recorder.boxes[0].text.contains(QString::number(s.Port)));
        QVERIFY(boxes.recorder.boxes[0].text.contains(QStringLiteral("занят")));
        QVERIFY(!output.Active());
        // With nothing open, Send does nothing.
        output.Send(Cycle(0)); // goes nowhere, and nothing breaks

        // A serial port that is not there: one more box, and the network side still works.
        s.Port = 0;
        s.SerialEnabled = true;
        s.SerialPort = QStringLiteral("/dev/diron-no-such-port");
        QVERIFY(!output.Apply(s));
        QCOMPARE(boxes.recorder.boxes.size(), 2);
        QVERIFY(boxes.recorder.boxes[1].text.contains(s.SerialPort));
        QVERIFY(output.ListeningPort() != 0);
        WitsTcpReceiver r(output.ListeningPort());
        QTRY_COMPARE_WITH_TIMEOUT(output.ClientCount(), 1, kWait);
        output.Send(Cycle(0));
        QTRY_COMPARE_WITH_TIMEOUT(r.frames.size(), 2, kWait);
    }
};

// No GUI; the QCoreApplication event loop drives the sockets and the QTRY waits.
QTEST_GUILESS_MAIN(TestWitsOutput)
#include "tst_wits_output.moc"
