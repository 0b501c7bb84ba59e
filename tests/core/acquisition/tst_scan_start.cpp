/*
 * Tests RunScanStart, which takes a TScanStart bundle of callbacks through one scan start.
 * LoggingLikeStart records each callback by name in a string list, so one comparison checks the
 * whole order. The full run talks to a ScriptedPeer on a pseudo-terminal while power polling
 * shares the link, then inspects the frames that reached the scan unit. The data-driven run points
 * the link at a port that does not exist, and checks the single error box and that the lock is
 * still released. init() gives each test a fresh working directory and instrument.
 */
#include "BoxFields.h"
#include "PseudoTerminal.h"
#include "ScopedWorkDir.h"
#include "core/acquisition/LoadProgress.h"
#include "core/acquisition/ScanStart.h"
#include "core/message/MessageService.h"
#include "core/power/PowerPolling.h"
#include "core/shell/Instrument.h"

#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// A start as the logging run makes it: two preparation steps, a lock around everything and a
// step before the scan starts; every call is noted in `calls`.
TScanStart LoggingLikeStart(QStringList& calls, TCodePackage& package, bool prepared = true) {
    // The callbacks capture calls and package by reference and keep firing after RunScanStart
    // returns, so both must outlive the run; each test waits for "ended" before its locals go.
    TScanStart start;
    start.TerminateAll = [&calls] { calls << "terminate"; };
    start.Lock = [&calls] { calls << "lock"; };
    start.Unlock = [&calls] { calls << "unlock"; };
    // Each Prepare entry holds the step, the box caption, the failure text and the status shown on
    // success; the full run expects "status: calibration done" after this step but no status after
    // the second, whose success text is empty.
    start.Prepare.push_back({[&calls] {
                                 calls << "calibration points";
                                 return true;
                             },
                             "Калибровка", "calibration failed", "calibration done"});
    // Sets codes 100 to 120, 21 points, which the full run sees as two load blocks; returning
    // prepared lets a test make this step fail.
    start.Prepare.push_back({[&calls, &package, prepared] {
                                 calls << "logging points";
                                 for (int code = 100; code <= 120; ++code)
                                     package.SetPoint(code, 1, 1, 1, 1, 1, 0, 1, 0, 0);
                                 return prepared;
                             },
                             "Каротаж", "logging failed", QString()});
    start.BoardCaption = QStringLiteral("Каротаж");
    start.InitDoneText = QStringLiteral("init done");
    start.LoadDoneText = QStringLiteral("load done");
    start.BeforeStart = [&calls] { calls << "before start"; };
    start.SetDataLoaded = [&calls] { calls << "data loaded"; };
    start.BeginStart = [&calls] { calls << "start"; };
    start.StartEnded = [&calls](const TCommandResult& result) {
        calls << (result.Answered() ? "started" : "start failed");
    };
    start.ShowStatus = [&calls](const QString& text) { calls << "status: " + text; };
    start.Ended = [&calls] { calls << "ended"; };
    return start;
}

} // namespace

class TestScanStart : public QObject {
    Q_OBJECT

    std::unique_ptr<ScopedWorkDir> dir_;
    std::unique_ptr<TInstrument> inst_;

private slots:
    void init() {
        dir_ = std::make_unique<ScopedWorkDir>();
        inst_ = std::make_unique<TInstrument>();
    }
    void cleanup() {
        inst_.reset();
        dir_.reset();
    }

    // The whole sequence against a board that answers, with the supplies polled meanwhile: the
    // board is initialised, loaded with the prepared points and started with no query between
    // those frames, the steps run in their order, and the lock is held to the very end.
    void fullStartRunsEveryStepInOrder() {
        PseudoTerminal pty;
        // Every frame, whatever its command, gets a status-word reply of two zero bytes for the
        // frame's own unit.
        ScriptedPeer peer(pty, [](const CommandFrame& frame, PseudoTerminal& terminal) {
            terminal.Write(MakeFrame(frame.unit(), ReplyStatusWord, QByteArray(2, '\0')));
        });
        inst_->Link.SetPortName(pty.SlavePath());
        TPowerPolling polling(inst_->Link);
        // Polling starts first and the test waits for its first frame, so supply queries are
        // really running while the start goes on.
        polling.Start();
        QTRY_VERIFY_WITH_TIMEOUT(peer.FrameCount() >= 1, 10000);
        QStringList calls;
        ScopedMessageRecorder boxes;

        // RunScanStart returns once the sequence is under way; its end shows only as the "ended"
        // call, hence the wait with a timeout.
        QVERIFY(RunScanStart(inst_->Scan, std::make_shared<TSilentLoadProgress>(),
                             LoggingLikeStart(calls, inst_->Package)));
        QTRY_VERIFY_WITH_TIMEOUT(calls.contains(QStringLiteral("ended")), 20000);
        polling.Stop();
        inst_->Scan.StopPolling();

        QCOMPARE(calls, (QStringList{"terminate", "lock", "calibration points",
                                     "status: calibration done", "logging points",
                                     "status: init done", "status: load done", "before start",
                                     "data loaded", "start", "started", "unlock", "ended"}));
        QVERIFY(boxes.recorder.boxes.isEmpty());
        QList<CommandFrame> frames = peer.Frames();
        const auto first = std::find_if(frames.begin(), frames.end(), [](const CommandFrame& f) {
            return f.unit() == ScanUnitAddress;
        });
        QVERIFY(first != frames.end());
        // The four frames from the first scan-unit frame on must be init, two loads and start,
        // which proves no polling query came between them.
        frames = frames.mid(first - frames.begin(), 4);
        QCOMPARE(frames.size(), 4); // 21 points: two blocks
        QCOMPARE(frames[0].command(), CmdInitBoard);
        QCOMPARE(frames[1].command(), CmdLoadPoints);
        // The 21 points go out as 17 in the first block and 4 in the second, 12 bytes each: 204
        // and 48 bytes.
        QCOMPARE(frames[1].length(), 17 * 12);
        QCOMPARE(frames[2].command(), CmdLoadPoints);
        QCOMPARE(frames[2].length(), 4 * 12);
        QCOMPARE(frames[3].command(), CmdStartScan);
    }

    // A failed step ends the start with its own box; the lock is released, nothing after the
    // step runs, and DataLoaded stays as it was.
    void failedStepShowsItsBoxAndReleasesTheLock_data() {
        QTest::addColumn<bool>("prepared");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lastStep");
        // With prepared false the logging step fails and its own failure text is boxed; with
        // prepared true the steps pass and board initialisation fails on the absent port, boxed
        // with ScanStartInitFailureText. In both rows "logging points" is the last recorded step.
        QTest::newRow("preparation") << false << "Каротаж"
                                     << "logging failed"
                                     << "logging points";
        QTest::newRow("board initialisation")
            << true << "Каротаж" << ScanStartInitFailureText() << "logging points";
    }
    void failedStepShowsItsBoxAndReleasesTheLock() {
        QFETCH(bool, prepared);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        QFETCH(QString, lastStep);
        // A path in the fresh working directory that was never created, so the link reaches no
        // board.
        inst_->Link.SetPortName(dir_->filePath(QStringLiteral("no-such-port")));
        QStringList calls;
        ScopedMessageRecorder boxes;
        QVERIFY(RunScanStart(inst_->Scan, std::make_shared<TSilentLoadProgress>(),
                             LoggingLikeStart(calls, inst_->Package, prepared)));
        QTRY_VERIFY_WITH_TIMEOUT(calls.contains(QStringLiteral("ended")), 20000);

        QCOMPARE(boxes.recorder.boxes.size(), 1);
        QCOMPARE(BoxFields(boxes.recorder.boxes[0]),
                 (TBoxFields{MessageKind::Error, caption, text}));
        // The last three calls must be the failing step, unlock and ended, so nothing ran between
        // the failure and the release.
        QCOMPARE(calls.last(), QStringLiteral("ended"));
        QCOMPARE(calls.at(calls.size() - 2), QStringLiteral("unlock"));
        QCOMPARE(calls.at(calls.size() - 3), lastStep);
        QVERIFY(!calls.contains(QStringLiteral("data loaded")));
        QVERIFY(!calls.contains(QStringLiteral("start")));
    }
};

QTEST_GUILESS_MAIN(TestScanStart)
#include "tst_scan_start.moc"
