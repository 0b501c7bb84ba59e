/*
 * Feeds each cycle's record to three outputs in the order they were registered. The chart output
 * plots the shown, logged ranges and trims old points. The grid output writes their cells. The
 * file output appends one .gaz record and reports a failure through the view and a single
 * non-blocking box.
 */
#include "core/logging/KarotOutputs.h"

#include "core/gaz/GazRecord.h"
#include "core/logging/KarotChartSink.h"
#include "core/logging/KarotRunView.h"
#include "core/logging/LoggingRun.h"
#include "core/logging/LoggingTable.h"
#include "core/message/MessageService.h"
#include "core/text/DayCount.h"
#include "core/text/DecimalCut.h"
#include "core/text/FloatText.h"

#include <algorithm>
#include <array>

namespace {

const QString kCannotOpenDataFile = QStringLiteral("Невозможно создать файл");

// The ranges that have a series on the chart and a row in the grid.
int ShownRanges(const TCycleRecord& result) {
    // The chart's series count caps the ranges, so a record with more ranges than series shows
    // only the first ones.
    return std::min(int(result.Ranges.size()), int(TKarotChartSink::kRangeSeries));
}

} // namespace

void AddKarotOutputs(TKarotRun& run, TKarotChartSink* const& chart, TKarotRunView& view) {
    run.AddOutput(std::make_unique<TKarotChartOutput>(chart));
    run.AddOutput(std::make_unique<TKarotGridOutput>(view));
    run.AddOutput(std::make_unique<TKarotFileOutput>(run, view));
}

void TKarotChartOutput::Take(const TCycleRecord& result) {
    // The pointer is read through its owner's reference at each cycle, so a chart created after
    // the run is picked up, and a cycle without a chart does nothing.
    if (!chart_)
        return;
    TKarotChartSink& chart = *chart_;
    const double time = DayCountFromDateTime(result.Time);
    const int series = ShownRanges(result);
    for (int i = 0; i < series; ++i) {
        const TKarotRangeResult& range = result.Ranges[size_t(i)];
        if (!range.InKarot)
            continue;
        const double x = result.Settings.IntensityOnX ? range.Intensity : range.Percent;
        chart.AddRangePoint(i, x, time, KarotChartArgb(range.Color));
    }
    chart.AddTimeMarker(time);
    // Trimming checks every shown series, logged or not, after this cycle's points are added, so a
    // series that has reached the limit loses its oldest point once per cycle.
    for (int m = 0; m < series; ++m) {
        if (chart.PointCount(m) >= kKarotSeriesPointLimit)
            chart.DeleteFirstPoint(m);
    }
}

void TKarotGridOutput::Take(const TCycleRecord& result) {
    const int rows = ShownRanges(result);
    for (int i = 0; i < rows; ++i) {
        const TKarotRangeResult& range = result.Ranges[size_t(i)];
        if (!range.InKarot)
            continue;
        view_.SetGridCell(i, kKarotColPercent, FormatGeneral(CutDecimals(range.Percent, 5)));
        view_.SetGridCell(i, kKarotColIntensity, FormatGeneral(range.Intensity));
    }
}

TKarotFileOutput::TKarotFileOutput(const TKarotRun& run, TKarotRunView& view, TGazFileSync sync)
    : run_(run), view_(view), sync_(sync) {}

void TKarotFileOutput::Take(const TCycleRecord& result) {
    // Slots past the recorded ranges stay 0, so a table with fewer ranges than kGazPercentSlots
    // writes zeros there.
    std::array<float, kGazPercentSlots> percents{};
    const int recorded = std::min(int(result.Ranges.size()), kGazPercentSlots);
    for (int n = 0; n < recorded; ++n)
        percents[size_t(n)] = result.Ranges[size_t(n)].Percent;
    const QByteArray record =
        EncodeGazRecord(MakeGazRecord(result.Time, percents.data(), recorded));

    const TGazAppendResult written = AppendGazRecord(run_.FilePath(), record, sync_);
    if (written == TGazAppendResult::Written)
        return;
    view_.SetStatusText(kKarotWriteFailedText);
    // Only a file that cannot be opened raises the box, and the flag allows one box at a time. The
    // close callback holds its own copy of the shared pointer, so it can reset the flag even after
    // this output is gone.
    if (written == TGazAppendResult::CannotOpen && !*boxOpen_) {
        *boxOpen_ = true;
        Messages().ShowNonBlocking(MessageKind::Plain, kKarotCaption, kCannotOpenDataFile,
                                   [open = boxOpen_] { *open = false; });
    }
}
