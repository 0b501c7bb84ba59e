/*
 * Drives the settings window through its own widgets and checks what reaches the spectrum chart,
 * the logging chart, the instrument's link and the recorded message boxes. A Fixture wires the
 * window to both charts and, unless told otherwise, calls ApplyAllSettings. Until that call the
 * window's edits, check boxes and Enter presses do not reach the charts; after it they do. Refused
 * bounds appear as "Ошибка границ" boxes, caught by ScopedMessageRecorder and flattened by Texts.
 * init creates a new ScopedWorkDir before each test and drops the previous one.
 */
#include "FakeStatusPanels.h"
#include "ScopedWorkDir.h"
#include "core/message/MessageService.h"
#include "core/shell/Instrument.h"
#include "core/text/DayCount.h"
#include "ui/logging/LoggingChartWindow.h"
#include "ui/shell/DironApplication.h"
#include "ui/shell/FormStorage.h"
#include "ui/shell/SettingsWindow.h"
#include "ui/spectrum/SpectrumChartWindow.h"
#include "ui/widgets/PageControl.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

namespace {

// Expected text of the box for bad intensity bounds. The embedded line break is part of what the
// window shows, so the comparison must keep it.
const QString kIntensityBoundsText =
    QStringLiteral("Максимальное значение оси У должно \nбыть больше минимального значения.");
// The same box for mass bounds; only the axis letter differs from the intensity text.
const QString kMassBoundsText =
    QStringLiteral("Максимальное значение оси X должно \nбыть больше минимального значения.");

// The settings window with the two charts it drives, ready as after start-up.
struct Fixture {
    TInstrument instrument;
    FakeStatusPanels panels;
    TChartMidiChildForm spectrum{instrument, panels};
    TChartKarotMidiChildForm logging;
    // Members are built in declaration order, so both charts exist before setup. Setup, declared
    // last, is destroyed first, while the chart pointers it holds still point at live objects.
    TSetupMidiChildForm setup{instrument.Link};

    // ready=false leaves the window as before start-up, which pagesAndDefaults and
    // applyAllSettings need to see the defaults and the not-ready gate.
    explicit Fixture(bool ready = true) {
        setup.SetSpectrumChart(&spectrum);
        setup.SetLoggingChart(&logging);
        if (ready)
            setup.ApplyAllSettings();
    }
};

// Each recorded box becomes "caption|text", so one QStringList comparison checks both parts and
// the number of boxes at once.
QStringList Texts(const RecordingMessageService& recorder) {
    QStringList texts;
    for (const RecordingMessageService::Box& box : recorder.boxes)
        texts.append(box.caption + u'|' + box.text);
    return texts;
}

// A Return key press on the widget, the confirmation that the bound edits and spin boxes react to
// in the tests below.
void Enter(QWidget* widget) {
    QTest::keyClick(widget, Qt::Key_Return);
}

} // namespace

class TestSettingsWindow : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs init before every test function. Assigning a new ScopedWorkDir destroys the one
    // left by the previous test.
    void init() {
        dir_ = std::make_unique<ScopedWorkDir>();
        QVERIFY(dir_->isValid());
    }

    void pagesAndDefaults() {
        Fixture f(false);
        QCOMPARE(f.setup.windowTitle(), QStringLiteral("Настройка"));
        // -1 means no settings page has been selected yet.
        QCOMPARE(f.setup.SettingsPage(), -1);
        const QStringList captions = {"Блок питания ",   "Калибровка", "Каротаж",
                                      "График каротажа", "Настройка",  "График спектра",
                                      "Нулевая линия",   "WITS",       "Тревоги",
                                      "Буровая",         "Отставание"};
        // Eleven tabs, each checked for caption and a fixed 95×18 size. The trailing space in
        // "Блок питания " is part of the expected caption.
        QCOMPARE(f.setup.PageControl1->Count(), captions.size());
        for (int i = 0; i < captions.size(); ++i) {
            QCOMPARE(f.setup.PageControl1->Tab(i)->text(), captions[i]);
            QCOMPARE(f.setup.PageControl1->Tab(i)->size(), QSize(95, 18));
        }
        QCOMPARE(f.setup.PageControl1->Page(3)->statusTip(),
                 QStringLiteral("Данная страница настроек позволяет управлять графиком каротажа."));
        QCOMPARE(f.setup.PageControl1->width(), 195);
        const TLoggingCycleSettings cycle = f.setup.LoggingCycleSettings();
        QCOMPARE(cycle.CarPoint, 5);
        QVERIFY(cycle.CarMajor);
        QVERIFY(!cycle.IntensityOnX);
        QCOMPARE(f.setup.CarTimeOutMs(), 3000);
        QCOMPARE(f.setup.Yaxis->count(), 12);
        QCOMPARE(f.setup.Xmax->value(), 100.0);
        QCOMPARE(f.setup.Xmin->value(), 0.0001);
        QCOMPARE(f.setup.Xmin->decimals(), 5);
        QCOMPARE(f.setup.CarPoint->singleStep(), 2);
        // Until ApplyAllSettings nothing reaches the charts.
        QVERIFY(!f.setup.SettingsReady());
        // Neither change reaches a chart: the check box does not turn on auto-scaling, and the
        // logging chart keeps its own logarithmic default after Enter in Xmax.
        f.setup.JvgCheckBox4->setChecked(true);
        QVERIFY(!f.spectrum.IntensityAutoScale());
        Enter(f.setup.Xmax);
        QVERIFY(f.logging.PercentLogarithmic());
    }

    // Start-up applies the stored bounds; the stored Xmin / Xmax stay off the logging chart.
    void applyAllSettings() {
        Fixture f(false);
        f.setup.Edit1->setText(QStringLiteral("150"));
        f.setup.Edit2->setText(QStringLiteral("20"));
        f.setup.Edit3->setText(QStringLiteral("10"));
        f.setup.Edit4->setText(QStringLiteral("5000"));
        f.setup.Xmin->setValue(1.0);
        f.setup.Xmax->setValue(50.0);
        // The chart keeps its default mass maximum of 200 because the window is not ready.
        f.setup.ApplySpectrumAxisSettings(); // not ready yet: nothing
        QCOMPARE(f.spectrum.MassMaximum(), 200.0);
        // Edit1 and Edit2 are the mass maximum and minimum, and Edit3 and Edit4 are the intensity
        // minimum and maximum. So 150/20 and 10/5000 land on the chart in that pairing.
        f.setup.ApplyAllSettings();
        QCOMPARE(f.spectrum.MassMinimum(), 20.0);
        QCOMPARE(f.spectrum.MassMaximum(), 150.0);
        QCOMPARE(f.spectrum.IntensityMinimum(), 10.0);
        QCOMPARE(f.spectrum.IntensityMaximum(), 5000.0);
        // The check box says linear; the bounds stay the chart's own.
        QVERIFY(!f.logging.PercentLogarithmic());
        QCOMPARE(f.logging.PercentMinimum(), 0.00001);
        QCOMPARE(f.logging.PercentMaximum(), 100.0);
    }

    // Unchecking intensity auto-scaling with 5 / 2 shows the "оси У" box and keeps the bounds.
    void intensityAutoScaleOffWithBadBounds() {
        Fixture f;
        f.setup.JvgCheckBox4->setChecked(true);
        QVERIFY(f.spectrum.IntensityAutoScale());
        QVERIFY(!f.setup.Edit3->isEnabled());
        // The bounds are read before the bad text is entered, so the test can show that the chart
        // kept them.
        const double minimum = f.spectrum.IntensityMinimum();
        const double maximum = f.spectrum.IntensityMaximum();
        f.setup.Edit3->setText(QStringLiteral("5"));
        f.setup.Edit4->setText(QStringLiteral("2"));
        ScopedMessageRecorder messages;
        // Turning auto-scaling off applies Edit3 and Edit4. A minimum of 5 above a maximum of 2 is
        // refused, yet the auto-scale change itself still goes through.
        f.setup.JvgCheckBox4->click();
        QCOMPARE(Texts(messages.recorder),
                 QStringList(QStringLiteral("Ошибка границ|") + kIntensityBoundsText));
        QCOMPARE(messages.recorder.boxes[0].kind, MessageKind::Information);
        QVERIFY(!f.spectrum.IntensityAutoScale());
        QVERIFY(f.setup.Edit3->isEnabled());
        QCOMPARE(f.spectrum.IntensityMinimum(), minimum);
        QCOMPARE(f.spectrum.IntensityMaximum(), maximum);
    }

    void massAutoScaleOffWithBadBounds() {
        Fixture f;
        f.setup.JvgCheckBox1->setChecked(true);
        const double minimum = f.spectrum.MassMinimum();
        const double maximum = f.spectrum.MassMaximum();
        // Edit1 (maximum) 10 below Edit2 (minimum) 20 gives the mass box.
        f.setup.Edit1->setText(QStringLiteral("10"));
        f.setup.Edit2->setText(QStringLiteral("20"));
        ScopedMessageRecorder messages;
        f.setup.JvgCheckBox1->click();
        QCOMPARE(Texts(messages.recorder),
                 QStringList(QStringLiteral("Ошибка границ|") + kMassBoundsText));
        QCOMPARE(f.spectrum.MassMinimum(), minimum);
        QCOMPARE(f.spectrum.MassMaximum(), maximum);
    }

    // Enter in the bound edits; a field that is not a number gives the same box.
    void boundsOnEnter() {
        Fixture f;
        // The number is formatted in the current locale, so its decimal separator is the one the
        // window parses, and 12.5 must come back exactly.
        f.setup.Edit2->setText(QLocale().toString(12.5));
        f.setup.Edit1->setText(QStringLiteral("80"));
        Enter(f.setup.Edit1);
        QCOMPARE(f.spectrum.MassMinimum(), 12.5);
        QCOMPARE(f.spectrum.MassMaximum(), 80.0);
        ScopedMessageRecorder messages;
        f.setup.Edit4->setText(QStringLiteral("много"));
        // Enter in Edit3 also reads Edit4. A non-number there yields the same bounds box, not a
        // separate one.
        Enter(f.setup.Edit3);
        QCOMPARE(Texts(messages.recorder),
                 QStringList(QStringLiteral("Ошибка границ|") + kIntensityBoundsText));
    }

    void logarithmKeepsBoundsPositive_data() {
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        QTest::addColumn<double>("newMinimum");
        QTest::addColumn<double>("newMaximum");
        QTest::addColumn<QString>("edit4");
        // Row 1: minimum -5 becomes 0.00001 and 1000 is kept. Row 2: both bounds are below zero,
        // so the minimum becomes 0.00001 and the maximum 1. Edit4 is then rewritten to "1", though
        // it was set to "1000".
        QTest::newRow("-5 ... 1000") << -5.0 << 1000.0 << 0.00001 << 1000.0 << "1000";
        QTest::newRow("-5 ... -1") << -5.0 << -1.0 << 0.00001 << 1.0 << "1";
    }

    void logarithmKeepsBoundsPositive() {
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        QFETCH(double, newMinimum);
        QFETCH(double, newMaximum);
        QFETCH(QString, edit4);
        Fixture f;
        f.spectrum.SetIntensityBounds(minimum, maximum);
        f.setup.Edit4->setText(QStringLiteral("1000"));
        // Switching to logarithmic makes the bounds positive and writes them back into Edit3 and
        // Edit4.
        f.setup.JvgCheckBox3->click();
        QVERIFY(f.spectrum.IntensityLogarithmic());
        QCOMPARE(f.spectrum.IntensityMinimum(), newMinimum);
        QCOMPARE(f.spectrum.IntensityMaximum(), newMaximum);
        QCOMPARE(f.setup.Edit4->text(), edit4);
        // The text of 0.00001 reads back as that number.
        QCOMPARE(QLocale().toDouble(f.setup.Edit3->text()), 0.00001);
    }

    void smoothingReachesSpectrumChart() {
        Fixture f;
        QVERIFY(!f.spectrum.Smoothing());
        f.setup.JvXPCheckbox2->click();
        QVERIFY(f.spectrum.Smoothing());
    }

    // Enter in CarPoint, Xmax or Xmin applies the logging chart's horizontal axis, once.
    void enterAppliesLoggingAxis() {
        Fixture f;
        f.setup.Xmin->setValue(1.0);
        f.setup.Xmax->setValue(50.0);
        f.setup.JvXPCheckbox1->click();
        QVERIFY(f.logging.PercentLogarithmic());
        // Enter in CarPoint applies Xmin and Xmax too, not only the point count.
        Enter(f.setup.CarPoint);
        QCOMPARE(f.logging.PercentMinimum(), 1.0);
        QCOMPARE(f.logging.PercentMaximum(), 50.0);

        ScopedMessageRecorder messages;
        // 0.5 below Xmin 1 is refused with exactly one box, and the chart keeps 50.
        f.setup.Xmax->setValue(0.5);
        Enter(f.setup.Xmax);
        QCOMPARE(messages.recorder.boxes.size(), 1);
        QCOMPARE(messages.recorder.boxes[0].caption, QStringLiteral("Ошибка границ"));
        QCOMPARE(f.logging.PercentMaximum(), 50.0);

        // "Применить " with a value typed and not yet confirmed.
        f.setup.Xmax->findChild<QLineEdit*>()->setText(QLocale().toString(20.0, 'f', 5));
        f.setup.ApplyKarotButton->click();
        QCOMPARE(f.logging.PercentMaximum(), 20.0);
    }

    void spanAndPeriod() {
        Fixture f;
        // The marker is at noon. Span index 4 puts the time minimum 50 seconds earlier: 12:00:00 −
        // 50 s = 11:59:10.
        const double t = DayCountFromDateTime(QDateTime(QDate(2024, 3, 5), QTime(12, 0, 0)));
        f.logging.AddTimeMarker(t);
        f.setup.Yaxis->setCurrentIndex(4);
        QCOMPARE(f.logging.KarotSpanIndex(), 4);
        QCOMPARE(DateTimeFromDayCount(f.logging.TimeMinimum()).time(), QTime(11, 59, 10));

        // One change of CarTimeOut must emit exactly one CarTimeOutChanged, carrying the new value
        // of 10000.
        QSignalSpy period(&f.setup, &TSetupMidiChildForm::CarTimeOutChanged);
        f.setup.CarTimeOut->setValue(10000);
        QCOMPARE(period.size(), 1);
        QCOMPARE(period[0][0].toInt(), 10000);
        f.setup.CarPoint->setValue(7);
        f.setup.JvXPCheckbox3->setChecked(true);
        // CarPoint 7 and JvXPCheckbox3 read back through LoggingCycleSettings as CarPoint and
        // IntensityOnX.
        QCOMPARE(f.setup.LoggingCycleSettings().CarPoint, 7);
        QVERIFY(f.setup.LoggingCycleSettings().IntensityOnX);
    }

    // A button shows its action's caption, runs it and is enabled exactly when the action is.
    void buttonsFollowTheirActions() {
        Fixture f;
        // Before any binding, every named command button exists and is disabled.
        const QStringList names = TSetupMidiChildForm::CommandButtonNames();
        for (const QString& name : names) {
            QPushButton* button = f.setup.CommandButton(name);
            QVERIFY2(button, qPrintable(name));
            QVERIFY(!button->isEnabled());
        }
        QAction action(QStringLiteral("Новый"));
        QSignalSpy triggered(&action, &QAction::triggered);
        // Binding copies the caption, enables the button and forwards clicks. Later changes to the
        // action's enabled state and text follow without binding again.
        f.setup.BindButton(QStringLiteral("KarotActionNew"), &action);
        QPushButton* button = f.setup.CommandButton(QStringLiteral("KarotActionNew"));
        QCOMPARE(button->text(), QStringLiteral("Новый"));
        QVERIFY(button->isEnabled());
        button->click();
        QCOMPARE(triggered.size(), 1);
        action.setEnabled(false);
        QVERIFY(!button->isEnabled());
        action.setEnabled(true);
        action.setText(QStringLiteral("Добавить"));
        QCOMPARE(button->text(), QStringLiteral("Добавить"));
        QVERIFY(button->isEnabled());
    }

    // Choosing a page brings its window to the front; page 4 leaves every window as it was; a
    // window's activation selects its page silently.
    void pagesAndWindows() {
        // The area outlives the windows it holds.
        QMdiArea area;
        Fixture f;
        area.resize(1000, 800);
        QMdiSubWindow* setupSub = area.addSubWindow(&f.setup);
        QMdiSubWindow* loggingSub = area.addSubWindow(&f.logging);
        QMdiSubWindow* spectrumSub = area.addSubWindow(&f.spectrum);
        // Only the logging chart page and the spectrum page get windows; the setup page has none.
        f.setup.SetPageWindow(TSetupMidiChildForm::kKarotChartPage, &f.logging);
        f.setup.SetPageWindow(TSetupMidiChildForm::kSpectrumPage, &f.spectrum);
        area.show();
        QVERIFY(QTest::qWaitForWindowExposed(&area));
        // Page 4 is chosen from another page: a click on the current page changes nothing.
        f.setup.PageControl1->SetCurrentIndex(TSetupMidiChildForm::kSpectrumPage);
        // The spectrum page was chosen first so that the click below is a real change. A minimized
        // logging window, a moved spectrum window and an active setup window form the state the
        // setup page must leave alone.
        loggingSub->showMinimized();
        spectrumSub->setGeometry(300, 40, 500, 400);
        area.setActiveSubWindow(setupSub);
        QCOMPARE(f.setup.PageControl1->CurrentIndex(), int(TSetupMidiChildForm::kSpectrumPage));

        // The setup page has no window, so the minimized window, the moved window and the active
        // one all stay as they were.
        QTest::mouseClick(f.setup.PageControl1->Tab(TSetupMidiChildForm::kSetupPage),
                          Qt::LeftButton);
        QCOMPARE(f.setup.PageControl1->CurrentIndex(), int(TSetupMidiChildForm::kSetupPage));
        QVERIFY(loggingSub->isMinimized());
        QCOMPARE(spectrumSub->geometry(), QRect(300, 40, 500, 400));
        QCOMPARE(area.activeSubWindow(), setupSub);

        // The logging chart page restores its minimized window to normal size and activates it.
        QTest::mouseClick(f.setup.PageControl1->Tab(TSetupMidiChildForm::kKarotChartPage),
                          Qt::LeftButton);
        QCOMPARE(f.setup.PageControl1->CurrentIndex(), 3);
        QVERIFY(!loggingSub->isMinimized());
        QVERIFY(!loggingSub->isMaximized());
        QCOMPARE(area.activeSubWindow(), loggingSub);

        // SelectPage changes the tab without raising the page's window, so the logging window
        // stays active.
        f.setup.SelectPage(TSetupMidiChildForm::kSpectrumPage);
        QCOMPARE(f.setup.PageControl1->CurrentIndex(), 5);
        QCOMPARE(area.activeSubWindow(), loggingSub);
        // -1 is ignored, and the current page stays 5.
        f.setup.SelectPage(-1);
        QCOMPARE(f.setup.PageControl1->CurrentIndex(), 5);
    }

    // A port chosen is in use at once and again after a restart.
    void portChoiceSurvivesRestart() {
        const QString chosen = QStringLiteral("ttyDIRON7");
        {
            TInstrument instrument;
            TSetupMidiChildForm setup(instrument.Link);
            QCOMPARE(setup.ComComboBox2->currentText(), instrument.Link.PortName());
            setup.ComComboBox2->addItem(chosen); // a port the system lists
            // The index is set to the item before the new one, so that the Down key, a user
            // action, moves onto it and the change reaches the link.
            setup.ComComboBox2->setCurrentIndex(setup.ComComboBox2->count() - 2);
            setup.ComComboBox2->setFocus();
            QTest::keyClick(setup.ComComboBox2, Qt::Key_Down);
            QCOMPARE(setup.ComComboBox2->currentText(), chosen);
            QCOMPARE(instrument.Link.PortName(), chosen);
            // The form is saved with the window's own file name, section and list of stored
            // controls, as the window defines them.
            const FormStorage storage(TSetupMidiChildForm::FormFileName(),
                                      TSetupMidiChildForm::FormSection(),
                                      TSetupMidiChildForm::StoredControls());
            storage.Save(&setup);
        }
        // A new instrument and window in the same test folder pick the saved port up.
        TInstrument instrument;
        TSetupMidiChildForm setup(instrument.Link);
        QCOMPARE(instrument.Link.PortName(), chosen);
        // Listed though the system does not offer it.
        QCOMPARE(setup.ComComboBox2->currentText(), chosen);

        // A port given before the window is created (the command line) wins for that run.
        TInstrument told;
        // The port is set before the window exists.
        told.Link.SetPortName(QStringLiteral("/dev/pts/77"));
        TSetupMidiChildForm again(told.Link);
        QCOMPARE(told.Link.PortName(), QStringLiteral("/dev/pts/77"));
    }

private:
    // The per-test working folder, replaced in init.
    std::unique_ptr<ScopedWorkDir> dir_;
};

int main(int argc, char* argv[]) {
    // The application object must exist before any widget. qExec then runs each private slot, with
    // init before each one.
    TDironApplication app(argc, argv);
    TestSettingsWindow test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_settings_window.moc"
