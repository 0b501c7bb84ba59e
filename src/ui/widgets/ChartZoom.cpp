/*
 * Turns a rectangle dragged on the plot into an animated zoom of two axes. The selection
 * rectangle's accepted signal reaches OnSelectionRect, which picks ZoomToRect or UndoZoom by the
 * direction of the drag. ZoomToRect records start and target bounds for each axis and starts the
 * timer, and each tick runs Step to move the axes part of the way. Base bounds are saved only on
 * the first zoom of a chain, so UndoZoom returns to the view from before it unless RebaseAxis or
 * Forget changed that.
 */
#include "ui/widgets/ChartZoom.h"

#include <qcustomplot.h>

#include <QMutexLocker>
#include <QTimer>

#include <cmath>

namespace {

constexpr int kMinimumZoomPixels = 5;

// On a logarithmic axis with both ends positive this interpolates the logarithms: from 1 to 1000
// at t 0.5 gives about 31.6, the middle in decades, not 500.5.
double Between(double from, double to, double t, bool logarithmic) {
    if (logarithmic && from > 0 && to > 0)
        return std::exp(std::log(from) + (std::log(to) - std::log(from)) * t);
    return from + (to - from) * t;
}

} // namespace

TChartZoom::TChartZoom(QCustomPlot* chart, QCPAxis* horizontal, QCPAxis* vertical)
    : QObject(chart), chart_(chart), animation_(new QTimer(this)) {
    axes_[0].axis = horizontal;
    axes_[1].axis = vertical;
    animation_->setInterval(kStepMs);
    connect(animation_, &QTimer::timeout, this, &TChartZoom::Step);
    // In custom mode a drag only draws the rectangle and emits accepted, and the library itself
    // neither zooms nor selects.
    chart_->setSelectionRectMode(QCP::srmCustom);
    connect(chart_->selectionRect(), &QCPSelectionRect::accepted, this,
            [this](const QRect& rect, QMouseEvent*) { OnSelectionRect(rect); });
}

void TChartZoom::OnSelectionRect(const QRect& rect) {
    const int dx = rect.right() - rect.left();
    const int dy = rect.bottom() - rect.top();
    // A drag under 5 pixels in both directions, such as a 3 by 2 click, does nothing; a 10 by 2
    // drag still counts.
    if (std::abs(dx) < kMinimumZoomPixels && std::abs(dy) < kMinimumZoomPixels)
        return;
    // Only a drag to the lower right zooms, and every other direction undoes. A flat 10 by 0 drag
    // has dy 0, so it undoes.
    if (dx > 0 && dy > 0)
        ZoomToRect(rect.normalized());
    else
        UndoZoom();
}

void TChartZoom::ZoomToRect(const QRect& pixels) {
    // Without SetLock the mutex is null and the locker does nothing.
    QMutexLocker lock(lock_);
    const double horizontal[2] = {axes_[0].axis->pixelToCoord(pixels.left()),
                                  axes_[0].axis->pixelToCoord(pixels.right())};
    // Pixel y grows downward, so the bottom edge maps to the lower value; the min and max below
    // order each pair anyway.
    const double vertical[2] = {axes_[1].axis->pixelToCoord(pixels.bottom()),
                                axes_[1].axis->pixelToCoord(pixels.top())};
    const double* targets[2] = {horizontal, vertical};
    for (int i = 0; i < 2; ++i) {
        AxisZoom& zoom = axes_[i];
        const QCPRange now = zoom.axis->range();
        if (!zoomed_)
            zoom.base = {now.lower, now.upper};
        zoom.from = {now.lower, now.upper};
        zoom.to = {std::min(targets[i][0], targets[i][1]), std::max(targets[i][0], targets[i][1])};
    }
    zoomed_ = true;
    // The start bounds are the axes' current range, so a zoom begun mid-animation goes on from
    // where the axes stand.
    step_ = 0;
    animation_->start();
    emit Zoomed();
}

void TChartZoom::Step() {
    QMutexLocker lock(lock_);
    ++step_;
    // With 20 steps the first tick gives t 0.05 and the twentieth gives t 1, which reaches the
    // target.
    const double t = double(step_) / kSteps;
    for (AxisZoom& zoom : axes_) {
        const bool logarithmic = zoom.axis->scaleType() == QCPAxis::stLogarithmic;
        zoom.axis->setRange(Between(zoom.from.lower, zoom.to.lower, t, logarithmic),
                            Between(zoom.from.upper, zoom.to.upper, t, logarithmic));
    }
    if (step_ >= kSteps)
        animation_->stop();
    Replot();
}

void TChartZoom::Replot() {
    if (replot_)
        replot_();
    else
        chart_->replot(QCustomPlot::rpQueuedReplot);
}

void TChartZoom::UndoZoom() {
    QMutexLocker lock(lock_);
    // Stopping first keeps a pending tick from moving the axes away from the restored bounds; it
    // stops even when not zoomed.
    animation_->stop();
    if (!zoomed_)
        return;
    zoomed_ = false;
    for (AxisZoom& zoom : axes_)
        zoom.axis->setRange(zoom.base.lower, zoom.base.upper);
    Replot();
    emit ZoomUndone();
}

// The axes are left as they are and nothing is replotted; the next zoom then saves the current
// range as its base.
void TChartZoom::Forget() {
    animation_->stop();
    zoomed_ = false;
}

void TChartZoom::RebaseAxis(QCPAxis* axis) {
    for (AxisZoom& zoom : axes_) {
        if (zoom.axis != axis)
            continue;
        const QCPRange now = axis->range();
        // Setting the start and target too means that a running animation holds this axis at its
        // new range.
        zoom.base = zoom.from = zoom.to = {now.lower, now.upper};
    }
}
