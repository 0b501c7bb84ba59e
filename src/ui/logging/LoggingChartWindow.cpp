/*
 * Implements the logging chart as an MDI child: a QCustomPlot with time on the reversed vertical
 * axis and the percentage on the horizontal axis, one graph per series, a two-panel status readout
 * and a context menu holding the data actions. Points arrive through AddRangePoint and
 * AddTimeMarker, and every redraw is a queued replot. The time axis either follows all points
 * (span 0, through FollowAllPoints before each replot) or shows the window KarotTimeWindow gives
 * around the latest marker. Zoom and right-button panning override it. karotZoomed_,
 * karotSpanIndex_ and the axis changes are taken under karotChartLock_.
 */
#include "ui/logging/LoggingChartWindow.h"

#include "core/logging/KarotChartText.h"
#include "core/logging/KarotSpan.h"
#include "core/message/MessageService.h"
#include "core/text/DayCount.h"
#include "ui/logging/KarotDataActions.h"
#include "ui/widgets/AxisTicker.h"
#include "ui/widgets/ChartFrame.h"
#include "ui/widgets/ChartZoom.h"
#include "ui/windowbase/StatusPanelBar.h"

#include <qcustomplot.h>

#include <QMenu>
#include <QMutexLocker>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// The time labels: "hh:mm:ss" split over two lines, turned upright along the axis, one second
// apart at the finest. The step grows through clock-friendly values until the labels, with a
// fifth of their length between them, fit the axis.
class KarotTimeTicker : public QCPAxisTicker {
public:
    // The readability strategy is set, but getTickStep below chooses the step itself.
    explicit KarotTimeTicker(QCPAxis* axis) : axis_(axis) { setTickStepStrategy(tssReadability); }

protected:
    // Example: an axis 500 pixels high with a label length of 60 gives 8 labels. A 10-minute range
    // is 600 s, or 75 s per label, so the first step of at least 75 is 120 s, returned as 120 /
    // 86400 of a day.
    double getTickStep(const QCPRange& range) override {
        static constexpr double kSteps[] = {1,   2,   5,    10,   15,   30,    60,    120,   300,
                                            600, 900, 1800, 3600, 7200, 10800, 21600, 43200, 86400};
        const QFontMetrics metrics(axis_->tickLabelFont());
        // A sample text's width plus a fifth gives the space one label needs along the axis.
        const int labelLength = metrics.horizontalAdvance(QStringLiteral("00:000.")) * 6 / 5;
        const int pixels = std::max(axis_->axisRect()->height(), 1);
        const double labelCount = std::max(1, pixels / std::max(labelLength, 1));
        const double seconds = range.size() * kSecondsPerDay / labelCount;
        for (double step : kSteps) {
            if (step >= seconds)
                return step / kSecondsPerDay;
        }
        // Past the largest listed step (one day), whole days are used.
        return std::ceil(seconds / kSecondsPerDay);
    }
    // Two minor ticks between major ticks.
    int getSubTickCount(double) override { return 2; }
    QString getTickLabel(double tick, const QLocale&, QChar, int) override {
        return KarotTimeLabel(tick, true);
    }

private:
    QCPAxis* axis_;
};

QString PercentLabel(double tick, const QLocale& locale) {
    return KarotPercentLabel(tick, locale);
}

QPen GridPen(Qt::PenStyle style) {
    QPen pen(QColor(160, 160, 160));
    pen.setStyle(style);
    return pen;
}

} // namespace

TChartKarotMidiChildForm::TChartKarotMidiChildForm(QWidget* parent)
    : TMidiChildForm(kSettingsPage, parent) {
    setObjectName(QStringLiteral("ChartKarotMidiChildForm"));
    setWindowTitle(QStringLiteral("График каротажа"));

    const TChartFrame frame = MakeChartFrame(this);
    chart_ = frame.Chart;
    BuildChart();

    // Panel 0 holds the time readout, panel 1 the value readout; the time panel is at least as
    // wide as a readout needs.
    const int timeWidth =
        std::max(85, fontMetrics().horizontalAdvance(KarotTimeReadoutText(0.0)) + 12);
    // The time panel is at least 85 pixels wide, or the readout's width plus 12 if that is more;
    // the value panel is 50 pixels.
    status_ = new TStatusPanelBar({{timeWidth, true}, {50, true}}, this);
    status_->setObjectName(QStringLiteral("Status"));
    frame.Layout->addWidget(status_);

    // The form passes itself as the chart the actions draw on, and as their parent.
    karotData_ = new TKarotDataActions(*this, this);
    contextMenu_ = new QMenu(this);
    contextMenu_->setObjectName(QStringLiteral("KarotChartMenu"));
    contextMenu_->addAction(karotData_->ActionOpenKarotData);
    contextMenu_->addAction(karotData_->ActionExportKarotCsv);
    contextMenu_->addAction(karotData_->ActionExportKarotLas);
    // The actions' texts and enabled states are refreshed each time the menu is about to show.
    connect(contextMenu_, &QMenu::aboutToShow, karotData_, &TKarotDataActions::Refresh);
    resize(400, 500);
}

TChartKarotMidiChildForm::~TChartKarotMidiChildForm() = default;

void TChartKarotMidiChildForm::BuildChart() {
    chart_->axisRect()->setAutoMargins(QCP::msAll);
    chart_->plotLayout()->setMargins(QMargins(1, 2, 5, 2));

    // Horizontal: the percentage (or intensity), fixed bounds, logarithmic at creation.
    QCPAxis* percent = chart_->xAxis;
    SetAxisScale(percent, true, PercentLabel);
    percent->setRange(kDesignPercentMinimum, kDesignPercentMaximum);
    percent->grid()->setPen(GridPen(Qt::DashDotDotLine));
    percent->grid()->setSubGridVisible(true);
    percent->grid()->setSubGridPen(GridPen(Qt::DashLine));

    // Vertical: time, the earliest at the top.
    QCPAxis* time = chart_->yAxis;
    time->setRangeReversed(true);
    time->setTicker(QSharedPointer<QCPAxisTicker>(new KarotTimeTicker(time)));
    time->setTickLabelRotation(-90);
    time->grid()->setPen(GridPen(Qt::DashLine));
    // The axis starts on the last 60 seconds up to now, in day-count units (one unit is one day).
    const double now = DayCountFromDateTime(QDateTime::currentDateTime());
    time->setRange(now - 60.0 / kSecondsPerDay, now);

    chart_->xAxis2->setVisible(false);
    chart_->yAxis2->setVisible(false);

    // Every series starts with a red line; AddRangePoint switches a range series to its own
    // colour.
    for (int n = 0; n < kSeriesCount; ++n) {
        // Key on the time axis, value on the percentage axis.
        QCPGraph* graph = chart_->addGraph(time, percent);
        graph->setName(QStringLiteral("Series%1").arg(n + 1));
        graph->setLineStyle(QCPGraph::lsLine);
        graph->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssNone));
        graph->setPen(QPen(Qt::red));
        // Adaptive sampling keeps redrawing fast when a series holds many points.
        graph->setAdaptiveSampling(true);
        graph->setSelectable(QCP::stNone);
        series_[n] = graph;
    }

    zoom_ = new TChartZoom(chart_, percent, time);
    // While zoomed, neither the span window nor automatic following moves the time axis.
    connect(zoom_, &TChartZoom::Zoomed, this, [this] {
        QMutexLocker lock(&karotChartLock_);
        karotZoomed_ = true;
    });
    connect(zoom_, &TChartZoom::ZoomUndone, this, [this] {
        QMutexLocker lock(&karotChartLock_);
        karotZoomed_ = false;
        // Automatic scaling picks up again at once; a fixed span at the next marker point.
        RequestReplot();
    });
    // Moves during a right-button drag pan the axis; every move also updates the readout.
    connect(chart_, &QCustomPlot::mouseMove, this, [this](QMouseEvent* event) {
        if (panning_)
            Pan(event);
        ChartMouseMove(event->pos());
    });
    connect(chart_, &QCustomPlot::mousePress, this, &TChartKarotMidiChildForm::StartPan);
    connect(chart_, &QCustomPlot::mouseRelease, this, &TChartKarotMidiChildForm::EndPan);
    // Runs before every replot, which is how automatic scaling follows new points without a call
    // of its own.
    connect(chart_, &QCustomPlot::beforeReplot, this, &TChartKarotMidiChildForm::FollowAllPoints);
}

void TChartKarotMidiChildForm::RequestReplot() {
    // A queued replot happens once in the next event-loop pass, so many points added in a burst
    // cost one redraw.
    chart_->replot(QCustomPlot::rpQueuedReplot);
}

// ---- series ----

void TChartKarotMidiChildForm::AddRangePoint(int series, double x, double time, quint32 argb) {
    // Only range series 0 to kRangeSeries - 1 take range points; other indexes are ignored without
    // a message.
    if (series < 0 || series >= kRangeSeries)
        return;
    QCPGraph* graph = series_[series];
    // A line is never drawn transparent, whatever the alpha byte holds.
    const QColor colour(QRgb(argb & 0x00FFFFFFu));
    // The pen is replaced only when the colour changes, so a run of points in one colour does not
    // rebuild it.
    if (graph->pen().color() != colour)
        graph->setPen(QPen(colour));
    // The key is the time and the value is the percentage, matching the graph's axes.
    graph->addData(time, x);
    RequestReplot();
}

void TChartKarotMidiChildForm::AddTimeMarker(double time) {
    // A marker has value 0.0; only its time matters, as the latest marker time anchors the span
    // window.
    series_[kTimeMarkerSeries]->addData(time, 0.0);
    Series31AfterAdd();
    RequestReplot();
}

int TChartKarotMidiChildForm::PointCount(int series) const {
    // Out-of-range series count as empty rather than failing.
    if (series < 0 || series >= kSeriesCount)
        return 0;
    return series_[series]->dataCount();
}

void TChartKarotMidiChildForm::DeleteFirstPoint(int series) {
    if (series < 0 || series >= kSeriesCount)
        return;
    QSharedPointer<QCPGraphDataContainer> data = series_[series]->data();
    if (data->isEmpty())
        return;
    // Removes exactly one point: the first of those with the earliest time.
    data->remove(data->constBegin()->key);
    RequestReplot();
}

void TChartKarotMidiChildForm::ClearAllSeries() {
    for (QCPGraph* graph : series_)
        graph->data()->clear();
    RequestReplot();
}

// ---- time axis ----

void TChartKarotMidiChildForm::Series31AfterAdd() {
    QMutexLocker lock(&karotChartLock_);
    // A zoom holds the axis until it is undone; the span is not reapplied while it lasts.
    if (karotZoomed_)
        return;
    ApplySpanToTimeAxis();
}

void TChartKarotMidiChildForm::ApplySpanToTimeAxis() {
    QMutexLocker lock(&karotChartLock_);
    timeAutomatic_ = false;
    // Span 0 means automatic: FollowAllPoints sets the range at the next replot.
    if (karotSpanIndex_ == 0) {
        timeAutomatic_ = true;
        RequestReplot();
        return;
    }
    QCPGraph* marker = series_[kTimeMarkerSeries];
    // Without a marker there is nothing to anchor the window; timeAutomatic_ has already been
    // cleared, so the axis stays where it is.
    if (marker->data()->isEmpty())
        return;
    bool found = false;
    const double latest = marker->getKeyRange(found).upper;
    double minimum = 0, maximum = 0;
    // The axis changes only when KarotTimeWindow accepts the span and the marker time.
    if (found && KarotTimeWindow(karotSpanIndex_, latest, minimum, maximum)) {
        chart_->yAxis->setRange(minimum, maximum);
        RequestReplot();
    }
}

void TChartKarotMidiChildForm::FollowAllPoints() {
    // Automatic scaling: the time axis spans every point of every series (zoomed: as the operator
    // put it).
    if (!timeAutomatic_ || karotZoomed_)
        return;
    bool any = false;
    QCPRange all;
    for (QCPGraph* graph : series_) {
        bool found = false;
        const QCPRange keys = graph->getKeyRange(found);
        if (!found)
            continue;
        // Starts with the first series that has points, then widens to the union of all series'
        // time ranges.
        all =
            any ? QCPRange(std::min(all.lower, keys.lower), std::max(all.upper, keys.upper)) : keys;
        any = true;
    }
    if (!any)
        return;
    // Points that all share one time get a window 1 s wider on each side: all points at t give t -
    // 1/86400 to t + 1/86400.
    if (all.size() <= 0)
        all = QCPRange(all.lower - 1.0 / kSecondsPerDay, all.upper + 1.0 / kSecondsPerDay);
    chart_->yAxis->setRange(all);
}

void TChartKarotMidiChildForm::SetKarotSpan(int index) {
    QMutexLocker lock(&karotChartLock_);
    // An index outside 0 to kKarotSpanCount - 1 is ignored and leaves the current span.
    if (index < 0 || index >= kKarotSpanCount)
        return;
    karotSpanIndex_ = index;
    // Without a marker or while zoomed, the index is only stored and takes effect at the next
    // marker or after the zoom is undone.
    if (!karotZoomed_ && !series_[kTimeMarkerSeries]->data()->isEmpty())
        ApplySpanToTimeAxis();
}

// ---- horizontal axis ----

void TChartKarotMidiChildForm::ApplyKarotPercentAxis(int span, bool logarithmic, float minimum,
                                                     float maximum) {
    QMutexLocker lock(&karotChartLock_);
    // The span is applied even when the bounds below are rejected.
    SetKarotSpan(span);
    // Written as a negation so that NaN bounds are rejected too; equal bounds are accepted.
    if (!(maximum >= minimum)) {
        ShowInformation(QStringLiteral("Ошибка границ"),
                        QStringLiteral("Максимальное значение оси Y должно \nбыть больше "
                                       "минимального значения."));
        return;
    }
    chart_->xAxis->setRange(minimum, maximum);
    SetPercentLogarithmic(logarithmic);
    // Tells the zoom helper about the percentage axis's new range.
    zoom_->RebaseAxis(chart_->xAxis);
}

void TChartKarotMidiChildForm::SetPercentLogarithmic(bool on) {
    QMutexLocker lock(&karotChartLock_);
    SetAxisScale(chart_->xAxis, on, PercentLabel);
    RequestReplot();
}

double TChartKarotMidiChildForm::TimeMinimum() const {
    // Times are day counts, the same units as DayCountFromDateTime.
    return chart_->yAxis->range().lower;
}

double TChartKarotMidiChildForm::TimeMaximum() const {
    return chart_->yAxis->range().upper;
}

double TChartKarotMidiChildForm::PercentMinimum() const {
    return chart_->xAxis->range().lower;
}

double TChartKarotMidiChildForm::PercentMaximum() const {
    return chart_->xAxis->range().upper;
}

bool TChartKarotMidiChildForm::PercentLogarithmic() const {
    return chart_->xAxis->scaleType() == QCPAxis::stLogarithmic;
}

// ---- zoom, pan, readout ----

void TChartKarotMidiChildForm::ChartZoom(const QRect& pixels) {
    zoom_->ZoomToRect(pixels);
}

void TChartKarotMidiChildForm::ChartUndoZoom() {
    zoom_->UndoZoom();
}

void TChartKarotMidiChildForm::StartPan(QMouseEvent* event) {
    // The right button drags the time axis up and down; the horizontal axis stays.
    if (event->button() != Qt::RightButton)
        return;
    panning_ = true;
    panMoved_ = false;
    panStartPixel_ = event->pos().y();
    // The starting range is kept so each move shifts from it rather than from the previous move.
    panStartLower_ = chart_->yAxis->range().lower;
    panStartUpper_ = chart_->yAxis->range().upper;
}

void TChartKarotMidiChildForm::Pan(QMouseEvent* event) {
    // The right button was released without a release event reaching here, so the pan ends.
    if (!(event->buttons() & Qt::RightButton)) {
        panning_ = false;
        return;
    }
    QMutexLocker lock(&karotChartLock_);
    // A hand's tremble is a click, not a pan.
    if (std::abs(event->pos().y() - panStartPixel_) > 3)
        panMoved_ = true;
    if (!panMoved_)
        return;
    QCPAxis* time = chart_->yAxis;
    // The shift is the time between the start pixel and the current pixel, applied to the starting
    // range, so a drag back to the start restores the original range exactly.
    const double shift = time->pixelToCoord(panStartPixel_) - time->pixelToCoord(event->pos().y());
    time->setRange(panStartLower_ + shift, panStartUpper_ + shift);
    // A pan leaves automatic scaling, so the next replot does not pull the axis back.
    timeAutomatic_ = false;
    RequestReplot();
}

void TChartKarotMidiChildForm::EndPan(QMouseEvent* event) {
    // Only a right-button press and release within 3 pixels counts as a click.
    const bool click = panning_ && !panMoved_ && event->button() == Qt::RightButton;
    panning_ = false;
    // A right click that did not move the time axis opens the context menu.
    if (click)
        contextMenu_->popup(chart_->mapToGlobal(event->pos()));
}

void TChartKarotMidiChildForm::ChartMouseMove(const QPoint& pixel) {
    QMutexLocker lock(&karotChartLock_);
    // The chart is flat: no three-dimensional offset shifts the point.
    if (!chart_->axisRect()->rect().contains(pixel))
        return;
    // Both coordinates are converted with series 0's axes, which every series shares.
    QCPGraph* first = series_[0];
    const double time = first->keyAxis()->pixelToCoord(pixel.y());
    const double value = first->valueAxis()->pixelToCoord(pixel.x());
    status_->SetPanelText(0, KarotTimeReadoutText(time));
    status_->SetPanelText(1, KarotPercentReadoutText(value));
}

QString TChartKarotMidiChildForm::StatusPanelText(int panel) const {
    // The text last set on that panel, or left there when the mouse went outside the plot area.
    return status_->PanelText(panel);
}
