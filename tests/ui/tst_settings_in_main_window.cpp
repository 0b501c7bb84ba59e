/*
 * Checks how main-window start-up links the settings window to the other child windows. The test
 * seeds a spectrum settings file, builds the main window and compares the settings against other
 * windows: chart mass bounds, command button texts and enabled states, page selection on
 * activation, and the logging timer period. It also checks the N45 action and that close writes
 * the settings files. Each test gets a fresh work directory.
 */
#include "core/files/WorkDir.h"
#include "ui/logging/LoggingChartWindow.h"
#include "ui/logging/LoggingRangesWindow.h"
#include "ui/power/PowerWindow.h"
#include "ui/shell/DironApplication.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/SettingsWindow.h"
#include "ui/spectrum/SpectrumChartWindow.h"
#include "ui/widgets/PageControl.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// qobject_cast gives null when the form's parent is not an MDI sub-window, so callers rely on each
// form sitting directly in one.
QMdiSubWindow* SubWindowOf(QWidget* form) {
    return qobject_cast<QMdiSubWindow*>(form->parentWidget());
}

} // namespace

// The settings window and the logging chart as start-up brings them up in the main window.
class TestSettingsInMainWindow : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs init before every test function, so no test sees files left by another.
    void init() {
        dir_.reset(new QTemporaryDir);
        QVERIFY(dir_->isValid());
        // Every WorkFilePath below resolves inside this temporary directory.
        SetWorkDir(dir_->path());
    }

    // The stored spectrum bounds reach the chart at start-up; buttons show their windows'
    // commands; a window's activation selects its page; N45 minimises and restores.
    void startupBindsSettings() {
        {
            // The inner scope destroys this QSettings, which writes the file to disk before the
            // window reads it.
            QSettings stored(WorkFilePath(QStringLiteral("SetupForm.cfg")), QSettings::IniFormat);
            stored.setValue(QStringLiteral("SetupMidiChildForm/Edit1"), QStringLiteral("150"));
            stored.setValue(QStringLiteral("SetupMidiChildForm/Edit2"), QStringLiteral("20"));
        }
        TMainMidiForm window;
        window.show();
        QVERIFY(window.StartupDone());
        TSetupMidiChildForm* setup = window.SetupMidiChildForm();
        TChartKarotMidiChildForm* logging = window.ChartKarotMidiChildForm();
        QVERIFY(setup && logging);
        QVERIFY(setup->SettingsReady());
        QCOMPARE(window.ChildWindows().first(), setup);
        // Edit2 ("20") becomes the chart's minimum mass and Edit1 ("150") its maximum.
        QCOMPARE(window.ChartMidiChildForm()->MassMinimum(), 20.0);
        QCOMPARE(window.ChartMidiChildForm()->MassMaximum(), 150.0);

        QPushButton* on = setup->CommandButton(QStringLiteral("PowerActionOn"));
        QCOMPARE(on->text(), window.PowerMidiChildForm()->ActionOn()->text());
        QPushButton* stop = setup->CommandButton(QStringLiteral("MainActionStop"));
        // The button takes the action's own state, so its enabled flag tracks ActionStop.
        QCOMPARE(stop->text(), QStringLiteral("Стоп"));
        QCOMPARE(stop->isEnabled(), window.ActionStop->isEnabled());

        window.MdiArea->setActiveSubWindow(SubWindowOf(logging));
        QCOMPARE(setup->PageControl1->CurrentIndex(), TSetupMidiChildForm::kKarotChartPage);
        // The settings window's own activation leaves its page.
        window.MdiArea->setActiveSubWindow(SubWindowOf(setup));
        QCOMPARE(setup->PageControl1->CurrentIndex(), TSetupMidiChildForm::kKarotChartPage);

        // "Обновление, мс " sets the period of the logging cycle's timer.
        QTimer* cycle = window.KalibrMidiChildForm()->Timer1();
        // 1500 ms is the period before any settings change.
        QCOMPARE(cycle->interval(), 1500);
        setup->CarTimeOut->setValue(10000);
        QCOMPARE(cycle->interval(), 10000);
        setup->CarTimeOut->setValue(2000);
        QCOMPARE(cycle->interval(), 2000);

        QAction* n45 = window.findChild<QAction*>(QStringLiteral("N45"));
        // Starting from a normal state makes the first trigger minimise and uncheck, and the
        // second restore and check.
        SubWindowOf(setup)->showNormal();
        n45->trigger();
        QVERIFY(SubWindowOf(setup)->isMinimized());
        QVERIFY(!n45->isChecked());
        n45->trigger();
        QVERIFY(!SubWindowOf(setup)->isMinimized());
        QVERIFY(n45->isChecked());

        // Close runs the shutdown that saves the forms' settings files checked below.
        window.close();
        QVERIFY(window.ShutdownDone());
        QVERIFY(QFile::exists(WorkFilePath(QStringLiteral("ChartKarotForm.cfg"))));
        QSettings saved(WorkFilePath(QStringLiteral("SetupForm.cfg")), QSettings::IniFormat);
        QCOMPARE(saved.value(QStringLiteral("SetupMidiChildForm/Edit1")).toString(),
                 QStringLiteral("150"));
    }

private:
    std::unique_ptr<QTemporaryDir> dir_;
};

int main(int argc, char* argv[]) {
    // Widgets need the application object to exist before qExec creates any window.
    TDironApplication app(argc, argv);
    TestSettingsInMainWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settings_in_main_window.moc"
