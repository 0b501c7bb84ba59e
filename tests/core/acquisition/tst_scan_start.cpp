#include "PseudoTerminal.h"
#include "ScopedWorkDir.h"
#include "core/acquisition/LoadProgress.h"
#include "core/acquisition/ScanStart.h"
#include "core/message/MessageService.h"
#include "core/shell/Instrument.h"

#include <QTest>

#include <memory>

namespace {

// A start as the logging run makes it: two preparation steps, a lock around everything and a
// step before the scan starts; every call is noted in `calls`.
TScanStart LoggingLikeStart(QStringList& calls, TCodePackage& package, bool prepared = true) {
    TScanStart start;
    start.TerminateAll = [&calls] { calls << "terminate"; };
    start.Lock = [&calls] { calls << "lock"; };
    start.Unlock = [&calls] { calls << "unlock"; };
    start.Prepare.push_back({[&calls] {
                                 calls << "calibration points";
                                 return true;
                             },
                             "Калибровка", "calibration failed", "calibration done"});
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
    start.Start = [&calls] { calls << "start"; };
    start.ShowStatus = [&calls](const QString& text) { calls << "status: " + text; };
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

    // The whole sequence against a board that answers: the board is initialised and loaded with
    // the prepared points, the steps run in their order, and the lock is held to the very end.
    void fullStartRunsEveryStepInOrder() {
        PseudoTerminal pty;
        ScriptedPeer peer(pty, [](const CommandFrame& frame, PseudoTerminal& terminal) {
            terminal.Write(MakeFrame(frame.unit(), ReplyStatusWord, QByteArray(2, '\0')));
        });
        inst_->Link.SetPortName(pty.SlavePath());
        QStringList calls;
        ScopedMessageRecorder boxes;
        TSilentLoadProgress progress;

        QVERIFY(RunScanStart(inst_->Scan, progress, LoggingLikeStart(calls, inst_->Package)));

        QCOMPARE(calls,
                 (QStringList{"terminate", "lock", "calibration points", "status: calibration done",
                              "logging points", "status: init done", "status: load done",
                              "before start", "data loaded", "start", "unlock"}));
        QVERIFY(boxes.recorder.boxes.isEmpty());
        const QList<CommandFrame> frames = peer.Frames();
        QCOMPARE(frames.size(), 3); // 21 points: two blocks
        QCOMPARE(frames[0].command(), CmdInitBoard);
        QCOMPARE(frames[1].command(), CmdLoadPoints);
        QCOMPARE(frames[1].length(), 17 * 12);
        QCOMPARE(frames[2].length(), 4 * 12);
    }

    // A failed step ends the start with its own box; the lock is released, nothing after the
    // step runs, and DataLoaded stays as it was.
    void failedStepShowsItsBoxAndReleasesTheLock_data() {
        QTest::addColumn<bool>("prepared");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("lastStep");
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
        inst_->Link.SetPortName(dir_->filePath(QStringLiteral("no-such-port")));
        QStringList calls;
        ScopedMessageRecorder boxes;
        TSilentLoadProgress progress;

        QVERIFY(!RunScanStart(inst_->Scan, progress,
                              LoggingLikeStart(calls, inst_->Package, prepared)));

        QCOMPARE(boxes.recorder.boxes.size(), 1);
        QCOMPARE(boxes.recorder.boxes[0].kind, MessageKind::Error);
        QCOMPARE(boxes.recorder.boxes[0].caption, caption);
        QCOMPARE(boxes.recorder.boxes[0].text, text);
        QCOMPARE(calls.last(), QStringLiteral("unlock"));
        QCOMPARE(calls.at(calls.size() - 2), lastStep);
        QVERIFY(!calls.contains(QStringLiteral("data loaded")));
        QVERIFY(!calls.contains(QStringLiteral("start")));
    }
};

QTEST_GUILESS_MAIN(TestScanStart)
#include "tst_scan_start.moc"
