/*
 * Redraws a .gaz file on the logging chart, reading it in chunks and handing each sample to
 * TGazChartPlot. The plot either draws every sample at once or gathers groups of groupSize_
 * samples and, per logged range, draws only the group's lowest and highest values in time order.
 * Finish must follow the last Add, or the last partial group is never drawn.
 */
#include "core/gaz/GazChartPlot.h"

#include "core/logging/LoggingRun.h"
#include "core/logging/LoggingTable.h"
#include "core/text/DayCount.h"

#include <algorithm>

namespace {

constexpr qint64 kChunkRecords = 4096;

} // namespace

TGazChartPlot::TGazChartPlot(TKarotChartSink& chart, qint64 recordCount) : chart_(chart) {
    // Only slots that the logging table, the record and the chart all have are drawn.
    const int count = std::min({KarotCount(), kGazPercentSlots, TKarotChartSink::kRangeSeries});
    for (int n = 0; n < count; ++n) {
        if (KarotInKarot(n) == 1)
            ranges_.push_back({n, KarotChartArgb(KarotColor(n)), {}, {}});
    }
    // A group gives at most two points per range.
    if (recordCount > kKarotSeriesPointLimit) {
        const qint64 groups = kKarotSeriesPointLimit / 2;
        // Rounding up keeps the group count within half the limit: with a limit of 10000, 12001
        // records give groups of 3, so 4001 groups and at most 8002 points per range.
        groupSize_ = (recordCount + groups - 1) / groups;
    }
}

void TGazChartPlot::Add(const TGazSample& sample) {
    const double time = DayCountFromDateTime(sample.Date, sample.Time);
    if (groupSize_ == 1) {
        for (const TRange& range : ranges_)
            chart_.AddRangePoint(range.Slot, sample.Percent[size_t(range.Slot)], time, range.Argb);
        chart_.AddTimeMarker(time);
        return;
    }
    // A running sample number, so that Finish can draw the two extremes in the order they came.
    ++order_;
    for (TRange& range : ranges_) {
        const TExtreme here{time, sample.Percent[size_t(range.Slot)], order_};
        // A group's first sample resets both extremes; on equal values the earlier sample stays.
        if (inGroup_ == 0 || here.Value < range.Lowest.Value)
            range.Lowest = here;
        if (inGroup_ == 0 || here.Value > range.Highest.Value)
            range.Highest = here;
    }
    groupTime_ = time;
    if (++inGroup_ == groupSize_)
        Finish();
}

void TGazChartPlot::Finish() {
    if (inGroup_ == 0)
        return;
    for (const TRange& range : ranges_) {
        TExtreme first = range.Lowest;
        TExtreme second = range.Highest;
        // The extreme that came first is drawn first, so the series stays in time order.
        if (second.Order < first.Order)
            std::swap(first, second);
        chart_.AddRangePoint(range.Slot, first.Value, first.Time, range.Argb);
        // When one sample is both lowest and highest (a flat group, or a group of one) only one
        // point is drawn.
        if (second.Order != first.Order)
            chart_.AddRangePoint(range.Slot, second.Value, second.Time, range.Argb);
    }
    // The group gets one time marker, at its last sample's time.
    chart_.AddTimeMarker(groupTime_);
    inGroup_ = 0;
}

TGazDrawing DrawGazOnChart(const QString& gazFileName, TKarotChartSink& chart,
                           const std::function<void(qint64, qint64)>& progress) {
    TGazDrawing result;
    TGazReader reader(gazFileName);
    if (!reader.Open()) {
        result.Error = reader.ErrorText();
        return result;
    }
    // Cleared only after the file opened, so a file that cannot be opened leaves the chart
    // untouched.
    chart.ClearAllSeries();
    TGazChartPlot plot(chart, reader.RecordCount());
    QList<TGazSample> samples;
    while (!reader.AtEnd()) {
        samples.clear();
        if (!reader.ReadChunk(kChunkRecords, samples)) {
            result.Error = reader.ErrorText();
            // Samples drawn before a read error stay, and the open group is still drawn by Finish
            // below.
            break;
        }
        for (const TGazSample& sample : samples)
            plot.Add(sample);
        result.Records += samples.size();
        if (progress)
            progress(reader.RecordsRead(), reader.RecordCount());
    }
    plot.Finish();
    result.BadRecords = reader.BadRecordCount();
    result.TrailingBytes = reader.TrailingBytes();
    result.Problems = reader.Problems();
    return result;
}
