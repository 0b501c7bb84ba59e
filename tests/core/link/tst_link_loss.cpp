// The link when the board goes quiet or the port goes away while polling: the event loop keeps
// running during a wait, a stop takes effect when the request under way ends, the link state the
// operator sees, a port that comes back under the same path, and the frames of the polling
// compared byte for byte with those of waited-for exchanges.
#include "PseudoTerminal.h"
#include "RunLoop.h"
#include "SimulatorRunner.h"
#include "WiredLink.h"
#include "core/acquisition/ScanControl.h"
#include "core/power/PowerCommands.h"
#include "core/power/PowerPolling.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <memory>
#include <optional>

namespace {

QByteArray StatusReply(quint8 unit) {
    return MakeFrame(unit, ReplyStatusWord, QByteArray(2, '\0'));
}

// One spectrum record: value 1.0, word 5.
QByteArray SpectrumReply() {
    return MakeFrame(ScanUnitAddress, ReplySpectrumData, QByteArray::fromHex("0000803f0500"));
}

constexpr int kPoint = 100;

} // namespace

class TestLinkLoss : public QObject {
    Q_OBJECT

    std::optional<WiredLink> wired;

    bool PowerRead() { return SendPowerCommand(wired->link, 17); }

private slots:
    void init() {
        wired.emplace();
        wired->package.SetPoint(kPoint, 100, 320, 10, 65535, 1678, 0.0f, 1, kPoint, 1.0f);
        wired->package.FindFirstActive();
        wired->package.FindLastActive();
        wired->link.FollowNewPass();
    }
    void cleanup() { wired.reset(); }

    // A silent board: while the spectrum request waits out its attempts, timers of the program
    // still fire, long before the request ends.
    void silentBoardLeavesEventLoopRunning() {
        PseudoTerminal pty;
        wired->link.SetPortName(pty.SlavePath());
        TScanControl scan(wired->link, wired->package);
        QVERIFY(scan.StartPolling());
        QByteArray sent;
        QTRY_VERIFY_WITH_TIMEOUT(!(sent += pty.Read(20)).isEmpty(), 5000);

        bool fired = false;
        bool requestStillWaiting = false;
        QTimer::singleShot(30, this, [&] {
            fired = true;
            requestStillWaiting = wired->link.ExchangeInProgress();
        });
        QTRY_VERIFY_WITH_TIMEOUT(fired, 5000);
        QVERIFY(requestStillWaiting);
        QVERIFY(scan.StopPolling());
        QTRY_VERIFY_WITH_TIMEOUT(!wired->link.ExchangeInProgress(), 10000);
        // The request went through all its attempts: the first frame and four CmdRepeat.
        sent += pty.ReadUntilQuiet(100, 1000);
        const QList<CommandFrame> frames = SplitCommandFrames(sent);
        QCOMPARE(frames.size(), kScanAttempts);
        QCOMPARE(frames.first().command(), CmdReadSpectrum);
        QCOMPARE(frames.last().command(), CmdRepeat);
        QCOMPARE(wired->link.Counters().Timeouts, qint64(kScanAttempts));
        QCOMPARE(wired->link.Counters().Retries, qint64(kScanAttempts - 1));
    }

    // A stop while the request waits for its reply: the polling counts as stopped at once, the
    // reply still lands in the code package, and the next frame on the line is the operator's.
    void stopDuringPendingRequest() {
        PseudoTerminal pty;
        wired->link.SetPortName(pty.SlavePath());
        std::atomic<bool> stopped{false};
        ScriptedPeer peer(pty, [&](const CommandFrame& f, PseudoTerminal& t) {
            if (f.command() == CmdReadSpectrum) {
                while (!stopped) // answer only once the stop has been asked for
                    QThread::msleep(5);
                t.Write(SpectrumReply());
            } else {
                t.Write(StatusReply(f.unit()));
            }
        });
        TScanControl scan(wired->link, wired->package);
        QVERIFY(scan.StartPolling());
        QTRY_VERIFY_WITH_TIMEOUT(peer.FrameCount() == 1, 5000);
        QVERIFY(scan.StopPolling());
        QVERIFY(!scan.PollingActive());
        QVERIFY(wired->link.ExchangeInProgress());
        stopped = true;
        QTRY_VERIFY_WITH_TIMEOUT(!wired->link.ExchangeInProgress(), 5000);
        QVERIFY(wired->package.PointIntensity(kPoint) > 0.0f);

        RunLoop(3 * kSpectrumPollPauseMs);
        QVERIFY(PowerRead());
        QList<quint8> commands;
        for (const CommandFrame& f : peer.Frames())
            commands << f.command();
        QCOMPARE(commands, (QList<quint8>{CmdReadSpectrum, 17}));
    }

    // An operator's command behind a scan request that gets no reply: on a line that answered
    // the exchange before, the request keeps all its retries and the command follows them; on a
    // line whose exchange before went unanswered, the command follows the attempt under way.
    void commandBehindUnansweredRequest_data() {
        QTest::addColumn<bool>("lineAnsweredBefore");
        QTest::addColumn<QList<quint8>>("commands");
        const QList<quint8> retries(kScanAttempts - 1, CmdRepeat);
        QTest::newRow("line answering")
            << true << QList<quint8>{17, CmdReadSpectrum} + retries + QList<quint8>{17};
        QTest::newRow("line silent")
            << false
            << QList<quint8>{CmdReadSpectrum} + retries + QList<quint8>{CmdReadSpectrum, 17};
    }
    void commandBehindUnansweredRequest() {
        QFETCH(bool, lineAnsweredBefore);
        QFETCH(QList<quint8>, commands);
        PseudoTerminal pty;
        wired->link.SetPortName(pty.SlavePath());
        // Supply queries are answered, scan requests never.
        ScriptedPeer peer(pty, [](const CommandFrame& f, PseudoTerminal& t) {
            if (f.unit() == PowerUnitAddress)
                t.Write(StatusReply(f.unit()));
        });
        const auto beginScanRequest = [&] {
            return wired->link.BeginCommand(ScanUnitAddress, CmdReadSpectrum, nullptr, 0, 300,
                                            kScanAttempts, true, {});
        };
        if (lineAnsweredBefore) {
            QVERIFY(PowerRead());
        } else {
            QVERIFY(beginScanRequest());
            QTRY_VERIFY_WITH_TIMEOUT(!wired->link.ExchangeInProgress(), 5000);
        }
        const int before = peer.FrameCount();
        QVERIFY(beginScanRequest());
        QTRY_VERIFY_WITH_TIMEOUT(peer.FrameCount() == before + 1, 5000);
        QVERIFY(PowerRead());
        QVERIFY(!wired->link.ExchangeInProgress());
        QList<quint8> sent;
        for (const CommandFrame& f : peer.Frames())
            sent << f.command();
        QCOMPARE(sent, commands);
    }

    // Normal while replies come; three exchanges in a row without a valid reply and it reads
    // "Нет связи с ДИРОН с" the time the first of them began; a port that cannot be opened is
    // named at once; the next valid reply makes it normal again.
    void indicatorStates() {
        QTemporaryDir dir;
        const QString path = dir.filePath("board");
        PseudoTerminal pty;
        QVERIFY(QFile::link(pty.SlavePath(), path));
        wired->link.SetPortName(path);
        std::atomic<bool> answer{true};
        ScriptedPeer peer(pty, [&](const CommandFrame& f, PseudoTerminal& t) {
            if (answer)
                t.Write(StatusReply(f.unit()));
        });
        const QString normal = QStringLiteral("Связь с ДИРОН");

        QVERIFY(PowerRead());
        QCOMPARE(wired->link.HealthText(), normal);

        answer = false;
        const QTime before = QTime::currentTime();
        QVERIFY(!PowerRead());
        QVERIFY(!PowerRead());
        QCOMPARE(wired->link.Health().Condition(), TLinkHealth::TCondition::Normal);
        QCOMPARE(wired->link.HealthText(), normal);
        QVERIFY(!PowerRead());
        QCOMPARE(wired->link.Health().Condition(), TLinkHealth::TCondition::NoReply);
        const QString text = wired->link.HealthText();
        QVERIFY2(text.startsWith(QStringLiteral("Нет связи с ДИРОН с ")), qPrintable(text));
        const QTime since = QTime::fromString(text.mid(20), u"hh:mm:ss");
        QVERIFY2(since.isValid(), qPrintable(text));
        QVERIFY(qAbs(before.secsTo(since)) <= 1);
        QCOMPARE(wired->link.Health().LastFailure(), TLinkFailure::Timeout);

        answer = true;
        QVERIFY(PowerRead());
        QCOMPARE(wired->link.HealthText(), normal);

        QVERIFY(QFile::remove(path));
        wired->link.SetPortName(dir.filePath("gone"));
        QVERIFY(!PowerRead());
        QCOMPARE(wired->link.Health().Condition(), TLinkHealth::TCondition::PortMissing);
        QCOMPARE(wired->link.HealthText(),
                 QStringLiteral("Порт %1 недоступен").arg(dir.filePath("gone")));
        QCOMPARE(wired->link.Health().LastFailure(), TLinkFailure::PortUnavailable);
    }

    // The adapter is pulled while the supplies are polled: the indicator names the port, the
    // polling goes on, and once a terminal is back under the same path the next query opens it
    // and is answered.
    void portReturnsUnderSamePath() {
        QTemporaryDir dir;
        const QString path = dir.filePath("board");
        auto pty = std::make_unique<PseudoTerminal>();
        QVERIFY(QFile::link(pty->SlavePath(), path));
        wired->link.SetPortName(path);
        auto answerAll = [](const CommandFrame& f, PseudoTerminal& t) {
            t.Write(StatusReply(f.unit()));
        };
        auto peer = std::make_unique<ScriptedPeer>(*pty, answerAll);
        TPowerPolling polling(wired->link);
        polling.Start();
        QTRY_VERIFY_WITH_TIMEOUT(wired->link.Counters().Frames >= 2, 5000);

        peer.reset();
        pty->Close();
        QVERIFY(QFile::remove(path));
        QTRY_COMPARE_WITH_TIMEOUT(wired->link.HealthText(),
                                  QStringLiteral("Порт %1 недоступен").arg(path), 5000);
        QVERIFY(polling.Running());

        QVERIFY(pty->Open());
        QVERIFY(QFile::link(pty->SlavePath(), path));
        peer = std::make_unique<ScriptedPeer>(*pty, answerAll);
        QTRY_VERIFY_WITH_TIMEOUT(peer->FrameCount() >= 2, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(wired->link.Health().Condition(), TLinkHealth::TCondition::Normal,
                                  5000);
        QVERIFY(wired->link.Counters().Reopenings >= 1);
        polling.Stop();
        QTRY_VERIFY_WITH_TIMEOUT(!wired->link.ExchangeInProgress(), 5000);
    }

    // On the simulated board, a line cut for a second in the middle of a scan: the polling
    // carries on through the cut, and values come again after it without any restart.
    void scanResumesAfterLineCut() {
        SimulatorRunner simulator(
            {"--warm", "--seed", "3", "--hangup-after", "15", "--cut-for", "1"});
        QVERIFY2(simulator.Started(), qPrintable(simulator.ErrorText()));
        wired->link.SetPortName(simulator.PortName());
        TScanControl scan(wired->link, wired->package);
        TSilentLoadProgress progress;
        QVERIFY(scan.InitBoard());
        QVERIFY(scan.LoadPointsIntoBoard(progress));
        QVERIFY(scan.StartScan());
        QTRY_COMPARE_WITH_TIMEOUT(wired->link.Health().Condition(),
                                  TLinkHealth::TCondition::PortMissing, 20000);
        const qint64 valuesBefore = wired->link.Counters().SpectrumValues;
        QTRY_VERIFY_WITH_TIMEOUT(wired->link.Counters().SpectrumValues > valuesBefore, 20000);
        QCOMPARE(wired->link.Health().Condition(), TLinkHealth::TCondition::Normal);
        QVERIFY(scan.PollingActive());
        QVERIFY(wired->link.Counters().Reopenings >= 1);
        QVERIFY(scan.StopScan());
    }

    // The frames of the polling are those of exchanges waited for one after another: the same
    // commands, CmdRepeat retries with the header checksum, the same number of attempts. The
    // board leaves some first attempts unanswered or answers them with a bad checksum.
    void pollingFramesEqualWaitedFrames_data() {
        QTest::addColumn<bool>("spectrum");
        QTest::newRow("spectrum polling") << true;
        QTest::newRow("power polling") << false;
    }
    void pollingFramesEqualWaitedFrames() {
        QFETCH(bool, spectrum);
        const int requests = spectrum ? 4 : 9;
        auto record = [&](bool paced, QList<QByteArray>& frames) {
            PseudoTerminal pty;
            wired->link.SetPortName(pty.SlavePath());
            ScriptedPeer peer(pty, [](const CommandFrame& f, PseudoTerminal& t) {
                static thread_local int index = 0;
                const int i = index++;
                if (i % 4 == 1)
                    return; // no answer: the scan request is retried
                QByteArray reply =
                    f.unit() == ScanUnitAddress ? SpectrumReply() : StatusReply(f.unit());
                if (i % 4 == 2)
                    reply[reply.size() - 1] = char(reply.back() ^ 0x55);
                t.Write(reply);
            });
            if (!paced) {
                for (int r = 0; r < requests; ++r) {
                    if (spectrum)
                        TScanControl(wired->link, wired->package).RequestSpectrum();
                    else
                        SendPowerCommand(wired->link, kPowerPollCommands[size_t(r)]);
                }
            } else {
                TScanControl scan(wired->link, wired->package);
                TPowerPolling polling(wired->link);
                TExchangePacer& pacer = spectrum ? scan.SpectrumPacer() : polling.Pacer();
                int finished = 0;
                connect(&pacer, &TExchangePacer::RequestFinished, this, [&] {
                    if (++finished == requests)
                        pacer.Stop();
                });
                spectrum ? void(scan.StartPolling()) : polling.Start();
                QTRY_VERIFY_WITH_TIMEOUT(finished == requests, 30000);
            }
            for (const CommandFrame& f : peer.Frames())
                frames << f.bytes;
        };
        QList<QByteArray> waited;
        QList<QByteArray> paced;
        record(false, waited);
        record(true, paced);
        // Scan requests are retried, power queries not.
        QCOMPARE(waited.size() > requests, spectrum);
        QCOMPARE(paced, waited);
    }
};

QTEST_GUILESS_MAIN(TestLinkLoss)
#include "tst_link_loss.moc"
