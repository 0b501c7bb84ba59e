// The calibration and logging ranges windows starting scans on one instrument: while one of them
// starts, the other keeps its start commands off and its live redraw stopped; a calibration of
// all ranges also ends the logging run. No board: the starts fail after they have begun.
#include "FakeStatusPanels.h"
#include "RecordingScanCommands.h"
#include "ScopedWorkDir.h"
#include "SessionOnCommands.h"
#include "core/calibration/CalibrTable.h"
#include "core/logging/LoggingRun.h"
#include "core/logging/LoggingTable.h"
#include "core/message/MessageService.h"
#include "core/shell/Instrument.h"
#include "ui/calibration/CalibrWindow.h"
#include "ui/logging/LoggingRangesWindow.h"

#include <QAction>
#include <QTest>
#include <QTimer>

#include <memory>
#include <optional>

namespace {

struct Seen {
    bool calibrStarts = false; // both calibration start actions enabled
    bool karotRuns = false;    // both logging run actions enabled
    bool calibrRedraw = false;
    bool karotRedraw = false;
    bool karotRunning = false;
};

} // namespace

class TestScanStartGate : public QObject {
    Q_OBJECT
private slots:
    void otherWindowWaitsForAStart_data() {
        QTest::addColumn<bool>("calibration");
        QTest::addColumn<bool>("all");
        QTest::addColumn<bool>("runEnds");
        QTest::newRow("calibration of one range") << true << false << false;
        QTest::newRow("calibration of all ranges") << true << true << true;
        QTest::newRow("logging of one range") << false << false << false;
        QTest::newRow("logging of all ranges") << false << true << false;
    }

    void otherWindowWaitsForAStart() {
        QFETCH(bool, calibration);
        QFETCH(bool, all);
        QFETCH(bool, runEnds);
        ScopedWorkDir dir;
        QVERIFY(dir.isValid());
        ScopedMessageRecorder boxes; // missing tables, the failed starts
        ClearCalibrTable();
        ClearKarotTable();
        TInstrument instrument;
        FakeStatusPanels panels;
        // A start's first step (stop whatever ran) records what the two windows show then.
        std::optional<Seen> seen;
        RecordingScanCommands commands;
        TCalibrMidiChildForm calibr(instrument, panels, commands);
        const std::unique_ptr<TLoggingSession> session =
            MakeSessionOnCommands(instrument, commands, panels);
        TKalibrMidiChildForm karot(instrument, *session, panels);
        commands.OnTerminateAll = [&] {
            if (!seen)
                seen =
                    Seen{calibr.ActionStartAll->isEnabled() && calibr.ActionStartGroup->isEnabled(),
                         karot.ActionRunAll->isEnabled() && karot.ActionRunGroup->isEnabled(),
                         calibr.GrafUpdateTimer()->isActive(), karot.GrafUpdateTimer()->isActive(),
                         karot.Run().Running()};
        };
        calibr.GrafUpdateTimer()->start();
        karot.GrafUpdateTimer()->start();
        karot.Run().Start();

        (calibration ? (all ? calibr.ActionStartAll : calibr.ActionStartGroup)
                     : (all ? karot.ActionRunAll : karot.ActionRunGroup))
            ->trigger();

        QVERIFY(seen);
        const Seen& during = *seen;
        if (calibration) {
            QVERIFY(!during.karotRuns);
            QVERIFY(!during.karotRedraw);
            QCOMPARE(during.karotRunning, !runEnds);
        } else {
            QVERIFY(!during.calibrStarts);
            QVERIFY(!during.calibrRedraw);
            QVERIFY(during.karotRunning);
        }
        // Afterwards (the board's part fails from the event loop) every start command is back on.
        QTRY_VERIFY_WITH_TIMEOUT(
            calibr.ActionStartAll->isEnabled() && calibr.ActionStartGroup->isEnabled(), 10000);
        QVERIFY(karot.ActionRunAll->isEnabled() && karot.ActionRunGroup->isEnabled());
        karot.Run().Stop();
    }
};

QTEST_MAIN(TestScanStartGate)
#include "tst_scan_start_gate.moc"
