#pragma once

#include "ui/windowbase/WindowLink.h"

#include <QObject>

#include <functional>

class QAction;
class QTimer;
class TSpectrumSeriesSink;

// Where a range of a window's table lies on the spectrum chart: its codes and its colour.
struct TChartRange {
    int FirstCode = 0;
    int LastCode = 0;
    quint32 Colour = 0;
};

// The spectrum chart's side of a window that edits a table of ranges. Range i has series
// GroupSeries + i of the window's block, where the operator shows and clears it; while a scan
// runs, the timer GrafUpdateTimer redraws every range on the temporary block kTempGroupSeries.
// Nothing is drawn while no chart is set.
class TRangeChartActions : public QObject {
    Q_OBJECT
public:
    struct Table {
        // The first series of the window's block.
        int GroupSeries = 0;
        // How many ranges have a series.
        std::function<int()> Count;
        // Range i's codes and colour.
        std::function<TChartRange(int)> Range;
        // The selected row (negative: none).
        std::function<int()> Selected;
        // Showing all ranges and the live redraw begin this many codes after a range's start.
        int AllFirstCodeOffset = 0;
    };

    static constexpr int kRedrawIntervalMs = 250;

    // The timer is created as a child of `owner`, which finds it by name.
    TRangeChartActions(QObject* owner, Table table);

    void SetChart(TSpectrumSeriesSink* chart);
    // Runs the four actions' commands; each action is disabled while its command runs.
    void Connect(QAction* showSelected, QAction* clearSelected, QAction* showAll,
                 QAction* clearAll);
    QTimer* Timer() const { return timer_; }

    void ShowSelected();
    void ClearSelected();
    void ShowAll();
    void ClearAll();
    // One tick of GrafUpdateTimer: the temporary block cleared, every range drawn on it afresh.
    void Redraw();

private:
    void ShowRange(int series, int range, int firstCodeOffset);

    Table table_;
    TWindowLink<TSpectrumSeriesSink> chart_;
    QTimer* timer_ = nullptr;
};
