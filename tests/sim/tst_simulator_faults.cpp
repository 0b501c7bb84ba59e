// Each fault of the simulated board as the device link sees it.

#include "SimulatedLink.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>
#include <QThread>

namespace {

struct Rig : SimulatedLink {
    using SimulatedLink::SimulatedLink;

    bool Scan(quint8 command) {
        return link.SendCommand(ScanUnitAddress, command, nullptr, 0, kScanTimeoutMs, kScanAttempts,
                                true);
    }
    bool Power(quint8 command) {
        return link.SendCommand(PowerUnitAddress, command, nullptr, 0, kPowerTimeoutMs,
                                kPowerAttempts, true);
    }
};

constexpr quint8 kReadEmission = 17;
constexpr quint8 kReadIoniser = 19;
// The board's own codes with which --warm starts it.
constexpr int kWarmEmission = 800;
constexpr int kWarmIoniser = 1120;

bool Near(int reading, int code) {
    return std::abs(reading - code) <= 12;
}

} // namespace

class TestSimulatorFaults : public QObject {
    Q_OBJECT

private slots:
    void droppedReplyIsRetried();
    void corruptedReplyIsIgnoredUntilTimeout();
    void garbageBeforeReplyIsSkipped();
    void lateReplyIsTakenByNextAttempt();
    void hangupIsFollowedByWorkingReopen();
    void silentBoardNeverAnswers();
};

void TestSimulatorFaults::droppedReplyIsRetried() {
    // Half the replies are lost; with this seed the first one is, and no command loses five.
    Rig rig({"--seed", "1", "--drop", "0.5"});
    QVERIFY2(rig.board.Started(), qPrintable(rig.board.ErrorText()));
    int retried = 0;
    for (int i = 0; i < 6; ++i) {
        QElapsedTimer clock;
        clock.start();
        QVERIFY(rig.Scan(CmdInitBoard));
        if (clock.elapsed() >= kScanTimeoutMs) {
            // The answer came to a retry frame.
            QCOMPARE(rig.link.TxFrame()[4], CmdRepeat);
            ++retried;
        }
    }
    QVERIFY(retried > 0);
}

void TestSimulatorFaults::corruptedReplyIsIgnoredUntilTimeout() {
    Rig rig({"--warm", "--corrupt", "1"});
    QVERIFY2(rig.board.Started(), qPrintable(rig.board.ErrorText()));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(!rig.Power(kReadIoniser));
    QVERIFY(clock.elapsed() >= kPowerTimeoutMs);
    QCOMPARE(rig.power.ReadCode(pcIoniz), qint16(0));
}

void TestSimulatorFaults::garbageBeforeReplyIsSkipped() {
    Rig rig({"--warm", "--garbage", "1", "--seed", "5"});
    QVERIFY2(rig.board.Started(), qPrintable(rig.board.ErrorText()));
    for (int i = 0; i < 5; ++i) {
        QVERIFY(rig.Power(kReadIoniser));
        QVERIFY(Near(rig.power.ReadCode(pcIoniz), kWarmIoniser));
    }
    QVERIFY(rig.Scan(CmdInitBoard));
}

void TestSimulatorFaults::lateReplyIsTakenByNextAttempt() {
    Rig rig({"--warm", "--late", "1"});
    QVERIFY2(rig.board.Started(), qPrintable(rig.board.ErrorText()));

    // A power command has one attempt: its reply comes too late for it ...
    QVERIFY(!rig.Power(kReadEmission));
    QCOMPARE(rig.power.ReadCode(pcAmissi), qint16(0));
    // ... and completes the next command, whose own reading is not what it gets.
    QVERIFY(rig.Power(kReadIoniser));
    QVERIFY(Near(rig.power.ReadCode(pcAmissi), kWarmEmission));
    QCOMPARE(rig.power.ReadCode(pcIoniz), qint16(0));

    // A scan command is answered during its retry (on a board of its own: every reply of this
    // one is late, so one is always still on its way).
    Rig scanRig({"--late", "1"});
    QVERIFY2(scanRig.board.Started(), qPrintable(scanRig.board.ErrorText()));
    QElapsedTimer clock;
    clock.start();
    QVERIFY(scanRig.Scan(CmdInitBoard));
    QVERIFY(clock.elapsed() >= kScanTimeoutMs);
    QCOMPARE(scanRig.link.TxFrame()[4], CmdRepeat);
}

void TestSimulatorFaults::hangupIsFollowedByWorkingReopen() {
    Rig rig({"--warm", "--hangup-after", "3"});
    QVERIFY2(rig.board.Started(), qPrintable(rig.board.ErrorText()));
    for (int i = 0; i < 3; ++i)
        QVERIFY(rig.Power(kReadIoniser));

    // The line goes down after the third reply; the link notices, closes its port, and a later
    // command opens the port again under the same name, now a new pseudo-terminal.
    int failures = 0;
    bool answeredAgain = false;
    for (int i = 0; i < 40 && !answeredAgain; ++i) {
        if (rig.Power(kReadIoniser))
            answeredAgain = failures > 0;
        else
            ++failures;
        QThread::msleep(20);
    }
    QVERIFY(failures > 0);
    QVERIFY(answeredAgain);
    // The name leads to the new pseudo-terminal (which may have the old one's number: the system
    // hands out a freed number again).
    const QFileInfo device(QFileInfo(rig.board.PortName()).symLinkTarget());
    QVERIFY2(device.exists() && device.filePath().startsWith(QLatin1String("/dev/pts/")),
             qPrintable(device.filePath()));
    QVERIFY(rig.Scan(CmdInitBoard));
}

void TestSimulatorFaults::silentBoardNeverAnswers() {
    Rig rig({"--warm", "--silent"});
    QVERIFY2(rig.board.Started(), qPrintable(rig.board.ErrorText()));
    QVERIFY(!rig.Power(kReadIoniser));
    QVERIFY(rig.link.PortOpen());
}

QTEST_GUILESS_MAIN(TestSimulatorFaults)
#include "tst_simulator_faults.moc"
