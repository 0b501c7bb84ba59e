// The link when the board is silent, gone or moved: attempts and their time-outs, commands
// refused before sending, a peer that hangs up and comes back, and a change of port.
#include "PseudoTerminal.h"
#include "WiredLink.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <optional>

namespace {

// Answers every command with a status word.
void AnswerStatus(const CommandFrame& frame, PseudoTerminal& terminal) {
    terminal.Write(MakeFrame(frame.unit(), ReplyStatusWord, QByteArray(2, '\0')));
}

int CountFrames(QByteArray bytes) {
    return int(SplitCommandFrames(bytes).size());
}

} // namespace

class TestLinkFailures : public QObject {
    Q_OBJECT

    std::optional<WiredLink> wired;

    bool PowerCommand() {
        return wired->link.SendCommand(PowerUnitAddress, 17, nullptr, 0, kPowerTimeoutMs,
                                       kPowerAttempts, true);
    }

private slots:
    void init() { wired.emplace(); }
    void cleanup() { wired.reset(); }

    // With nobody answering, a scan command makes five attempts of 1026 ms (the first and four
    // CmdRepeat), a power command one of 100 ms.
    void silentBoard_data() {
        QTest::addColumn<quint8>("unit");
        QTest::addColumn<quint8>("command");
        QTest::addColumn<int>("timeoutMs");
        QTest::addColumn<int>("attempts");
        QTest::addColumn<int>("minimumMs");

        QTest::newRow("read spectrum")
            << ScanUnitAddress << CmdReadSpectrum << kScanTimeoutMs << kScanAttempts << 5 * 1026;
        QTest::newRow("power read")
            << PowerUnitAddress << quint8(17) << kPowerTimeoutMs << kPowerAttempts << 100;
    }
    void silentBoard() {
        QFETCH(quint8, unit);
        QFETCH(quint8, command);
        QFETCH(int, timeoutMs);
        QFETCH(int, attempts);
        QFETCH(int, minimumMs);

        PseudoTerminal pty;
        wired->link.SetPortName(pty.SlavePath());
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!wired->link.SendCommand(unit, command, nullptr, 0, timeoutMs, attempts, true));
        const qint64 took = clock.elapsed();
        QVERIFY2(took >= minimumMs, qPrintable(QString::number(took)));

        QByteArray sent = pty.ReadUntilQuiet(200, 3000);
        const QList<CommandFrame> frames = SplitCommandFrames(sent);
        QCOMPARE(frames.size(), attempts);
        QCOMPARE(frames.first().command(), command);
        for (int i = 1; i < frames.size(); ++i)
            QCOMPARE(frames[i].command(), CmdRepeat);
    }

    // More than 255 bytes of payload: nothing is sent, and the caller learns it failed.
    void oversizedPayloadIsRefused() {
        PseudoTerminal pty;
        wired->link.SetPortName(pty.SlavePath());
        const QByteArray payload(256, '\x01');
        QVERIFY(
            !wired->link.SendCommand(ScanUnitAddress, CmdLoadPoints,
                                     reinterpret_cast<const unsigned char*>(payload.constData()),
                                     256, kScanTimeoutMs, kScanAttempts, true));
        QVERIFY(pty.Read(200).isEmpty());
        QVERIFY(!wired->link.PortOpen());

        // 255 bytes still go out.
        QVERIFY(!wired->link.SendCommand(
            ScanUnitAddress, CmdLoadPoints,
            reinterpret_cast<const unsigned char*>(payload.constData()), 255, 20, 1, true));
        QCOMPARE(pty.ReadUntilQuiet(200, 3000).size(), 255 + 9);
    }

    void missingPortFailsAtOnce() {
        QTemporaryDir dir;
        wired->link.SetPortName(dir.filePath("no-such-port"));
        QVERIFY(!wired->link.SendCommand(ScanUnitAddress, CmdInitBoard, nullptr, 0, kScanTimeoutMs,
                                         kScanAttempts, true));
        QVERIFY(!wired->link.PortOpen());
    }

    // The peer hangs up: the command fails and the port is closed. When a terminal is back
    // under the same name the next command opens it again and works.
    void peerHangsUpAndReturns() {
        QTemporaryDir dir;
        const QString portPath = dir.filePath("board");
        auto pty = std::make_unique<PseudoTerminal>();
        QVERIFY(QFile::link(pty->SlavePath(), portPath));
        wired->link.SetPortName(portPath);
        {
            ScriptedPeer peer(*pty, AnswerStatus);
            QVERIFY(PowerCommand());
        }
        QVERIFY(wired->link.PortOpen());

        pty->Close();
        QVERIFY(!wired->link.SendCommand(ScanUnitAddress, CmdInitBoard, nullptr, 0, kScanTimeoutMs,
                                         kScanAttempts, true));
        QVERIFY(!wired->link.PortOpen());
        QVERIFY(!PowerCommand());

        QVERIFY(pty->Open());
        QFile::remove(portPath);
        QVERIFY(QFile::link(pty->SlavePath(), portPath));
        ScriptedPeer peer(*pty, AnswerStatus);
        QVERIFY(PowerCommand());
        QVERIFY(wired->link.PortOpen());
        QCOMPARE(peer.FrameCount(), 1);
    }

    // With the event loop running, a hang-up between exchanges closes the port rather than
    // leaving it to report read errors over and over.
    void hangUpBetweenExchangesClosesPort() {
        PseudoTerminal pty;
        wired->link.SetPortName(pty.SlavePath());
        {
            ScriptedPeer peer(pty, AnswerStatus);
            QVERIFY(PowerCommand());
        }
        pty.Close();
        QTRY_VERIFY_WITH_TIMEOUT(!wired->link.PortOpen(), 5000);
    }

    // Choosing another port while one is open closes it and opens the new one at once.
    void portChangeReopens() {
        PseudoTerminal first;
        PseudoTerminal second;
        wired->link.SetPortName(first.SlavePath());
        {
            ScriptedPeer peer(first, AnswerStatus);
            QVERIFY(PowerCommand());
        }
        wired->link.SetPortName(second.SlavePath());
        QVERIFY(wired->link.PortOpen());
        QCOMPARE(wired->link.PortName(), second.SlavePath());

        ScriptedPeer peer(second, AnswerStatus);
        QVERIFY(PowerCommand());
        QCOMPARE(peer.FrameCount(), 1);
        QCOMPARE(CountFrames(first.Read(100)), 0);
    }
};

QTEST_GUILESS_MAIN(TestLinkFailures)
#include "tst_link_failures.moc"
