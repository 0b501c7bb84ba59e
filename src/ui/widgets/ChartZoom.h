#pragma once

#include <QObject>
#include <QRect>

#include <functional>

class QCPAxis;
class QCustomPlot;
class QRecursiveMutex;
class QTimer;

// Zooming a chart by dragging a rectangle: dragged towards the lower right it zooms into the
// rectangle, moving the bounds there in 20 animated steps; dragged towards the left or upwards it
// undoes the zoom, restoring the bounds from before the first zoom. A tiny rectangle (a click) is
// ignored. Logarithmic axes move evenly in decades.
class TChartZoom : public QObject {
    Q_OBJECT
public:
    static constexpr int kSteps = 20;
    static constexpr int kStepMs = 10;

    // Takes over the chart's selection rectangle for the two axes.
    TChartZoom(QCustomPlot* chart, QCPAxis* horizontal, QCPAxis* vertical);

    void ZoomToRect(const QRect& pixels);
    void UndoZoom();
    bool IsZoomed() const { return zoomed_; }
    // The bounds were set anew from outside: they are what a later undo returns to, and a running
    // animation stops.
    void Forget();
    // One axis was set anew while zoomed: an undo returns it to its new bounds.
    void RebaseAxis(QCPAxis* axis);
    // A chart drawn from other threads too: the zoom holds its lock while it moves the axes.
    void SetLock(QRecursiveMutex* lock) { lock_ = lock; }
    // A chart with its own way of asking for a redraw (a queued replot by default).
    void SetReplot(std::function<void()> replot) { replot_ = std::move(replot); }

signals:
    void Zoomed();
    void ZoomUndone();

private:
    void OnSelectionRect(const QRect& rect);
    void Step();
    void Replot();

    struct Bounds {
        double lower = 0;
        double upper = 0;
    };
    struct AxisZoom {
        QCPAxis* axis = nullptr;
        Bounds base, from, to;
    };

    QCustomPlot* chart_;
    QRecursiveMutex* lock_ = nullptr;
    std::function<void()> replot_;
    AxisZoom axes_[2];
    QTimer* animation_;
    int step_ = 0;
    bool zoomed_ = false;
};
