/*
 * Ties a window's table of ranges to blocks of spectrum chart series: row i of the table draws
 * into series GroupSeries + i through ShowRange, which asks the table for the row's codes and
 * colour and appends the scanned points to that series. Connect binds the four show and clear
 * commands to actions, and Redraw is the timer's tick, which rebuilds the temporary block
 * kTempGroupSeries from every row. SetChart has to be called before anything is drawn; while the
 * chart is null every command returns at once.
 */
#include "ui/spectrum/RangeChartActions.h"

#include "core/spectrum/SpectrumSeries.h"
#include "ui/spectrum/ChartLocked.h"
#include "ui/windowbase/ActionGuard.h"

#include <QAction>
#include <QTimer>

TRangeChartActions::TRangeChartActions(QObject* owner, Table table)
    : QObject(owner), table_(std::move(table)) {
    timer_ = new QTimer(owner);
    timer_->setObjectName(QStringLiteral("GrafUpdateTimer"));
    timer_->setInterval(kRedrawIntervalMs);
    connect(timer_, &QTimer::timeout, this, &TRangeChartActions::Redraw);
}

void TRangeChartActions::SetChart(TSpectrumSeriesSink* chart) {
    chart_ = chart;
}

void TRangeChartActions::Connect(QAction* showSelected, QAction* clearSelected, QAction* showAll,
                                 QAction* clearAll) {
    const std::pair<QAction*, void (TRangeChartActions::*)()> commands[] = {
        {showSelected, &TRangeChartActions::ShowSelected},
        {clearSelected, &TRangeChartActions::ClearSelected},
        {showAll, &TRangeChartActions::ShowAll},
        {clearAll, &TRangeChartActions::ClearAll},
    };
    for (const auto& entry : commands) {
        // The array of commands is local to Connect, so each lambda captures its action and member
        // pointer by value to keep them after Connect returns.
        connect(entry.first, &QAction::triggered, this,
                [this, action = entry.first, command = entry.second] {
                    TActionGuard running(action);
                    (this->*command)();
                });
    }
}

// Does not test chart_; every caller tests it first. Example: a range with FirstCode 100 and
// offset 2 draws codes 102 ... LastCode.
void TRangeChartActions::ShowRange(int series, int range, int firstCodeOffset) {
    const TChartRange where = table_.Range(range);
    chart_->ShowPointsInSeries(series, where.FirstCode + firstCodeOffset, where.LastCode,
                               where.Colour);
}

void TRangeChartActions::ShowSelected() {
    const int row = table_.Selected();
    if (!chart_ || row < 0 || row >= table_.Count())
        return;
    ShowRange(table_.GroupSeries + row, row, 0);
}

void TRangeChartActions::ClearSelected() {
    const int row = table_.Selected();
    if (!chart_ || row < 0 || row >= kGroupSeriesCount)
        return;
    chart_->ClearSeries(table_.GroupSeries + row);
}

void TRangeChartActions::ShowAll() {
    if (!chart_)
        return;
    // The lock is held across the loop so no other drawing can slip in between two series.
    TChartLocked locked(chart_);
    const int count = table_.Count();
    for (int i = 0; i < count; ++i)
        ShowRange(table_.GroupSeries + i, i, table_.AllFirstCodeOffset);
}

void TRangeChartActions::ClearAll() {
    if (!chart_)
        return;
    TChartLocked locked(chart_);
    // Clears the whole block of kGroupSeriesCount series, not only the first Count, so series
    // beyond the table's current count are emptied too.
    for (int s = table_.GroupSeries; s < table_.GroupSeries + kGroupSeriesCount; ++s)
        chart_->ClearSeries(s);
}

void TRangeChartActions::Redraw() {
    if (!chart_)
        return;
    TChartLocked locked(chart_);
    timer_->stop();
    // ShowPointsInSeries appends without clearing, so the block is emptied first or each tick
    // would pile points onto the last.
    for (int s = kTempGroupSeries; s < kTempGroupSeries + kGroupSeriesCount; ++s)
        chart_->ClearSeries(s);
    const int count = table_.Count();
    for (int i = 0; i < count; ++i) {
        chart_->ClearSeries(kTempGroupSeries + i);
        ShowRange(kTempGroupSeries + i, i, table_.AllFirstCodeOffset);
    }
    // The timer is restarted only after drawing, so the next tick comes a full interval after this
    // one ends.
    timer_->start();
}
