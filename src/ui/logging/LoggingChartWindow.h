#pragma once

#include "core/logging/KarotChartAxes.h"
#include "core/logging/KarotChartSink.h"
#include "ui/windowbase/MidiChildForm.h"

#include <QRecursiveMutex>

class QCPGraph;
class QCustomPlot;
class QMenu;
class TKarotDataActions;
class TChartZoom;
class TStatusPanelBar;

// The logging chart "График каротажа": the logging run drawn as a well log. The horizontal axis
// carries the percentage (or the intensity) of each logged range, the vertical axis carries time
// growing downwards. Range k of the logging table draws in series k (0 ... 29); series 30 is the
// time marker: each marker point moves the visible time span (Series31AfterAdd).
//
// The logging cycle fills the series through TKarotChartSink; the settings window chooses the
// span (SetKarotSpan) and the horizontal axis (ApplyKarotPercentAxis) through TKarotChartAxes,
// holding KarotChartLock
// around its calls. A zoom (a rectangle dragged to the lower right) freezes the time axis until it
// is undone (a rectangle dragged to the upper left); the right mouse button pans the time axis.
// Times are day counts (core/text/DayCount.h); the series keep their keys in time order, so a
// redraw touches only the points in view.
class TChartKarotMidiChildForm : public TMidiChildForm,
                                 public TKarotChartSink,
                                 public TKarotChartAxes {
    Q_OBJECT
public:
    // The settings window's page that follows this window's activation ("График каротажа").
    static constexpr int kSettingsPage = 3;
    static constexpr int kSeriesCount = 31;
    static constexpr int kTimeMarkerSeries = 30;
    // The horizontal axis at creation: logarithmic, 0.00001 ... 100.
    static constexpr double kDesignPercentMinimum = 0.00001;
    static constexpr double kDesignPercentMaximum = 100.0;

    explicit TChartKarotMidiChildForm(QWidget* parent = nullptr);
    ~TChartKarotMidiChildForm() override;

    // Guards the span, the zoom state and the axis changes; the settings window's handlers that
    // change this chart hold it around their calls.
    QRecursiveMutex& KarotChartLock() override { return karotChartLock_; }
    int KarotSpanIndex() const override { return karotSpanIndex_; }
    bool KarotZoomed() const { return karotZoomed_; }

    // The visible time span, an index of KarotSpanItems (0 automatic). The time axis follows it
    // at once when there are marker points and the chart is not zoomed, and at every marker
    // point after.
    void SetKarotSpan(int index) override;
    // Span and horizontal axis together. Bounds with maximum >= minimum are applied with the
    // logarithmic flag; others give the "Ошибка границ" box and leave the axis as it was.
    void ApplyKarotPercentAxis(int span, bool logarithmic, float minimum, float maximum) override;
    // The horizontal axis becomes logarithmic or linear, its bounds kept.
    void SetPercentLogarithmic(bool on) override;

    // TKarotChartSink: the logging cycle's access to the series. Colours are taken as opaque.
    void AddRangePoint(int series, double x, double time, quint32 argb) override;
    void AddTimeMarker(double time) override;
    int PointCount(int series) const override;
    void DeleteFirstPoint(int series) override;
    void ClearAllSeries() override;

    // A marker point was added: moves the time axis by the span unless the chart is zoomed.
    void Series31AfterAdd();
    // Zoom into a rectangle of the plot (pixels), and back.
    void ChartZoom(const QRect& pixels);
    void ChartUndoZoom();
    // The mouse readout for a point of the chart, in the chart's pixels: inside the plotting
    // rectangle panel 0 shows the time and panel 1 the value there; outside they keep their text.
    void ChartMouseMove(const QPoint& pixel);

    // "Открыть данные каротажа..." and "Экспорт в CSV...", on the chart's context menu (a right
    // click that does not pan) and on the main menu "Каротаж".
    TKarotDataActions* KarotData() const { return karotData_; }
    QMenu* ContextMenu() const { return contextMenu_; }

    QCustomPlot* Chart() const { return chart_; }
    // The axes as they stand (the time axis as of the last redraw when it scales automatically).
    double TimeMinimum() const;
    double TimeMaximum() const;
    double PercentMinimum() const;
    double PercentMaximum() const;
    bool PercentLogarithmic() const;
    QString StatusPanelText(int panel) const;

private:
    void BuildChart();
    void ApplySpanToTimeAxis();
    void FollowAllPoints();
    void RequestReplot();
    void StartPan(QMouseEvent* event);
    void Pan(QMouseEvent* event);
    void EndPan(QMouseEvent* event);

    QRecursiveMutex karotChartLock_;
    int karotSpanIndex_ = 0;
    bool karotZoomed_ = false;
    bool timeAutomatic_ = true;

    QCustomPlot* chart_ = nullptr;
    TChartZoom* zoom_ = nullptr;
    TStatusPanelBar* status_ = nullptr;
    QCPGraph* series_[kSeriesCount] = {};
    TKarotDataActions* karotData_ = nullptr;
    QMenu* contextMenu_ = nullptr;
    bool panning_ = false;
    bool panMoved_ = false;
    int panStartPixel_ = 0;
    double panStartLower_ = 0;
    double panStartUpper_ = 0;
};
