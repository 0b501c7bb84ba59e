/*
 * Drives TGasAlarms directly with hand-built compositions, cycle records and a clock the test
 * sets, and checks after each step that the alarm list window, the indicator panel and alarms.log
 * agree. The Fixture builds the alarms first and passes them to the list and the panel. It then
 * swaps in callbacks for time, run state and the bell, so the test controls all three. Each slot
 * walks one scenario: a total-gas rise with acknowledgement and hysteresis, H2S crossing both
 * levels before anyone acknowledges, the no-data timeout, timer cycles against board passes, the
 * threshold settings page, and an unwritable log.
 */
#include "core/alarms/AlarmThresholdsFile.h"
#include "core/alarms/GasAlarms.h"
#include "core/cycle/CycleRecord.h"
#include "core/link/CodePackage.h"
#include "core/message/MessageService.h"
#include "ui/alarms/AlarmIndicator.h"
#include "ui/alarms/AlarmListWindow.h"
#include "ui/alarms/AlarmSettingsPage.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The fixed offset of three hours makes every ISO time written to the log end in "+03:00", which
// riseAndFallBeforeAcknowledgingAll uses to pick out lines by gas.
const QDateTime kStart(QDate(2026, 12, 16), QTime(20, 50, 0), Qt::OffsetFromUTC, 3 * 3600);

// A cycle at kStart + second: total gas in % and H2S in ppm (negative: not measured).
TGasComposition Cycle(int second, double totalPercent, double h2sPpm = -1) {
    TGasComposition c;
    c.Time = kStart.addSecs(second);
    c.TotalGasValid = true;
    c.TotalGasPercent = totalPercent;
    // A negative h2sPpm adds no H2S entry at all, so that cycle gives the H2S levels no measured
    // value rather than a zero.
    if (h2sPpm >= 0) {
        TGasValue h2s;
        h2s.ShortName = QStringLiteral("H2S");
        h2s.State = TGasState::Measured;
        h2s.Ppm = h2sPpm;
        c.Gases.push_back(h2s);
    }
    return c;
}

// An expected alarms.log line: the ISO time of kStart plus second, a tab, then the tab-separated
// gas, level, value and state passed in rest.
QString Line(int second, const QString& rest) {
    return kStart.addSecs(second).toString(Qt::ISODate) + QLatin1Char('\t') + rest;
}

// The alarms with the default thresholds (total gas 5 %, H2S 10 / 20 ppm, no data 60 s), their
// log in a fresh folder, the list window, the panel with a bell that counts, and a clock the
// test moves.
struct Fixture {
    QTemporaryDir dir;
    QDateTime now = kStart;
    bool running = false;
    int bells = 0;
    // Members initialise in declaration order, so this must come after dir, whose path it needs,
    // and before list and panel, which are built on it.
    TGasAlarms alarms{dir.filePath(QStringLiteral("alarms.log"))};
    TAlarmListForm list{alarms};
    TAlarmIndicator panel{alarms};

    Fixture() {
        // Transitions are stamped with this clock and the no-data timeout is measured against it,
        // so At() alone moves time for the alarms.
        alarms.SetClock([this] { return now; });
        alarms.SetRunningSource([this] { return running; });
        panel.SetBell([this] { ++bells; });
    }
    void At(int second) { now = kStart.addSecs(second); }
    // An empty list also covers a log that was never created, which is how the tests check that
    // nothing was logged.
    QStringList Log() const {
        QFile file(alarms.LogPath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    QString Cell(int row, int column) const {
        const QTableWidgetItem* item = list.Grid()->item(row, column);
        return item ? item->text() : QString();
    }
};

} // namespace

class TestGasAlarms : public QObject {
    Q_OBJECT

private slots:
    void riseAcknowledgeFall() {
        Fixture f;
        QVERIFY(!f.panel.Alarm());
        f.alarms.TakeComposition(Cycle(0, 4.0));
        QVERIFY(f.Log().isEmpty());

        // 5.2 % is over the default 5 % level: one transition, one immediate bell, and the blink
        // and bell timers start.
        f.alarms.TakeComposition(Cycle(2, 5.2));
        QVERIFY(f.panel.Alarm());
        QVERIFY(f.panel.styleSheet().contains(QStringLiteral("#c00000")));
        QVERIFY(f.panel.BlinkTimer().isActive());
        QCOMPARE(f.bells, 1);
        // ... and repeats every few seconds while unacknowledged.
        QVERIFY(f.panel.BellTimer().isActive());
        QCOMPARE(f.panel.BellTimer().interval(), TAlarmIndicator::kBellMs);
        QCOMPARE(f.list.Grid()->rowCount(), 1);
        QCOMPARE(f.Cell(0, 1), QStringLiteral("Суммарный газ"));
        QCOMPARE(f.Cell(0, 2), QStringLiteral("высокий"));
        QCOMPARE(f.Cell(0, 4), QStringLiteral("активна, не квитирована"));

        // The operator acknowledges from the window: the list, the panel and the log follow.
        f.At(3);
        f.list.Grid()->setCurrentCell(0, 0);
        QVERIFY(f.list.ActionAcknowledge->isEnabled());
        f.list.ActionAcknowledge->trigger();
        QCOMPARE(f.Cell(0, 4), QStringLiteral("активна, квитирована"));
        // The acknowledgement time shown is the fixture clock set by At(3), not wall time.
        QCOMPARE(f.Cell(0, 5), QStringLiteral("16.12.2026 20:50:03"));
        QVERIFY(!f.panel.Alarm());
        QVERIFY(f.panel.styleSheet().isEmpty());
        QVERIFY(!f.panel.BlinkTimer().isActive() && !f.panel.BellTimer().isActive());
        // Acknowledge all is disabled once no alarm is left unacknowledged.
        QVERIFY(!f.list.ActionAcknowledgeAll->isEnabled());

        // Hovering within 5 % under the level keeps it; below that it clears.
        f.alarms.TakeComposition(Cycle(4, 4.9));
        // 4.9 and 5.1 both stay at or above 4.75, which is 5 % under the 5 % level, so the alarm
        // holds and nothing is logged; 4.7 drops below 4.75 and, already acknowledged, goes
        // straight to normal.
        f.alarms.TakeComposition(Cycle(6, 5.1));
        f.alarms.TakeComposition(Cycle(8, 4.7));
        QCOMPARE(f.Cell(0, 4), QStringLiteral("норма"));
        // The acknowledgement line repeats the value of the rise, 5.2, because no new value has
        // arrived since then.
        QCOMPARE(f.Log(), (QStringList{
                              Line(2, QStringLiteral("TG\tвысокий\t5.2\tактивна, не квитирована")),
                              Line(3, QStringLiteral("TG\tвысокий\t5.2\tактивна, квитирована")),
                              Line(8, QStringLiteral("TG\tвысокий\t4.7\tнорма")),
                          }));
    }

    void riseAndFallBeforeAcknowledgingAll() {
        Fixture f;
        // H2S crosses both its levels and falls back before anyone acknowledges; total gas
        // rises in the same cycle.
        f.alarms.TakeComposition(Cycle(0, 6.0, 25.0));
        // 25 ppm crossed both H2S levels (10 and 20) and 6 % crossed total gas, giving three rows;
        // 5 ppm and 1 % are below all of them, so each row is cleared but still waits for
        // acknowledgement.
        f.alarms.TakeComposition(Cycle(2, 1.0, 5.0));
        QVERIFY(f.panel.Alarm()); // latched: still waiting for the operator
        QCOMPARE(f.list.Grid()->rowCount(), 3);
        for (int row = 0; row < 3; ++row)
            QCOMPARE(f.Cell(row, 4), QStringLiteral("снята, не квитирована"));
        QStringList gases;
        for (int row = 0; row < 3; ++row)
            gases << f.Cell(row, 1);
        QCOMPARE(gases.count(QStringLiteral("H2S (ориентировочно)")), 2);

        f.At(5);
        f.list.ActionAcknowledgeAll->trigger();
        QVERIFY(!f.panel.Alarm());
        for (int row = 0; row < 3; ++row)
            QCOMPARE(f.Cell(row, 4), QStringLiteral("норма"));
        const QStringList log = f.Log();
        // Nine lines: three rises at 0, three clears at 2 and three returns to normal at 5.
        QCOMPARE(log.size(), 9);
        QVERIFY(log.contains(Line(0, QStringLiteral("H2S\tнизкий\t25\tактивна, не квитирована"))));
        QVERIFY(log.contains(Line(0, QStringLiteral("H2S\tвысокий\t25\tактивна, не квитирована"))));
        QVERIFY(log.contains(Line(0, QStringLiteral("TG\tвысокий\t6\tактивна, не квитирована"))));
        QVERIFY(log.contains(Line(2, QStringLiteral("H2S\tвысокий\t5\tснята, не квитирована"))));
        QVERIFY(log.contains(Line(2, QStringLiteral("TG\tвысокий\t1\tснята, не квитирована"))));
        QVERIFY(log.contains(Line(5, QStringLiteral("TG\tвысокий\t1\tнорма"))));
        // Matching the offset together with the tab anchors on the gas column, so only H2S lines
        // are counted.
        QCOMPARE(log.filter(QStringLiteral("+03:00\tH2S\t")).filter(QStringLiteral("норма")).size(),
                 2);
    }

    void noDataDuringARun() {
        Fixture f;
        // No run: silence is no alarm.
        f.At(600);
        // With no run going, 600 s of silence logs nothing.
        f.alarms.CheckNoData();
        QVERIFY(f.Log().isEmpty());

        f.running = true;
        f.At(1000); // the run starts here
        // The first check while running marks the start of the run at 1000; 1059 is 59 s later and
        // still quiet, and 1060 reaches the 60 s default, which is logged as the value.
        f.alarms.CheckNoData();
        f.At(1059);
        f.alarms.CheckNoData();
        QVERIFY(!f.panel.Alarm());
        f.At(1060);
        f.alarms.CheckNoData();
        QVERIFY(f.panel.Alarm());
        QCOMPARE(f.Cell(0, 1), QStringLiteral("нет данных"));
        f.At(1061);
        // The log below shows a single rise at 1060, so a repeated check while the alarm is
        // already active adds no line.
        f.alarms.CheckNoData(); // raised once, not every second

        // A composition alone is no completed cycle; a cycle arrives: the alarm clears but
        // stays until acknowledged.
        f.alarms.TakeComposition(Cycle(1065, 1.0));
        QCOMPARE(f.Cell(0, 4), QStringLiteral("активна, не квитирована"));
        f.alarms.TakeCycle(kStart.addSecs(1070));
        QVERIFY(f.panel.Alarm());
        f.At(1075);
        f.alarms.AcknowledgeAll();

        // Silent again, then the run stops: the condition ends with the run.
        f.At(1131);
        // 61 s after the cycle at 1070 the alarm rises again; when the run stops at 1132 the alarm
        // clears without any new data.
        f.alarms.CheckNoData();
        f.running = false;
        f.At(1132);
        f.alarms.CheckNoData();
        QCOMPARE(
            f.Log(),
            (QStringList{
                Line(1060, QStringLiteral("нет данных\tнет данных\t60\tактивна, не квитирована")),
                Line(1070, QStringLiteral("нет данных\tнет данных\t0\tснята, не квитирована")),
                Line(1075, QStringLiteral("нет данных\tнет данных\t0\tнорма")),
                Line(1131, QStringLiteral("нет данных\tнет данных\t61\tактивна, не квитирована")),
                Line(1132, QStringLiteral("нет данных\tнет данных\t0\tснята, не квитирована")),
            }));
    }

    // The cycle timer ticks on when the board falls silent: only a cycle after a new complete
    // pass of the board is data.
    void onlyCyclesWithNewDataCount() {
        Fixture f;
        TCodePackage package;
        // Each record carries the package's pass count at that moment, which lets the alarms tell
        // a cycle with a new pass from one that repeats the last.
        auto cycle = [&](int second) {
            TCycleRecord record;
            record.Time = kStart.addSecs(second);
            record.Passes = package.PassCount();
            f.alarms.Take(record);
        };
        f.running = true;
        // The run starts at 0, and StoreCycle adds the pass that makes the cycle at 30 count as
        // data.
        f.alarms.CheckNoData(); // the run starts at 0
        package.StoreCycle();
        cycle(30);
        f.At(89);
        f.alarms.CheckNoData();
        QVERIFY(!f.panel.Alarm());
        // These records run up to 94, past the clock at 90; if any of them counted as data, the
        // alarm would not rise at 90, which is 60 s after 30.
        for (int second = 31; second < 95; ++second)
            cycle(second); // no pass since 30
        f.At(90);
        f.alarms.CheckNoData();
        QCOMPARE(f.Cell(0, 4), QStringLiteral("активна, не квитирована"));
        package.StoreCycle();
        // A new pass makes this cycle count as data, and the alarm clears with value 0.
        cycle(96);
        QCOMPARE(f.Cell(0, 4), QStringLiteral("снята, не квитирована"));
        QCOMPARE(
            f.Log(),
            (QStringList{
                Line(90, QStringLiteral("нет данных\tнет данных\t60\tактивна, не квитирована")),
                Line(96, QStringLiteral("нет данных\tнет данных\t0\tснята, не квитирована")),
            }));
    }

    // The page "Тревоги" shows the stored levels, and "Применить" stores what it shows and hands
    // it to the alarms; "Пороги..." of the list asks for the page.
    void thresholdsPage() {
        QTemporaryDir dir;
        const QString form = dir.filePath(QStringLiteral("SetupForm.cfg"));
        TAlarmThresholds stored = TAlarmThresholds::Defaults();
        // For C1 the first level is 0 and is shown as off; LevelEdit(..., true) is the high level,
        // as the 50000 read back shows.
        stored.Gases[QStringLiteral("C1")] = {0.0, 50000.0};
        stored.TotalGasHighPercent = 4.0;
        QVERIFY(SaveAlarmThresholds(form, stored));

        TAlarmSettingsPage page(form);
        const int c1 = int(AlarmGasNames().indexOf(QStringLiteral("C1")));
        const int h2s = int(AlarmGasNames().indexOf(QStringLiteral("H2S")));
        QCOMPARE(page.LevelEdit(c1, true)->value(), 50000.0);
        QCOMPARE(page.LevelEdit(c1, false)->text(), QStringLiteral("выкл."));
        QCOMPARE(page.LevelEdit(h2s, false)->value(), 10.0);
        QCOMPARE(page.TotalGasEdit()->value(), 4.0);
        QCOMPARE(page.NoDataEdit()->value(), 60);

        Fixture f;
        QObject::connect(&page, &TAlarmSettingsPage::Applied, &f.alarms,
                         &TGasAlarms::SetThresholds);
        // With both C1 levels at 0, the stored file holds no C1 entry at all (count 0 below).
        page.LevelEdit(c1, true)->setValue(0.0);
        page.LevelEdit(h2s, true)->setValue(30.0);
        page.TotalGasEdit()->setValue(2.5);
        page.NoDataEdit()->setValue(15);
        page.ApplyButton()->click();
        const TAlarmThresholds read = LoadAlarmThresholds(form);
        QCOMPARE(read.Gases.count(QStringLiteral("C1")), size_t(0));
        QCOMPARE(read.Gases.at(QStringLiteral("H2S")).HighPpm, 30.0);
        QCOMPARE(read.TotalGasHighPercent, 2.5);
        QCOMPARE(read.NoDataSeconds, 15);
        QCOMPARE(f.alarms.Thresholds().TotalGasHighPercent, 2.5);
        // SetThresholds, reached through the Applied connection, put the total-gas level at 2.5,
        // so 2.6 now raises the alarm.
        f.alarms.TakeComposition(Cycle(0, 2.6));
        QVERIFY(f.panel.Alarm());

        QSignalSpy asked(&f.list, &TAlarmListForm::ThresholdsRequested);
        f.list.ActionThresholds->trigger();
        QCOMPARE(asked.size(), 1);
    }

    void unwritableLogIsReportedOnce() {
        RecordingMessageService recorder;
        InstallMessageService(&recorder);
        QTemporaryDir dir;
        // The subfolder does not exist, so every write to the log fails; the rise and the clear
        // make two failed writes, yet only one error box is expected.
        TGasAlarms alarms(dir.filePath(QStringLiteral("missing/alarms.log")));
        alarms.TakeComposition(Cycle(0, 6.0));
        alarms.TakeComposition(Cycle(2, 1.0));
        // The recorder is a local of this slot, so it is uninstalled before the slot ends and goes
        // out of scope.
        InstallMessageService(nullptr);
        QCOMPARE(recorder.boxes.size(), 1);
        QCOMPARE(recorder.boxes[0].kind, MessageKind::Error);
        // The failure to log leaves the alarm state alone: the cleared alarm still waits for
        // acknowledgement.
        QVERIFY(alarms.AnyUnacknowledged());
    }
};

QTEST_MAIN(TestGasAlarms)
#include "tst_gas_alarms.moc"
