/*
 * Qt Test cases for the spectrum chart child window, TChartMidiChildForm, which draws a
 * TCodePackage's scanned points into a QCustomPlot and reports to status panels. Before each test,
 * init builds a new work directory, package, fake panels and form, and cleanup destroys them in
 * reverse order. Tests fill the package with SetPoint and ScanPoint, drive the form through its
 * series, timer, mouse, zoom and axis methods, and read back graph data, pens, axis bounds and the
 * fake panels' progress bar and texts. The last two tests hand the form to an MDI registry or use
 * a whole main window, checking how closing behaves and that placement is stored in ChartForm.cfg.
 */
#include "ScopedWorkDir.h"
#include "core/files/WorkDir.h"
#include "core/link/CodePackage.h"
#include "core/link/MassCodes.h"
#include "core/spectrum/SpectrumSeries.h"
#include "core/text/FloatText.h"
#include "ui/shell/ChildWindowRegistry.h"
#include "ui/shell/FormStorage.h"
#include "ui/shell/MainWindow.h"
#include "ui/spectrum/ChartColour.h"
#include "ui/spectrum/SpectrumChartWindow.h"
#include "ui/windowbase/MainStatusPanels.h"

#include <qcustomplot.h>

#include "FakeStatusPanels.h"
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QSettings>
#include <QSignalSpy>

#include <QtTest>

#include <memory>

namespace {

// Expected x-coordinates are built with the same CodeToMass conversion, with 1.0f as its second
// argument, so point comparisons follow whatever mass scale that function applies.
double MassOf(int code) {
    return double(CodeToMass(unsigned(code), 1.0f));
}

// Copies graph n's data as (key, value) pairs in container order, so a whole series can be checked
// with one QCOMPARE. graph(n) is dereferenced without a check, so n must be below graphCount().
QVector<QPointF> SeriesPoints(QCustomPlot* chart, int n) {
    QVector<QPointF> points;
    for (auto it = chart->graph(n)->data()->constBegin(); it != chart->graph(n)->data()->constEnd();
         ++it)
        points.append(QPointF(it->key, it->value));
    return points;
}

} // namespace

class TestChartWindow : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void chartLayout();
    void seriesByIndexInTheirColours();
    void smoothingSettingReachesTheDrawing();
    void markerFollowsThePackagePosition();
    void timerIsSwitchedByPolling();
    void mouseReadoutInsideAndOutsideThePlot();
    void rectangleZoomAndUndo();
    void intensityAxisSettings();
    void closingStopsPollingAndKeepsTheWindow();
    void placementIsStoredInChartFormCfg();

private:
    std::unique_ptr<ScopedWorkDir> dir_;
    std::unique_ptr<TCodePackage> package_;
    std::unique_ptr<FakeStatusPanels> panels_;
    // The form is built over references to *package_ and *panels_, so it must be destroyed before
    // them.
    std::unique_ptr<TChartMidiChildForm> form_;
};

// Every test starts from an empty package and fresh panels. The 900×600 size gives an axis
// rectangle wide enough for the mouse tests, which require more than 100 pixels.
void TestChartWindow::init() {
    dir_ = std::make_unique<ScopedWorkDir>();
    QVERIFY(dir_->isValid());
    package_ = std::make_unique<TCodePackage>();
    panels_ = std::make_unique<FakeStatusPanels>();
    form_ = std::make_unique<TChartMidiChildForm>(*package_, *panels_);
    form_->resize(900, 600);
}

// The reverse of init: the form goes first because it refers to the package and the panels, and
// the work directory goes last.
void TestChartWindow::cleanup() {
    form_.reset();
    panels_.reset();
    package_.reset();
    dir_.reset();
}

void TestChartWindow::chartLayout() {
    QCustomPlot* chart = form_->Chart();
    QCOMPARE(form_->windowTitle(), QStringLiteral("График спектра"));
    QCOMPARE(chart->objectName(), QStringLiteral("Chart"));
    QCOMPARE(chart->xAxis->label(), QStringLiteral("Шкала масс (а.е.м.)"));
    QCOMPARE(chart->yAxis->label(), QStringLiteral("Интенсивность (отн.ед.)"));
    QCOMPARE(form_->MassMinimum(), 1.0);
    QCOMPARE(form_->MassMaximum(), 200.0);
    QCOMPARE(form_->IntensityMaximum(), 1000000.0);
    QVERIFY(!form_->IntensityLogarithmic());
    QVERIFY(!chart->legend->visible());
    QCOMPARE(form_->StatusPanelText(0), QStringLiteral("Текущая интенсивность:  0 (отн. ед.)"));
    QCOMPARE(form_->StatusPanelText(1), QStringLiteral("Текущая масса : 0.0  (а.е.м.)"));
}

void TestChartWindow::seriesByIndexInTheirColours() {
    QCustomPlot* chart = form_->Chart();
    // Index layout checked below: 0 is the main spectrum, 1 the position marker, 2–31 calibration
    // ranges, 32–61 logging ranges and 62–93 temporary ranges.
    QCOMPARE(chart->graphCount(), kSpectrumSeriesCount);
    QCOMPARE(chart->graph(0)->name(), QStringLiteral("MainSpectrSeries"));
    QCOMPARE(chart->graph(1)->name(), QStringLiteral("CurrentPositionSeries"));
    QCOMPARE(chart->graph(2)->name(), QStringLiteral("CalibrGroupSeries"));
    QCOMPARE(chart->graph(31)->name(), QStringLiteral("CalibrGroupSeries"));
    QCOMPARE(chart->graph(32)->name(), QStringLiteral("KarotGroupSeries"));
    QCOMPARE(chart->graph(61)->name(), QStringLiteral("KarotGroupSeries"));
    QCOMPARE(chart->graph(62)->name(), QStringLiteral("TempGroup"));
    QCOMPARE(chart->graph(93)->name(), QStringLiteral("TempGroup"));
    QCOMPARE(chart->graph(0)->pen().color(), QColor(Qt::red));
    QCOMPARE(chart->graph(2)->pen().color(), QColor(Qt::yellow));
    // The marker has a layer of its own; the ranges stay on the main one.
    QVERIFY(chart->graph(1)->layer() != chart->graph(2)->layer());
    QCOMPARE(chart->graph(1)->layer()->mode(), QCPLayer::lmBuffered);

    // Code 102 is deliberately left unset so the range searches at the end of this test can skip
    // it.
    for (int code : {100, 101, 103, 200, 201})
        package_->SetPoint(code, 0, 0, 0, 0, 0, 0.0f, 1, quint16(code), 0.0f);
    package_->ScanPoint(101).SetIntensity(50.0f);

    // Colours arrive with red in the low byte.
    form_->ShowPointsInSeries(2 + 3, 100, 110, 0x00FF8040u);
    form_->ShowPointsInSeries(32 + 29, 200, 210, kTColorGreen);
    form_->ShowPointsInSeries(62 + 31, 150, 160, kTColorRed); // no scanned points there
    // Worked example of the byte order: 0x00FF8040 has 0x40 in the low byte (red), 0x80 next
    // (green) and 0xFF (blue), giving QColor(0x40, 0x80, 0xFF). The range 100–110 picks up the set
    // codes 100, 101 and 103, with intensities 0, 50 and 0.
    QCOMPARE(chart->graph(5)->pen().color(), QColor(0x40, 0x80, 0xFF));
    QCOMPARE(SeriesPoints(chart, 5),
             (QVector<QPointF>{QPointF(MassOf(100), 0), QPointF(MassOf(101), 50),
                               QPointF(MassOf(103), 0)}));
    QCOMPARE(chart->graph(61)->pen().color(), QColor(0, 128, 0));
    // Codes 200 and 201 are the only set codes in 200–210.
    QCOMPARE(chart->graph(61)->dataCount(), 2);
    QCOMPARE(chart->graph(93)->dataCount(), 0);

    // Drawing appends; clearing empties one series only. Unknown indices are ignored.
    form_->ShowPointsInSeries(5, 200, 201, 0x00FF8040u);
    // Adding codes 200 and 201 to the three existing points gives five, because drawing does not
    // clear first.
    QCOMPARE(chart->graph(5)->dataCount(), 5);
    form_->ClearSeries(5);
    QCOMPARE(chart->graph(5)->dataCount(), 0);
    QCOMPARE(chart->graph(61)->dataCount(), 2);
    form_->ShowPointsInSeries(94, 100, 110, 0);
    form_->ShowPointsInSeries(-1, 100, 110, 0);
    form_->ClearSeries(94);

    // The forward search from 102 skips the unset 102 and finds 103. The backward search runs from
    // 199 down to 102 and also lands on 103. When no code in the range is set, as for 104–150, the
    // result is the first argument.
    QCOMPARE(form_->FirstScannedInRange(102, 150), 103u);
    QCOMPARE(form_->LastScannedInRange(199, 102), 103u);
    QCOMPARE(form_->FirstScannedInRange(104, 150), 104u);
}

// Intensities for codes 13 and 14 are set without SetPoint, yet smoothing still reads them. Each
// drawn value is the mean of its own code and the next two: code 10 gives (3+6+9)/3 = 6, and code
// 12 gives (9+12+30)/3 = 17.
void TestChartWindow::smoothingSettingReachesTheDrawing() {
    for (int code : {10, 11, 12})
        package_->SetPoint(code, 0, 0, 0, 0, 0, 0.0f, 1, quint16(code), 0.0f);
    package_->ScanPoint(10).SetIntensity(3.0f);
    package_->ScanPoint(11).SetIntensity(6.0f);
    package_->ScanPoint(12).SetIntensity(9.0f);
    package_->ScanPoint(13).SetIntensity(12.0f);
    package_->ScanPoint(14).SetIntensity(30.0f);
    QVERIFY(!form_->Smoothing());
    form_->SetSmoothing(true);
    form_->ShowPointsInSeries(2, 10, 12, kTColorYellow);
    const QVector<QPointF> points = SeriesPoints(form_->Chart(), 2);
    QCOMPARE(points.size(), 3);
    QCOMPARE(points[0].y(), 6.0);
    QCOMPARE(points[2].y(), (9.0 + 12.0 + 30.0) / 3.0);
}

void TestChartWindow::markerFollowsThePackagePosition() {
    QCustomPlot* chart = form_->Chart();
    for (int code : {10, 20, 30})
        package_->SetPoint(code, 0, 0, 0, 0, 0, 0.0f, 1, quint16(code), 0.0f);
    // The set codes run from 10 to 30. The progress figures below are offsets from the first code:
    // the maximum is 30 − 10 = 20, and position 20 gives 10.
    package_->FindLastActive();

    // Before the first pass there is no position to mark.
    form_->SpectrUpdateTimerTimer();
    QCOMPARE(chart->graph(1)->dataCount(), 0);

    package_->ResetPosition();
    package_->NextPosition(); // at 20
    form_->SpectrUpdateTimerTimer();
    // The marker is a vertical segment one code below the current position, at the mass of code 19
    // while the position is 20, spanning −50000 to 50000.
    QCOMPARE(SeriesPoints(chart, 1),
             (QVector<QPointF>{QPointF(MassOf(19), -50000), QPointF(MassOf(19), 50000)}));
    QCOMPARE(chart->graph(1)->pen().color(), QColor(Qt::red));
    QCOMPARE(panels_->progress.maximum(), 20);
    QCOMPARE(panels_->progress.value(), 10);
    QCOMPARE(panels_->bar2[5],
             QStringLiteral("Чтение спектра.  ") + FormatGeneral(0.9) + QStringLiteral(" a.e.m."));

    package_->NextPosition(); // at 30
    form_->SpectrUpdateTimerTimer();
    QCOMPARE(SeriesPoints(chart, 1).first().x(), MassOf(29));
    QCOMPARE(panels_->progress.value(), 20);
}

void TestChartWindow::timerIsSwitchedByPolling() {
    QTimer* timer = form_->SpectrUpdateTimer();
    QCOMPARE(timer->objectName(), QStringLiteral("SpectrUpdateTimer"));
    QCOMPARE(timer->interval(), 50);
    QVERIFY(!timer->isActive());

    package_->SetPoint(40, 0, 0, 0, 0, 0, 0.0f, 1, 40, 0.0f);
    package_->FindLastActive();
    package_->ResetPosition();
    form_->SetSpectrUpdateEnabled(true);
    QVERIFY(timer->isActive());
    // The 50 ms timer drives ticks through the event loop, so this waits up to 5 s for the
    // marker's two points to appear.
    QTRY_COMPARE_WITH_TIMEOUT(form_->Chart()->graph(1)->dataCount(), 2, 5000);
    QVERIFY(panels_->bar2[5].startsWith(QStringLiteral("Чтение спектра.  ")));
    form_->SetSpectrUpdateEnabled(false);
    QVERIFY(!timer->isActive());
}

void TestChartWindow::mouseReadoutInsideAndOutsideThePlot() {
    // Mouse readouts need a shown, exposed window and a replot, so that axisRect() and
    // pixelToCoord reflect real geometry.
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    QCustomPlot* chart = form_->Chart();
    chart->replot();
    const QRect plot = chart->axisRect()->rect();
    QVERIFY(plot.width() > 100);

    // Outside the plotting rectangle (on the axis labels) nothing changes.
    const QString before0 = form_->StatusPanelText(0);
    const QString before1 = form_->StatusPanelText(1);
    QTest::mouseMove(chart, QPoint(plot.left() - 10, plot.bottom() + 10));
    QTest::mouseMove(chart, QPoint(2, 2));
    QCOMPARE(form_->StatusPanelText(0), before0);
    QCOMPARE(form_->StatusPanelText(1), before1);

    const QPoint inside = plot.center();
    QTest::mouseMove(chart, inside);
    QCOMPARE(form_->StatusPanelText(0),
             IntensityReadoutText(chart->yAxis->pixelToCoord(inside.y())));
    QCOMPARE(form_->StatusPanelText(1), MassReadoutText(chart->xAxis->pixelToCoord(inside.x())));
    QVERIFY(form_->StatusPanelText(1).startsWith(QStringLiteral("Текущая масса : ")));

    // Leaving again keeps the last readout.
    const QString last = form_->StatusPanelText(1);
    QTest::mouseMove(chart, QPoint(plot.right() + 5, plot.top()));
    QCOMPARE(form_->StatusPanelText(1), last);
}

void TestChartWindow::rectangleZoomAndUndo() {
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    QCustomPlot* chart = form_->Chart();
    chart->replot();
    const QRect plot = chart->axisRect()->rect();
    // Screen y grows downward, so the upper-left corner, from, gives the higher intensity and the
    // centre, to, the lower one.
    const QPoint from = plot.topLeft() + QPoint(plot.width() / 4, plot.height() / 4);
    const QPoint to = plot.center();
    const double massLow = chart->xAxis->pixelToCoord(from.x());
    const double massHigh = chart->xAxis->pixelToCoord(to.x());
    const double intensityLow = chart->yAxis->pixelToCoord(to.y());
    const double intensityHigh = chart->yAxis->pixelToCoord(from.y());

    // A tiny drag is a click, not a zoom.
    QTest::mousePress(chart, Qt::LeftButton, {}, from);
    QTest::mouseMove(chart, from + QPoint(2, 2));
    QTest::mouseRelease(chart, Qt::LeftButton, {}, from + QPoint(2, 2));
    QVERIFY(!form_->IsZoomed());

    // Dragging to the lower right zooms into the rectangle, in steps.
    QTest::mousePress(chart, Qt::LeftButton, {}, from);
    QTest::mouseMove(chart, to);
    QTest::mouseRelease(chart, Qt::LeftButton, {}, to);
    QVERIFY(form_->IsZoomed());
    // The zoom animates, so the final bounds are polled for, and each is then compared exactly
    // with pixelToCoord at the drag corners.
    QTRY_COMPARE_WITH_TIMEOUT(form_->MassMaximum(), massHigh, 5000);
    QCOMPARE(form_->MassMinimum(), massLow);
    QCOMPARE(form_->IntensityMinimum(), intensityLow);
    QCOMPARE(form_->IntensityMaximum(), intensityHigh);

    // A second zoom inside the first, then dragging to the upper left undoes both.
    form_->ZoomToRect(QRect(plot.center(), plot.bottomRight()));
    QTRY_VERIFY_WITH_TIMEOUT(form_->MassMinimum() > massLow + 1.0, 5000);
    QTest::mousePress(chart, Qt::LeftButton, {}, to);
    QTest::mouseMove(chart, from);
    QTest::mouseRelease(chart, Qt::LeftButton, {}, from);
    QVERIFY(!form_->IsZoomed());
    // A single upper-left drag undoes both zooms and restores the defaults checked in chartLayout.
    QCOMPARE(form_->MassMinimum(), 1.0);
    QCOMPARE(form_->MassMaximum(), 200.0);
    QCOMPARE(form_->IntensityMinimum(), 0.0);
    QCOMPARE(form_->IntensityMaximum(), 1000000.0);
}

void TestChartWindow::intensityAxisSettings() {
    QCustomPlot* chart = form_->Chart();
    package_->SetPoint(100, 0, 0, 0, 0, 0, 0.0f, 1, 100, 0.0f);
    package_->SetPoint(120, 0, 0, 0, 0, 0, 0.0f, 1, 120, 0.0f);
    package_->ScanPoint(100).SetIntensity(10.0f);
    package_->ScanPoint(120).SetIntensity(500.0f);
    package_->FindLastActive();
    package_->ResetPosition();
    form_->ShowPointsInSeries(2, 100, 120, kTColorYellow);
    // The marker's ±50000 span would swamp the 10–500 data if autoscaling counted it.
    form_->SpectrUpdateTimerTimer(); // the marker reaches -50000 ... 50000

    // Automatic bounds follow the ranges' data, not the marker.
    form_->SetIntensityAutoScale(true);
    form_->SetMassAutoScale(true);
    chart->replot();
    QCOMPARE(form_->IntensityMinimum(), 10.0);
    QCOMPARE(form_->IntensityMaximum(), 500.0);
    QCOMPARE(form_->MassMinimum(), MassOf(100));
    QCOMPARE(form_->MassMaximum(), MassOf(120));

    // Fixed bounds again, then logarithmic.
    form_->SetIntensityAutoScale(false);
    form_->SetMassAutoScale(false);
    // Fixed bounds are taken as given, even when negative.
    form_->SetIntensityBounds(-5.0, -1.0);
    chart->replot();
    QCOMPARE(form_->IntensityMinimum(), -5.0);
    QCOMPARE(form_->IntensityMaximum(), -1.0);
    // Positive bounds are set before switching to a logarithmic scale, and the minimum of 0.00001
    // is checked to survive the switch.
    form_->SetIntensityBounds(0.00001, 1.0);
    form_->SetIntensityLogarithmic(true);
    QVERIFY(form_->IntensityLogarithmic());
    QCOMPARE(chart->yAxis->scaleType(), QCPAxis::stLogarithmic);
    QCOMPARE(form_->IntensityMinimum(), 0.00001);
    chart->replot();
    form_->SetIntensityLogarithmic(false);
    QCOMPARE(chart->yAxis->scaleType(), QCPAxis::stLinear);
}

void TestChartWindow::closingStopsPollingAndKeepsTheWindow() {
    QMdiArea area;
    area.resize(1000, 700);
    TChildWindowRegistry registry(area);
    // Ownership passes to the registry's sub-window, so form_ is released. cleanup then resets a
    // null pointer, and the form is reached only through the raw pointer and the QPointer.
    TChartMidiChildForm* form = form_.release();
    QMdiSubWindow* sub = registry.Attach(form, FormStorage());
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    QPointer<TChartMidiChildForm> alive(form);
    QSignalSpy stop(form, &TChartMidiChildForm::StopPollingRequested);
    form->SetSpectrUpdateEnabled(true);

    // Closing the sub-window asks once for polling to stop and minimizes the window instead of
    // destroying the form. Only deleting the sub-window destroys the form, which clears the
    // QPointer.
    sub->close();
    QCOMPARE(stop.count(), 1);
    QVERIFY(alive);
    QVERIFY(sub->isMinimized());
    delete sub; // the main window destroys it at shutdown
    QVERIFY(!alive);
}

void TestChartWindow::placementIsStoredInChartFormCfg() {
    // The main window keeps the chart's placement in ChartForm.cfg, as for every child window.
    const QRect placed(30, 40, 620, 410);
    {
        // The inner scope makes sure the first main window has closed and been destroyed before
        // ChartForm.cfg is read back.
        TMainMidiForm window;
        window.show();
        QVERIFY(window.StartupDone());
        FormStorage::PlacementWindow(window.Child<TChartMidiChildForm>())->setGeometry(placed);
        window.close();
        QVERIFY(window.ShutdownDone());
    }
    QSettings stored(WorkFilePath(QStringLiteral("ChartForm.cfg")), QSettings::IniFormat);
    QCOMPARE(stored.value(QStringLiteral("ChartMidiChildForm/Width")).toInt(), placed.width());

    // A second main window must restore exactly the geometry stored by the first.
    TMainMidiForm again;
    again.show();
    QVERIFY(again.StartupDone());
    QCOMPARE(FormStorage::PlacementWindow(again.Child<TChartMidiChildForm>())->geometry(), placed);
    again.close();
}

// QTEST_MAIN supplies main(), and the .moc include is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(TestChartWindow)
#include "tst_chart_window.moc"
