/*
 * Builds the main window in a working folder that already holds an alarm threshold, then checks
 * that the gas windows, the gas menu and the alarm chain are wired into it. The threshold file has
 * to exist before the main window starts. A cycle over that threshold then turns the status-bar
 * indicator on, acknowledging from the alarm list turns it off, and both steps appear as lines in
 * alarms.log.
 */
#include "ScopedWorkDir.h"
#include "core/alarms/GasAlarms.h"
#include "core/files/WorkDir.h"
#include "ui/alarms/AlarmIndicator.h"
#include "ui/alarms/AlarmListWindow.h"
#include "ui/analysis/GasRatiosWindow.h"
#include "ui/shell/MainWindow.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>

class TestGasInMainWindow : public QObject {
    Q_OBJECT

private slots:
    // The ratio window and the alarm list stand among the child windows, the menu "Газ" reaches
    // them and the acknowledgements, the panel sits in the hint line, the thresholds come from
    // the settings window's file and the log goes to the working folder.
    void gasWindowsInTheProgram() {
        ScopedWorkDir dir;
        QVERIFY(dir.isValid());
        {
            QFile setup(WorkFilePath(QStringLiteral("SetupForm.cfg")));
            QVERIFY(setup.open(QIODevice::WriteOnly));
            // With 2 percent as the limit on disk, the 2.5 percent cycle below exceeds it.
            setup.write("[AlarmThresholds]\nTotalGasHighPercent=2\n");
        }
        TMainMidiForm window;
        window.show();
        QVERIFY(window.StartupDone());
        QVERIFY(window.ChildWindows().contains(window.Child<TGasRatiosForm>()));
        QVERIFY(window.ChildWindows().contains(window.Child<TAlarmListForm>()));
        // Not shown in a new folder: the menu "Газ" opens them.
        QVERIFY(!window.Child<TGasRatiosForm>()->isVisible());
        // Triggering the menu action is what shows the hidden ratio window.
        window.findChild<QAction*>(QStringLiteral("MenuGasRatios"))->trigger();
        QVERIFY(window.Child<TGasRatiosForm>()->isVisible());

        QStringList titles;
        for (QAction* menu : window.menuBar()->actions())
            titles.append(menu->text());
        // "Газ" must sit directly before "Окно": its index plus one equals the index of "Окно".
        QCOMPARE(titles.indexOf(QStringLiteral("Газ")) + 1, titles.indexOf(QStringLiteral("Окно")));
        auto* gas = window.menuBar()->findChild<QMenu*>(QStringLiteral("MenuGas"));
        QVERIFY(gas);
        QVERIFY(gas->actions().contains(window.Child<TAlarmListForm>()->ActionAcknowledgeAll));
        QCOMPARE(window.Child<TAlarmListForm>()->ActionAcknowledge->shortcut(),
                 QKeySequence(Qt::Key_F9));
        QCOMPARE(window.Child<TAlarmListForm>()->ActionAcknowledgeAll->shortcut(),
                 QKeySequence(Qt::SHIFT | Qt::Key_F9));

        TGasAlarms* alarms = window.GasAlarms();
        // The check timer is already running once startup is done.
        QVERIFY(alarms->CheckTimer().isActive());
        QCOMPARE(window.AlarmIndicator()->parentWidget(), window.StatusHint);
        TGasComposition cycle;
        // The cycle time carries a +3 hour offset, which the log keeps as
        // 2026-12-16T21:00:00+03:00.
        cycle.Time = QDateTime(QDate(2026, 12, 16), QTime(21, 0, 0), Qt::OffsetFromUTC, 3 * 3600);
        cycle.TotalGasValid = true;
        cycle.TotalGasPercent = 2.5;
        // A total gas of 2.5 is above the 2 percent threshold, so the indicator turns on.
        alarms->TakeComposition(cycle);
        QVERIFY(window.AlarmIndicator()->Alarm());
        // Acknowledging all clears the indicator while the alarm stays active, as the second log
        // line shows.
        window.Child<TAlarmListForm>()->ActionAcknowledgeAll->trigger();
        QVERIFY(!window.AlarmIndicator()->Alarm());

        QFile log(dir.filePath(QStringLiteral("alarms.log")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = log.readAll().split('\n');
        // The first line records the raise as tab-separated fields: time, gas TG, level, value and
        // state.
        QCOMPARE(lines.value(0),
                 QStringLiteral("2026-12-16T21:00:00+03:00\tTG\tвысокий\t2.5\tактивна, "
                                "не квитирована")
                     .toUtf8());
        // The acknowledgement writes a second line for the same alarm, now marked acknowledged.
        QVERIFY(lines.value(1).endsWith("\tактивна, квитирована"));
    }
};

QTEST_MAIN(TestGasInMainWindow)
#include "tst_gas_in_main_window.moc"
