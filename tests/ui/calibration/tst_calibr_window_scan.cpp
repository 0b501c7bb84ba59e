// The calibration window's scans: sync points that shift the amplitudes, a start with an empty
// table, a full start drawn live on the simulated board, and the main window following a scan.
#include "BoxFields.h"
#include "CalibrWindowFixture.h"
#include "ProgramOnBoard.h"
#include "SimulatorRunner.h"
#include "core/spectrum/SpectrumSeries.h"
#include "ui/shell/MainWindow.h"
#include "ui/widgets/ColorPickerButton.h"
#include "ui/windowbase/MainStatusPanels.h"
#include "ui/windowbase/StatusPanelBar.h"

#include <qcustomplot.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

// The series holds one point per scanned code and at least one value the board measured.
bool DrawsReceivedPoints(QCPGraph* series, int points) {
    if (series->data()->size() != points)
        return false;
    for (auto point = series->data()->constBegin(); point != series->data()->constEnd(); ++point)
        if (point->value > 0)
            return true;
    return false;
}

} // namespace

class TestCalibrWindowScan : public QObject, private CalibrWindowFixture {
    Q_OBJECT

private slots:
    void init() { QLocale::setDefault(QLocale::c()); }

    void cleanup() { CloseWindow(); }

    // The sync points shift both amplitudes by (current - new) x 0.007237164 V and store the
    // range after the question.
    void syncPointsShiftTheAmplitudes() {
        OpenWindow(1);
        QWidget* panel = Control<QWidget>("Panel12");
        QVERIFY(panel->isHidden());
        Action("ActionRoll")->trigger();
        QVERIFY(!panel->isHidden());
        QVERIFY(Action("ActionRoll")->isChecked());

        Edit("RxSpinEdit2")->setValue(0.2);
        Edit("RxSpinEdit4")->setValue(0.3);
        Edit("JvSpinEdit1")->setValue(28.1);
        Edit("JvSpinEdit4")->setValue(28.0);
        Edit("JvSpinEdit2")->setValue(40);
        Edit("JvSpinEdit3")->setValue(41);
        ScopedMessageRecorder boxes;
        Control<QPushButton>("BitBtn1")->click();

        QCOMPARE(boxes.recorder.boxes.size(), 1);
        QCOMPARE(boxes.recorder.boxes[0].text, QStringLiteral("Изменить запись ?"));
        const double startShift = 0.1 * kVoltsPerMass;
        QVERIFY(qAbs(Control<QLineEdit>("JvEdit2")->text().toDouble() - startShift) < 1e-9);
        QVERIFY(qAbs(Control<QLineEdit>("JvEdit1")->text().toDouble() + kVoltsPerMass) < 1e-9);
        QVERIFY(qAbs(CalibrAt(0).StartAmplitude() - (0.2 + startShift)) < 0.0001);
        QVERIFY(qAbs(CalibrAt(0).EndAmplitude() - (0.3 - kVoltsPerMass)) < 0.0001);

        Action("ActionRoll")->trigger();
        QVERIFY(panel->isHidden());
        QVERIFY(!Action("ActionRoll")->isChecked());
    }

    // A start with an empty table stops whatever ran, reports the bad data and does not touch
    // the board; the panel still names the run and the live display runs.
    void startWithEmptyTable() {
        OpenWindow();
        ScopedMessageRecorder boxes;
        Action("ActionStartGroup")->trigger();

        QCOMPARE(commands_->terminateAll, 1);
        QCOMPARE(boxes.recorder.boxes.size(), 1);
        QCOMPARE(
            BoxFields(boxes.recorder.boxes[0]),
            (TBoxFields{MessageKind::Error, QStringLiteral("Калибровка"),
                        QStringLiteral("Введены неверные начальные данные!\n     Запуск развертки "
                                       "отменен! ")}));
        QVERIFY(!commands_->dataLoaded);
        QCOMPARE(commands_->starts, 0);
        QVERIFY(!instrument_->Link.PortOpen());
        QCOMPARE(panels_->StatusBar2Text(kScanTextPanel), QStringLiteral("Калибровка группы"));
        QVERIFY(window_->GrafUpdateTimer()->isActive());
        QVERIFY(Action("ActionStartGroup")->isEnabled());
        QVERIFY(Action("ActionStartAll")->isEnabled());
    }

    // A full start of one range against the simulated board: the board is initialised and
    // loaded with the range's points (progress and loading texts in the main window), the scan
    // starts, and the live display draws the range's received points on series 62.
    void fullStartDrawsTheRangeLive() {
        SimulatorRunner board({QStringLiteral("--warm")});
        QVERIFY2(board.Started(), qPrintable(board.ErrorText()));
        OpenWindow(2);
        QVERIFY(ChangeCalibr(1, 26, float(AmplitudeForMass(26)), 34, float(AmplitudeForMass(34)),
                             0.164f, 0.1f, 65535, 0.3f, 1, 4096, 0, 0x0000FF));
        instrument_->Link.SetPortName(board.PortName());
        Grid()->setCurrentCell(1, 0);

        ScopedMessageRecorder boxes;
        Action("ActionStartGroup")->trigger();
        // The board is loaded from the event loop; the start's actions come back at its end.
        QTRY_VERIFY_WITH_TIMEOUT(Action("ActionStartGroup")->isEnabled(), 30000);

        QCOMPARE(boxes.recorder.boxes.size(), 0);
        QCOMPARE(commands_->terminateAll, 1);
        QVERIFY(commands_->dataLoaded);
        QCOMPARE(commands_->starts, 1);
        QVERIFY(commands_->started);
        QVERIFY(instrument_->Scan.PollingActive());
        const QStringList& texts = panels_->scanTexts;
        const auto at = [&texts](const QString& text) { return texts.indexOf(text); };
        QVERIFY(at(QStringLiteral("Подготовка кодов завершена")) >= 0);
        QVERIFY(at(QStringLiteral("Инициализация ДИРОН произведена")) >
                at(QStringLiteral("Подготовка кодов завершена")));
        QVERIFY(at(QStringLiteral("Загрузка данных (прямой ход) 50%")) >
                at(QStringLiteral("Инициализация ДИРОН произведена")));
        QVERIFY(at(QStringLiteral("Загрузка данных завершена")) >
                at(QStringLiteral("Загрузка данных (прямой ход) 50%")));
        QCOMPARE(texts.last(), QStringLiteral("Калибровка группы"));
        // Codes 532 ... 696, all scanned.
        QCOMPARE(panels_->progress.maximum(), 696 - 532);
        QCOMPARE(panels_->progress.value(), 696 - 532);
        QFile codes(WorkFilePath(QStringLiteral("LoadCodes.txt")));
        QVERIFY(codes.open(QIODevice::ReadOnly));
        QCOMPARE(codes.readAll().count('\n'), 1 + 165);

        QVERIFY(window_->GrafUpdateTimer()->isActive());
        QCPGraph* live = chart_->Chart()->graph(kTempGroupSeries + 1);
        QTRY_VERIFY_WITH_TIMEOUT(DrawsReceivedPoints(live, 165), 30000);
        QCOMPARE(live->data()->constBegin()->key, 532 * 200.0 / 4096);
        QCOMPARE(live->pen().color(), QColor(Qt::red));
        // Range 0 was not scanned: its series stays empty.
        QCOMPARE(chart_->Chart()->graph(kTempGroupSeries)->data()->size(), 0);

        commands_->ExecuteTerminateAll();
        QVERIFY(!window_->GrafUpdateTimer()->isActive());
        QVERIFY(!instrument_->Scan.PollingActive());
    }

    // The program as a whole: the main window creates the calibration window at start-up, and a
    // start of the range typed into the edit fields loads the board, starts the scan and draws
    // the range live; the main window's status, progress bar and commands follow it.
    void mainWindowFollowsARealScan() {
        window_.reset();
        chart_.reset();
        dir_ = std::make_unique<ScopedWorkDir>();
        ProgramOnBoard program({QStringLiteral("--warm")});
        QVERIFY2(program.Start(), qPrintable(program.Failure()));
        TMainMidiForm& main = program.main;
        ScopedMessageRecorder& boxes = program.boxes;
        TCalibrMidiChildForm* calibr = main.Child<TCalibrMidiChildForm>();
        QVERIFY(calibr);
        QVERIFY(calibr->isVisible());
        QVERIFY(calibr->ActionStartGroup->associatedObjects().size() > 2); // window, popup, menu

        auto* startMass = calibr->findChild<QDoubleSpinBox*>(QStringLiteral("RxSpinEdit7"));
        auto* endMass = calibr->findChild<QDoubleSpinBox*>(QStringLiteral("RxSpinEdit3"));
        startMass->setValue(26);
        endMass->setValue(34);
        calibr->findChild<QSpinBox*>(QStringLiteral("RxSpinEdit1"))->setValue(4096);
        calibr->findChild<QDoubleSpinBox*>(QStringLiteral("RxSpinEdit11"))->setValue(0.1);
        calibr->findChild<TColorPickerButton*>(QStringLiteral("JvOfficeColorButton1"))
            ->SetStoredColor(0xFF0000u);
        calibr->ActionNew->trigger();
        QCOMPARE(int(CalibrCount()), 1);
        calibr->ActionStartGroup->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(calibr->ActionStartGroup->isEnabled(), 30000);

        QCOMPARE(boxes.recorder.boxes.size(), 0);
        QVERIFY(main.DataLoaded);
        QVERIFY(main.ScanRunning);
        QVERIFY(!main.ActionStart->isEnabled());
        QVERIFY(main.ActionStop->isEnabled());
        QCOMPARE(main.StatusBar2->PanelText(5), QStringLiteral("Калибровка группы"));
        QVERIFY(main.Instrument().Scan.PollingActive());
        QVERIFY(calibr->GrafUpdateTimer()->isActive());

        TChartMidiChildForm* chart = main.Child<TChartMidiChildForm>();
        QCPGraph* live = chart->Chart()->graph(kTempGroupSeries);
        QTRY_VERIFY_WITH_TIMEOUT(DrawsReceivedPoints(live, 165), 30000);
        QCOMPARE(live->pen().color(), QColor(Qt::blue));
        // The chart's marker timer moves the progress bar over the loaded codes 532 ... 696.
        QTRY_COMPARE_WITH_TIMEOUT(main.JvXPProgressBar->maximum(), 696 - 532, 10000);

        // Stopping everything before a new run stops the live display too.
        main.ActionTerminateAll->trigger();
        QVERIFY(!calibr->GrafUpdateTimer()->isActive());
        QVERIFY(!main.Instrument().Scan.PollingActive());
        main.close();
        QVERIFY(main.ShutdownDone());
        QFile table(WorkFilePath(QStringLiteral("CalibrData.dat")));
        QCOMPARE(table.size(), 4 + 56);
    }
};

QTEST_MAIN(TestCalibrWindowScan)
#include "tst_calibr_window_scan.moc"
