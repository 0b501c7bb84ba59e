/*
 * Draws intensity over mass in a QCustomPlot with one graph per series index; other windows fill
 * series by index through ClearSeries and ShowPointsInSeries, which read the scanned points from
 * the code package. Each operation on the graphs takes the shared ChartLock, which is recursive,
 * so a caller holding LockChart can still call them. A data change queues a full replot; the
 * current-position marker, refreshed by a 50 ms timer, sits on the buffered overlay layer and
 * repaints only that layer unless a full replot is already queued. Before each full replot
 * AutoScaleAxes fits the auto-scaled axes to the data unless a zoom is active.
 */
#include "ui/spectrum/SpectrumChartWindow.h"

#include "core/link/CodePackage.h"
#include "core/shell/Instrument.h"
#include "core/spectrum/ChartLock.h"
#include "core/spectrum/SpectrumSeries.h"
#include "ui/spectrum/ChartColour.h"
#include "ui/widgets/AxisTicker.h"
#include "ui/widgets/ChartFrame.h"
#include "ui/widgets/ChartZoom.h"
#include "ui/windowbase/MainStatusPanels.h"

#include <qcustomplot.h>

#include <QCloseEvent>
#include <QLabel>
#include <QMutexLocker>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>

#include <cmath>

namespace {

// Period of the marker timer, so SpectrUpdateTimerTimer runs twenty times a second while polling
// is on.
constexpr int kSpectrUpdateIntervalMs = 50;

constexpr double kDesignMassMinimum = 1.0;
constexpr double kDesignMassMaximum = 200.0;
constexpr double kDesignIntensityMinimum = 0.0;
constexpr double kDesignIntensityMaximum = 1000000.0;

// Axis labels in the chart's value format "###0.###".
QString ValueLabel(double tick, const QLocale&) {
    return ChartValueLabel(tick);
}

// The two single series are tested first, then the block boundaries in ascending order: any other
// index below kKarotGroupSeries is named calibration, any below kTempGroupSeries karot, the rest
// temporary.
QString SeriesName(int n) {
    if (n == kMainSpectrSeries)
        return QStringLiteral("MainSpectrSeries");
    if (n == kCurrentPositionSeries)
        return QStringLiteral("CurrentPositionSeries");
    if (n < kKarotGroupSeries)
        return QStringLiteral("CalibrGroupSeries");
    if (n < kTempGroupSeries)
        return QStringLiteral("KarotGroupSeries");
    return QStringLiteral("TempGroup");
}

// Only the starting pen: ShowPointsInSeries sets the pen to the caller's colour whenever it draws.
quint32 DesignColour(int n) {
    if (n == kMainSpectrSeries)
        return kTColorRed;
    if (n == kCurrentPositionSeries)
        return kTColorGreen;
    return kTColorYellow;
}

} // namespace

// Only the instrument's code package is kept.
TChartMidiChildForm::TChartMidiChildForm(TInstrument& instrument, MainStatusPanels& status,
                                         QWidget* parent)
    : TChartMidiChildForm(instrument.Package, status, parent) {}

TChartMidiChildForm::TChartMidiChildForm(TCodePackage& package, MainStatusPanels& status,
                                         QWidget* parent)
    : TMidiChildForm(kSettingsPage, parent), package_(package), status_(status) {
    setObjectName(QStringLiteral("ChartMidiChildForm"));
    setWindowTitle(QStringLiteral("График спектра"));
    setMinimumSize(445, 225);

    // BuildChart needs chart_, so it runs only after the frame has made the chart.
    const TChartFrame frame = MakeChartFrame(this);
    chart_ = frame.Chart;
    BuildChart();

    statusBar_ = new QStatusBar(this);
    statusBar_->setObjectName(QStringLiteral("Status"));
    statusBar_->setSizeGripEnabled(false);
    // Panel 0 keeps a fixed 250 pixels for the intensity; panel 1 has stretch 1 and takes the rest
    // of the bar.
    panels_[0] = new QLabel(InitialIntensityReadoutText(), statusBar_);
    panels_[0]->setFixedWidth(250);
    panels_[1] = new QLabel(InitialMassReadoutText(), statusBar_);
    statusBar_->addWidget(panels_[0]);
    statusBar_->addWidget(panels_[1], 1);
    frame.Layout->addWidget(statusBar_);

    // Created stopped; SetSpectrUpdateEnabled starts it when polling begins.
    spectrUpdateTimer_ = new QTimer(this);
    spectrUpdateTimer_->setObjectName(QStringLiteral("SpectrUpdateTimer"));
    spectrUpdateTimer_->setInterval(kSpectrUpdateIntervalMs);
    connect(spectrUpdateTimer_, &QTimer::timeout, this,
            &TChartMidiChildForm::SpectrUpdateTimerTimer);
}

TChartMidiChildForm::~TChartMidiChildForm() {
    spectrUpdateTimer_->stop();
}

void TChartMidiChildForm::BuildChart() {

    QCPAxis* mass = chart_->xAxis;
    QCPAxis* intensity = chart_->yAxis;
    mass->setLabel(QStringLiteral("Шкала масс (а.е.м.)"));
    intensity->setLabel(QStringLiteral("Интенсивность (отн.ед.)"));
    SetAxisScale(mass, false, ValueLabel);
    SetAxisScale(intensity, false, ValueLabel);
    mass->setRange(kDesignMassMinimum, kDesignMassMaximum);
    intensity->setRange(kDesignIntensityMinimum, kDesignIntensityMaximum);

    // The marker moves every 50 ms: it lives on the buffered top layer (shared only with the zoom
    // rectangle), so that only that layer is drawn again between full redraws. A layer of its
    // own between the data and the axes would cost a third paint buffer in every full redraw.
    markerLayer_ = chart_->layer(QStringLiteral("overlay"));
    markerLayer_->setMode(QCPLayer::lmBuffered);

    // Graphs are added in index order, so chart_->graph(n) is series n everywhere else in this
    // class.
    for (int n = 0; n < kSpectrumSeriesCount; ++n) {
        QCPGraph* graph = chart_->addGraph(mass, intensity);
        graph->setName(SeriesName(n));
        graph->setLineStyle(QCPGraph::lsLine);
        graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone));
        graph->setPen(QPen(ColorFromTColor(DesignColour(n))));
        // Adaptive sampling lets long spectra be drawn with fewer line segments than points.
        graph->setAdaptiveSampling(true);
    }
    chart_->graph(kCurrentPositionSeries)->setLayer(markerLayer_);
    // The marker is no data: it cannot be selected, and automatic bounds leave it out.
    chart_->graph(kCurrentPositionSeries)->setSelectable(QCP::stNone);

    // The zoom shares the chart lock and replots through RequestReplot, so replotQueued_ stays
    // true while its replot is pending.
    zoom_ = new TChartZoom(chart_, mass, intensity);
    zoom_->SetLock(&ChartLock());
    zoom_->SetReplot([this] { RequestReplot(); });
    connect(chart_, &QCustomPlot::mouseMove, this,
            [this](QMouseEvent* event) { ChartMouseMove(event->pos()); });
    // Connected before each full replot so the auto-scaled bounds are fitted to the data as it is
    // when drawn; afterReplot then clears the queued flag.
    connect(chart_, &QCustomPlot::beforeReplot, this, &TChartMidiChildForm::AutoScaleAxes);
    connect(chart_, &QCustomPlot::afterReplot, this, [this] { replotQueued_ = false; });
}

// ---- drawing operations ----

void TChartMidiChildForm::LockChart() {
    ChartLock().lock();
}

void TChartMidiChildForm::UnlockChart() {
    ChartLock().unlock();
}

void TChartMidiChildForm::ClearSeries(int n) {
    // The lock is taken before the index check; an index outside 0 ... kSpectrumSeriesCount - 1
    // does nothing and queues no replot.
    QMutexLocker lock(&ChartLock());
    if (n < 0 || n >= kSpectrumSeriesCount)
        return;
    chart_->graph(n)->data()->clear();
    if (n == kCurrentPositionSeries)
        ReplotMarker();
    else
        RequestReplot();
}

void TChartMidiChildForm::ShowPointsInSeries(int n, int first, int last, quint32 colour) {
    QMutexLocker lock(&ChartLock());
    if (n < 0 || n >= kSpectrumSeriesCount)
        return;
    // With no scanned points in the range the series, its pen and the chart are left untouched.
    const SpectrumPoints points = ScannedRangePoints(package_, first, last, smoothing_);
    if (points.Mass.isEmpty())
        return;
    QCPGraph* graph = chart_->graph(n);
    graph->setPen(QPen(ColorFromTColor(colour)));
    // The points are passed as already sorted by mass, and appended to what the series holds.
    graph->addData(points.Mass, points.Intensity, true);
    if (n == kCurrentPositionSeries)
        ReplotMarker();
    else
        RequestReplot();
}

unsigned TChartMidiChildForm::FirstScannedInRange(unsigned start, unsigned end) const {
    return ::FirstScannedInRange(package_, start, end);
}

unsigned TChartMidiChildForm::LastScannedInRange(unsigned top, unsigned bottom) const {
    return ::LastScannedInRange(package_, top, bottom);
}

// The flag is set before queuing so ReplotMarker skips its layer repaint until afterReplot clears
// it.
void TChartMidiChildForm::RequestReplot() {
    replotQueued_ = true;
    chart_->replot(QCustomPlot::rpQueuedReplot);
}

void TChartMidiChildForm::ReplotMarker() {
    // A full redraw on its way draws the marker too.
    if (!replotQueued_)
        markerLayer_->replot();
}

// ---- marker timer ----

void TChartMidiChildForm::SetSpectrUpdateEnabled(bool enabled) {
    if (enabled)
        spectrUpdateTimer_->start();
    else
        spectrUpdateTimer_->stop();
}

// The marker is a vertical segment at marker.Mass from kMarkerLow to kMarkerHigh; when the marker
// is not visible the series is left empty, which hides it.
void TChartMidiChildForm::SpectrUpdateTimerTimer() {
    QMutexLocker lock(&ChartLock());
    const ScanMarker marker = CurrentScanMarker(package_);

    QCPGraph* graph = chart_->graph(kCurrentPositionSeries);
    graph->data()->clear();
    if (marker.Visible) {
        graph->setPen(QPen(ColorFromTColor(kTColorRed)));
        graph->addData(QVector<double>{marker.Mass, marker.Mass},
                       QVector<double>{kMarkerLow, kMarkerHigh}, true);
    }
    ReplotMarker();

    // Without a progress bar only the scan text is updated. Example: ProgressMaximum 0 gives the
    // range 0 ... 1 with the value at 0.
    if (QProgressBar* bar = status_.ProgressBar()) {
        bar->setValue(0);
        // A bar without a span would turn into a busy indicator: one scanned point shows empty.
        bar->setRange(0, std::max(marker.ProgressMaximum, 1));
        bar->setValue(marker.ProgressPosition);
    }
    status_.SetStatusBar2Text(kScanTextPanel, marker.StatusText);
}

// ---- mouse readout ----

void TChartMidiChildForm::ChartMouseMove(const QPoint& pixel) {
    QMutexLocker lock(&ChartLock());
    // Outside the axis rectangle the panels keep the last reading; the main series' axes are those
    // shared by all graphs.
    if (!chart_->axisRect()->rect().contains(pixel))
        return;
    QCPGraph* main = chart_->graph(kMainSpectrSeries);
    const double mass = main->keyAxis()->pixelToCoord(pixel.x());
    const double intensity = main->valueAxis()->pixelToCoord(pixel.y());
    panels_[0]->setText(IntensityReadoutText(intensity));
    panels_[1]->setText(MassReadoutText(mass));
}

QString TChartMidiChildForm::StatusPanelText(int panel) const {
    // Any panel other than 0 or 1 gives an empty text.
    if (panel < 0 || panel > 1)
        return QString();
    return panels_[panel]->text();
}

// ---- axes ----

void TChartMidiChildForm::SetSmoothing(bool on) {
    QMutexLocker lock(&ChartLock());
    smoothing_ = on;
}

void TChartMidiChildForm::SetIntensityAutoScale(bool on) {
    QMutexLocker lock(&ChartLock());
    // Each axis setter calls Forget on the zoom before changing the axis, then queues a replot so
    // that AutoScaleAxes applies the new setting.
    zoom_->Forget();
    intensityAuto_ = on;
    RequestReplot();
}

void TChartMidiChildForm::SetIntensityLogarithmic(bool on) {
    QMutexLocker lock(&ChartLock());
    zoom_->Forget();
    SetAxisScale(chart_->yAxis, on, ValueLabel);
    RequestReplot();
}

bool TChartMidiChildForm::IntensityLogarithmic() const {
    return chart_->yAxis->scaleType() == QCPAxis::stLogarithmic;
}

void TChartMidiChildForm::SetIntensityBounds(double minimum, double maximum) {
    QMutexLocker lock(&ChartLock());
    zoom_->Forget();
    chart_->yAxis->setRange(minimum, maximum);
    RequestReplot();
}

TSpectrumAxisState TChartMidiChildForm::AxisState() const {
    // The bounds are read from the axes, so under auto scale they are the bounds last fitted to
    // the data.
    return {intensityAuto_, IntensityMinimum(), IntensityMaximum(),
            massAuto_,      MassMinimum(),      MassMaximum()};
}

double TChartMidiChildForm::IntensityMaximum() const {
    return chart_->yAxis->range().upper;
}

double TChartMidiChildForm::IntensityMinimum() const {
    return chart_->yAxis->range().lower;
}

void TChartMidiChildForm::SetMassAutoScale(bool on) {
    QMutexLocker lock(&ChartLock());
    zoom_->Forget();
    massAuto_ = on;
    RequestReplot();
}

void TChartMidiChildForm::SetMassBounds(double minimum, double maximum) {
    QMutexLocker lock(&ChartLock());
    zoom_->Forget();
    chart_->xAxis->setRange(minimum, maximum);
    RequestReplot();
}

double TChartMidiChildForm::MassMaximum() const {
    return chart_->xAxis->range().upper;
}

double TChartMidiChildForm::MassMinimum() const {
    return chart_->xAxis->range().lower;
}

void TChartMidiChildForm::AutoScaleAxes() {
    // A zoom shows the bounds the operator chose until it is undone.
    if (zoom_->IsZoomed() || (!intensityAuto_ && !massAuto_))
        return;
    // A logarithmic axis cannot show zero or negative values, so only positive intensities count
    // towards its bounds.
    const QCP::SignDomain intensityDomain = IntensityLogarithmic() ? QCP::sdPositive : QCP::sdBoth;
    QCPRange massRange, intensityRange;
    bool haveMass = false, haveIntensity = false;
    // The bounds are the union over every series that holds data, the marker excepted.
    for (int n = 0; n < kSpectrumSeriesCount; ++n) {
        if (n == kCurrentPositionSeries)
            continue;
        QCPGraph* graph = chart_->graph(n);
        if (graph->data()->isEmpty())
            continue;
        bool found = false;
        const QCPRange keys = graph->getKeyRange(found, QCP::sdBoth);
        if (found) {
            massRange = haveMass ? QCPRange(std::min(massRange.lower, keys.lower),
                                            std::max(massRange.upper, keys.upper))
                                 : keys;
            haveMass = true;
        }
        const QCPRange values = graph->getValueRange(found, intensityDomain);
        if (found) {
            intensityRange = haveIntensity ? QCPRange(std::min(intensityRange.lower, values.lower),
                                                      std::max(intensityRange.upper, values.upper))
                                           : values;
            haveIntensity = true;
        }
    }
    // An empty span is widened so the axis can be drawn. Example: one point at mass 28 gives 27
    // ... 29; a logarithmic intensity of 100 ... 100 gives 10 ... 1000.
    auto widen = [](QCPRange range, bool logarithmic) {
        if (range.size() > 0)
            return range;
        if (logarithmic)
            return QCPRange(range.lower / 10.0, range.upper * 10.0);
        return QCPRange(range.lower - 1.0, range.upper + 1.0);
    };
    // An axis that is not auto-scaled, or has no data found, keeps its bounds.
    if (massAuto_ && haveMass)
        chart_->xAxis->setRange(widen(massRange, false));
    if (intensityAuto_ && haveIntensity)
        chart_->yAxis->setRange(widen(intensityRange, IntensityLogarithmic()));
}

// ---- zoom ----

void TChartMidiChildForm::ZoomToRect(const QRect& pixels) {
    zoom_->ZoomToRect(pixels);
}

void TChartMidiChildForm::UndoZoom() {
    zoom_->UndoZoom();
}

bool TChartMidiChildForm::IsZoomed() const {
    return zoom_->IsZoomed();
}

// ---- window ----

void TChartMidiChildForm::closeEvent(QCloseEvent* event) {
    // The window lives until the program ends: closing it stops the polling, and the registry
    // of child windows only minimises it.
    emit StopPollingRequested();
    TMidiChildForm::closeEvent(event);
}
