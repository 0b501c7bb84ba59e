#pragma once

#include "core/cycle/CycleOutput.h"
#include "core/gaz/GazAppend.h"

#include <memory>

class TKarotChartSink;
class TKarotRun;
class TKarotRunView;

// Registers the ranges' outputs with a run, in the order they get every record: the logging
// chart, the ranges grid, the run's .gaz file (the logging session registers the others after
// them). chart is the chart pointer as its owner holds it (the chart may come after the run);
// the outputs read it at every cycle.
void AddKarotOutputs(TKarotRun& run, TKarotChartSink* const& chart, TKarotRunView& view);

// One point per logged range (InKarot 1, series 0 ... 29) at the cycle's time, the percentage on
// x (the smoothed intensity with "Интенсивность по оси Х"), in the range's colour; then the time
// marker; then every range series at kKarotSeriesPointLimit points loses its oldest point.
class TKarotChartOutput : public TCycleOutput {
public:
    explicit TKarotChartOutput(TKarotChartSink* const& chart) : chart_(chart) {}
    void Take(const TCycleRecord& result) override;

private:
    TKarotChartSink* const& chart_;
};

// The percentage (cut to 5 decimals) and the intensity of every logged range among the first 30
// in its row of the ranges grid.
class TKarotGridOutput : public TCycleOutput {
public:
    explicit TKarotGridOutput(TKarotRunView& view) : view_(view) {}
    void Take(const TCycleRecord& result) override;

private:
    TKarotRunView& view_;
};

// One .gaz record per cycle (the percentages of the first 18 ranges) appended to the run's data
// file in its folder. A record that is not safely stored shows the status text
// kKarotWriteFailedText at every cycle; when the file cannot be opened also the box
// "Невозможно создать файл", at most one at a time and without blocking: the cycles go on while
// it stands and each tries the file again.
class TKarotFileOutput : public TCycleOutput {
public:
    TKarotFileOutput(const TKarotRun& run, TKarotRunView& view, TGazFileSync sync = SyncFileToDisk);
    void Take(const TCycleRecord& result) override;

private:
    const TKarotRun& run_;
    TKarotRunView& view_;
    TGazFileSync sync_;
    // Shared with the box's closing, which may come after the output has gone.
    std::shared_ptr<bool> boxOpen_ = std::make_shared<bool>(false);
};
