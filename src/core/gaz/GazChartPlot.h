#pragma once

#include "core/gaz/GazReader.h"
#include "core/logging/KarotChartSink.h"

#include <QList>
#include <QString>

#include <functional>
#include <vector>

// A finished run's data drawn again on the logging chart: slot n of every record is the
// percentage of range n of the current logging table, drawn in series n in that range's colour
// when the range is logged (InKarot 1), as the logging cycle drew it; each record also gets its
// time marker. Records are taken in file order.
//
// The chart keeps as many points per range as a run leaves on it (kKarotSeriesPointLimit). A
// longer file is drawn in groups of consecutive records: per range the lowest and the highest
// percentage of a group, at their own times, so that no peak of a gas show is lost.
class TGazChartPlot {
public:
    TGazChartPlot(TKarotChartSink& chart, qint64 recordCount);

    void Add(const TGazSample& sample);
    // Draws the group still open; call once after the last sample.
    void Finish();

    // Records per group (1: every record is drawn as it is).
    qint64 GroupSize() const { return groupSize_; }

private:
    struct TExtreme {
        double Time = 0;
        float Value = 0;
        qint64 Order = 0;
    };
    struct TRange {
        int Slot = 0;
        quint32 Argb = 0;
        TExtreme Lowest;
        TExtreme Highest;
    };

    TKarotChartSink& chart_;
    std::vector<TRange> ranges_;
    qint64 groupSize_ = 1;
    qint64 inGroup_ = 0;
    qint64 order_ = 0;
    double groupTime_ = 0;
};

struct TGazDrawing {
    qint64 Records = 0;       // records drawn
    qint64 BadRecords = 0;    // records left out because they make no sense
    qint64 TrailingBytes = 0; // bytes of an incomplete last record, not read
    QList<TGazProblem> Problems;
    QString Error; // the file could not be opened or read
};

// Empties the chart and draws the file on it. A file that cannot be opened leaves the chart as
// it was. `progress` (optional) is told the records read so far and the record count after
// every chunk.
TGazDrawing DrawGazOnChart(const QString& gazFileName, TKarotChartSink& chart,
                           const std::function<void(qint64, qint64)>& progress = {});
