// The power window in the main window: created by its start-up step with its polling running,
// the menu "Блок питания" with the power switches, the readings in the main window's status
// bars, and the polling stopped by the shutdown; the power polling beside a running scan on the
// simulated board, over a line that is cut again and again.
#include "PseudoTerminal.h"
#include "ScopedWorkDir.h"
#include "SimulatorRunner.h"
#include "core/files/WorkDir.h"
#include "core/message/MessageService.h"
#include "core/power/PowerPolling.h"
#include "core/shell/Instrument.h"
#include "core/text/LittleEndian.h"
#include "ui/calibration/CalibrWindow.h"
#include "ui/power/PowerWindow.h"
#include "ui/shell/MainWindow.h"

#include <QAction>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QTableWidget>
#include <QtTest>

namespace {

// Reads: the ioniser 160 (-10 V), everything else 1000; writes and switches: a status word.
void AnswerLikeBoard(const CommandFrame& frame, PseudoTerminal& terminal) {
    QByteArray word;
    const bool read = std::find(kPowerPollCommands.begin(), kPowerPollCommands.end(),
                                frame.command()) != kPowerPollCommands.end();
    AppendLE<quint16>(word, frame.command() == 19 ? 160 : 1000);
    quint8 type = ReplyStatusWord;
    if (read)
        type = frame.command() == 204 ? ReplyFilamentReading : frame.command();
    terminal.Write(MakeFrame(frame.unit(), type, word));
}

QStringList ActionNames(const QMenu* menu) {
    QStringList names;
    for (const QAction* a : menu->actions())
        names << a->objectName();
    return names;
}

} // namespace

class TestPowerInMainWindow : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void startUpMenuReadingsAndShutdown() {
        ScopedWorkDir dir;
        QVERIFY(dir.isValid());
        PseudoTerminal pty;
        ScriptedPeer peer(pty, AnswerLikeBoard);

        TMainMidiForm window;
        window.Instrument().Link.SetPortName(pty.SlavePath());
        window.show();
        QVERIFY(window.StartupDone());

        // The power window is the last child window created, its polling running.
        TPowerMidiChildForm* power = window.Child<TPowerMidiChildForm>();
        QVERIFY(power);
        QCOMPARE(window.ChildWindows().last(), power);
        QVERIFY(power->Polling().Running());

        // "Блок питания" comes first in the menu, with the power window's own actions.
        const QList<QAction*> menus = window.menuBar()->actions();
        QCOMPARE(menus.first()->text(), u"Блок питания"_qs);
        const QList<QAction*> submenus = menus.first()->menu()->actions();
        QCOMPARE(submenus.size(), 2);
        QCOMPARE(submenus[0]->text(), u"Общее питание"_qs);
        QCOMPARE(submenus[1]->text(), u"Накал"_qs);
        QCOMPARE(ActionNames(submenus[0]->menu()), (QStringList{u"ActionOn"_qs, u"ActionOff"_qs}));
        QCOMPARE(ActionNames(submenus[1]->menu()),
                 (QStringList{u"ActionNakalOn"_qs, u"ActionNakalOff"_qs}));
        QCOMPARE(submenus[0]->menu()->actions().first(), power->ActionOn());
        QCOMPARE(submenus[1]->menu()->actions().first()->text(), u"Включить "_qs);

        // The readings reach the main window's status bars; the switch result reaches panel 6.
        QTRY_COMPARE_WITH_TIMEOUT(window.StatusText(1), u"Uион=-10(B)"_qs, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(window.StatusBar2Text(0), u"Uвэу= -1000(В)"_qs, 20000);
        submenus[1]->menu()->actions().first()->trigger();
        QTRY_COMPARE_WITH_TIMEOUT(window.StatusText(6), u"Накал включен!"_qs, 5000);

        // Shutdown stops the polling: the window and its polling are gone.
        window.close();
        QTRY_VERIFY_WITH_TIMEOUT(window.ShutdownDone(), 20000);
        QVERIFY(!window.Child<TPowerMidiChildForm>());
        QSettings form(WorkFilePath(u"PowerForm.cfg"_qs), QSettings::IniFormat);
        QVERIFY(form.childGroups().contains(u"PowerMidiChildForm"_qs));
    }

    // Both pollings share the line on the main thread: while a scan is polled 20 times a second
    // the supplies are still queried, a written set code comes back as a reading, and both go
    // on after the line has been cut and restored several times.
    void pollingBesideAScanOverACutLine() {
        ScopedWorkDir dir;
        QVERIFY(dir.isValid());
        ScopedMessageRecorder boxes;
        SimulatorRunner board(
            {u"--warm"_qs, u"--speed"_qs, u"4"_qs, u"--hangup-after"_qs, u"80"_qs});
        QVERIFY2(board.Started(), qPrintable(board.ErrorText()));

        TMainMidiForm window;
        TInstrument& instrument = window.Instrument();
        instrument.Link.SetPortName(board.PortName());
        window.show();
        QVERIFY(window.StartupDone());
        boxes.recorder.boxes.clear(); // the missing calibration file of a fresh folder

        TCalibrMidiChildForm* calibr = window.Child<TCalibrMidiChildForm>();
        calibr->findChild<QDoubleSpinBox*>(u"RxSpinEdit7"_qs)->setValue(26);
        calibr->findChild<QDoubleSpinBox*>(u"RxSpinEdit3"_qs)->setValue(34);
        calibr->findChild<QSpinBox*>(u"RxSpinEdit1"_qs)->setValue(4096);
        calibr->ActionNew->trigger();
        calibr->ActionStartGroup->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(window.ScanRunning, 30000);
        QCOMPARE(boxes.recorder.boxes.size(), 0);

        // A failed exchange closes the port; the next one opens the restored line.
        int passes = 0;
        int cuts = 0;
        int powerQueries = 0;
        int history = instrument.Package.HistoryIndex();
        connect(&instrument.Scan.SpectrumPacer(), &TExchangePacer::RequestFinished, this, [&] {
            if (instrument.Package.HistoryIndex() != history) {
                history = instrument.Package.HistoryIndex();
                ++passes;
            }
            if (!instrument.Link.PortOpen())
                ++cuts;
        });
        TPowerMidiChildForm* power = window.Child<TPowerMidiChildForm>();
        connect(&power->Polling().Pacer(), &TExchangePacer::RequestFinished, this, [&] {
            ++powerQueries;
            if (!instrument.Link.PortOpen())
                ++cuts;
        });

        // The ioniser to code 1600 (-100 V); a write that meets a cut is written again.
        power->Grid()->setCurrentCell(1, 0);
        power->Scroll()->setValue(1600);
        for (int attempt = 0; attempt < 5; ++attempt) {
            power->Botton()->click();
            QTRY_VERIFY_WITH_TIMEOUT(power->Botton()->isEnabled(), 10000);
            if (window.StatusText(6) == u"Запись ионизатора!"_qs)
                break;
        }
        QCOMPARE(window.StatusText(6), u"Запись ионизатора!"_qs);

        QTRY_VERIFY_WITH_TIMEOUT(cuts >= 3, 60000);
        const int queriesBefore = powerQueries;
        const int passesBefore = passes;
        QTRY_VERIFY_WITH_TIMEOUT(qAbs(power->Power().ReadCode(pcIoniz) - 1600) <= 20, 30000);
        QTRY_VERIFY_WITH_TIMEOUT(window.StatusText(1).startsWith(u"Uион=-9"_qs) ||
                                     window.StatusText(1).startsWith(u"Uион=-10"_qs),
                                 5000);
        QTRY_VERIFY_WITH_TIMEOUT(powerQueries >= queriesBefore + 9 && passes > passesBefore, 30000);
        QVERIFY(window.ScanRunning);
        QVERIFY(instrument.Scan.PollingActive());
        QVERIFY(power->Polling().Running());
        QCOMPARE(boxes.recorder.boxes.size(), 0);

        window.close();
        QVERIFY(window.ShutdownDone());
    }
};

QTEST_MAIN(TestPowerInMainWindow)
#include "tst_power_in_main_window.moc"
