/*
 * Runs the main window through its real start-up in a fresh work folder for each test. Settings
 * are written to SetupForm.cfg before the window is built. The test then checks them on the
 * spectrum chart, the command buttons, the page selection, the logging timer and the WITS output,
 * and reads the files back after shutdown. The custom main creates TDironApplication before the
 * tests run, so every window runs under the program's own application object.
 */
#include "ScopedWorkDir.h"
#include "core/files/WorkDir.h"
#include "core/message/MessageService.h"
#include "core/wits/WitsOutput.h"
#include "ui/logging/LoggingChartWindow.h"
#include "ui/logging/LoggingRangesWindow.h"
#include "ui/power/PowerWindow.h"
#include "ui/shell/DironApplication.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/SettingsWindow.h"
#include "ui/shell/WitsSettingsPage.h"
#include "ui/spectrum/SpectrumChartWindow.h"
#include "ui/widgets/PageControl.h"
#include "ui/windowbase/StatusPanelBar.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace {

// The parent is a QMdiSubWindow only while the form sits in the MDI area; otherwise qobject_cast
// gives null.
QMdiSubWindow* SubWindowOf(QWidget* form) {
    return qobject_cast<QMdiSubWindow*>(form->parentWidget());
}

// A loopback port nobody listens on right now.
int FreePort() {
    // listen() with no port lets the system pick one; the probe closes it on return, so the number
    // was free a moment ago but is not reserved, and 0 comes back if listening fails.
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

} // namespace

// The settings window and the logging chart as start-up brings them up in the main window.
class TestSettingsInMainWindow : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // Assigning a new folder destroys the previous test's one, so stored files from one test
        // never reach the next.
        dir_ = std::make_unique<ScopedWorkDir>();
        QVERIFY(dir_->isValid());
    }

    // The stored spectrum bounds reach the chart at start-up; buttons show their windows'
    // commands; a window's activation selects its page; N45 minimises and restores.
    void startupBindsSettings() {
        {
            // The inner block ends the QSettings before the window exists, so both values are on
            // disk when start-up reads them: Edit1 150 becomes the mass maximum and Edit2 20 the
            // minimum.
            QSettings stored(WorkFilePath(QStringLiteral("SetupForm.cfg")), QSettings::IniFormat);
            stored.setValue(QStringLiteral("SetupMidiChildForm/Edit1"), QStringLiteral("150"));
            stored.setValue(QStringLiteral("SetupMidiChildForm/Edit2"), QStringLiteral("20"));
        }
        TMainMidiForm window;
        window.show();
        QVERIFY(window.StartupDone());
        TSetupMidiChildForm* setup = window.Child<TSetupMidiChildForm>();
        TChartKarotMidiChildForm* logging = window.Child<TChartKarotMidiChildForm>();
        QVERIFY(setup && logging);
        QVERIFY(setup->SettingsReady());
        QCOMPARE(window.ChildWindows().first(), setup);
        QCOMPARE(window.Child<TChartMidiChildForm>()->MassMinimum(), 20.0);
        QCOMPARE(window.Child<TChartMidiChildForm>()->MassMaximum(), 150.0);

        QPushButton* on = setup->CommandButton(QStringLiteral("PowerActionOn"));
        QCOMPARE(on->text(), window.Child<TPowerMidiChildForm>()->ActionOn()->text());
        QPushButton* stop = setup->CommandButton(QStringLiteral("MainActionStop"));
        QCOMPARE(stop->text(), QStringLiteral("Стоп"));
        QCOMPARE(stop->isEnabled(), window.ActionStop->isEnabled());

        // Activating the logging chart turns the settings window to its logging-chart page, and
        // the check after it shows that activating the settings window itself keeps that page.
        window.MdiArea->setActiveSubWindow(SubWindowOf(logging));
        QCOMPARE(setup->PageControl1->CurrentIndex(), TSetupMidiChildForm::kKarotChartPage);
        // The settings window's own activation leaves its page.
        window.MdiArea->setActiveSubWindow(SubWindowOf(setup));
        QCOMPARE(setup->PageControl1->CurrentIndex(), TSetupMidiChildForm::kKarotChartPage);

        // "Обновление, мс " sets the period of the logging cycle's timer.
        QTimer* cycle = window.Child<TKalibrMidiChildForm>()->Timer1();
        // 1500 ms is the cycle period at start-up; each change of CarTimeOut, up to 10000 and back
        // to 2000, takes effect at once.
        QCOMPARE(cycle->interval(), 1500);
        setup->CarTimeOut->setValue(10000);
        QCOMPARE(cycle->interval(), 10000);
        setup->CarTimeOut->setValue(2000);
        QCOMPARE(cycle->interval(), 2000);

        QAction* n45 = window.findChild<QAction*>(QStringLiteral("N45"));
        SubWindowOf(setup)->showNormal();
        // From the normal state, the first trigger minimises the settings window and unchecks N45;
        // the second trigger restores it and checks N45 again.
        n45->trigger();
        QVERIFY(SubWindowOf(setup)->isMinimized());
        QVERIFY(!n45->isChecked());
        n45->trigger();
        QVERIFY(!SubWindowOf(setup)->isMinimized());
        QVERIFY(n45->isChecked());

        window.close();
        QVERIFY(window.ShutdownDone());
        // Shutdown writes the chart's file and writes the settings back with Edit1 still 150.
        QVERIFY(QFile::exists(WorkFilePath(QStringLiteral("ChartKarotForm.cfg"))));
        QSettings saved(WorkFilePath(QStringLiteral("SetupForm.cfg")), QSettings::IniFormat);
        QCOMPARE(saved.value(QStringLiteral("SetupMidiChildForm/Edit1")).toString(),
                 QStringLiteral("150"));
    }

    // The stored WITS settings start the output with the program; the status panel counts the
    // receivers and shows the last frame's time; the page "WITS" moves the output and keeps the
    // new settings.
    void witsOutputFollowsSettings() {
        ScopedMessageRecorder boxes;
        TWitsSettings stored;
        stored.TcpEnabled = true;
        stored.Address = QStringLiteral("127.0.0.1");
        stored.Port = FreePort();
        QVERIFY(SaveWitsSettings(WorkFilePath(QStringLiteral("SetupForm.cfg")), stored));
        TMainMidiForm window;
        window.show();
        QVERIFY(window.StartupDone());
        TWitsOutput* output = window.WitsOutput();
        QCOMPARE(output->ListeningPort(), quint16(stored.Port));
        // The panel shows the count of receivers even before any frame has gone out.
        QCOMPARE(window.StatusBar2->PanelText(kWitsPanel), QStringLiteral("WITS: 0 клиент(ов)"));

        QTcpSocket receiver;
        receiver.connectToHost(QHostAddress::LocalHost, quint16(stored.Port));
        QTRY_COMPARE(window.StatusBar2->PanelText(kWitsPanel),
                     QStringLiteral("WITS: 1 клиент(ов)"));
        TGasComposition cycle;
        cycle.Time = QDateTime::currentDateTime();
        window.WitsOutput()->Send(cycle);
        QVERIFY(window.StatusBar2->PanelText(kWitsPanel)
                    .startsWith(QStringLiteral("WITS: 1 клиент(ов), ")));
        QByteArray received;
        // The bytes from each retry are added to received, so a frame split across several reads
        // is still found.
        QTRY_VERIFY((received += receiver.readAll()).contains("\r\n1204"));

        TWitsSettingsPage* page = window.Child<TSetupMidiChildForm>()->WitsPage;
        QCOMPARE(page->WitsPort->value(), stored.Port);
        const int moved = FreePort();
        page->WitsPort->setValue(moved);
        page->WitsApply->click();
        QCOMPARE(output->ListeningPort(), quint16(moved));
        QCOMPARE(LoadWitsSettings(WorkFilePath(QStringLiteral("SetupForm.cfg"))).Port, moved);

        // An address the computer does not have is refused on the page, with a word why.
        const qsizetype before = boxes.recorder.boxes.size();
        // 300 is out of range for an address part. The box count must grow by exactly one, and the
        // output stays on the moved port.
        page->WitsAddress->setText(QStringLiteral("10.1.2.300"));
        page->WitsApply->click();
        QCOMPARE(boxes.recorder.boxes.size(), before + 1);
        QVERIFY(boxes.recorder.boxes.last().text.contains(QStringLiteral("10.1.2.300")));
        QCOMPARE(output->ListeningPort(), quint16(moved));

        // Off: the panel goes blank.
        page->WitsAddress->setText(stored.Address);
        // Turning TCP off stops the output and blanks its panel. After shutdown the stored
        // settings say disabled, and no further box has appeared.
        page->WitsTcpOn->setChecked(false);
        page->WitsApply->click();
        QVERIFY(!output->Active());
        QCOMPARE(window.StatusBar2->PanelText(kWitsPanel), QString());
        window.close();
        QVERIFY(window.ShutdownDone());
        QVERIFY(!LoadWitsSettings(WorkFilePath(QStringLiteral("SetupForm.cfg"))).TcpEnabled);
        QCOMPARE(boxes.recorder.boxes.size(), before + 1);
    }

private:
    // Held by pointer so that init can replace the folder before each test.
    std::unique_ptr<ScopedWorkDir> dir_;
};

int main(int argc, char* argv[]) {
    TDironApplication app(argc, argv);
    TestSettingsInMainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settings_in_main_window.moc"
