/*
 * Add turns each sample's moment into epoch seconds through one TGazLocalClock shared across
 * chunks. Finish derives the count, the first and last moments, the median step and the gaps.
 */
#include "core/gaz/GazSummary.h"

#include <algorithm>

void TGazSummaryBuilder::Add(const QList<TGazSample>& samples) {
    for (const TGazSample& sample : samples)
        moments.append({sample.Number, sample.Date, sample.Time,
                        clock.SecondsSinceEpoch(sample.Date, sample.Time)});
}

TGazSummary TGazSummaryBuilder::Finish() const {
    TGazSummary summary;
    summary.Records = moments.size();
    if (moments.isEmpty())
        return summary;
    summary.First = moments.first();
    summary.Last = moments.last();
    if (moments.size() < 2)
        return summary;

    QList<qint64> steps;
    steps.reserve(moments.size() - 1);
    for (qsizetype k = 1; k < moments.size(); ++k)
        steps.append(moments[k].Seconds - moments[k - 1].Seconds);
    QList<qint64> sorted = steps;
    // For an even count this takes the upper median: steps 10, 10, 11, 60 give 11.
    const auto middle = sorted.begin() + sorted.size() / 2;
    std::nth_element(sorted.begin(), middle, sorted.end());
    summary.PeriodSeconds = *middle;

    // A run of identical seconds (several cycles within one second) has no period to measure
    // gaps by.
    if (summary.PeriodSeconds <= 0)
        return summary;
    // Step k lies between moments k and k+1; with a period of 11, only steps above 33, such as 60,
    // are gaps.
    for (qsizetype k = 0; k < steps.size(); ++k)
        if (steps[k] > 3 * summary.PeriodSeconds)
            summary.Gaps.append({moments[k], moments[k + 1]});
    return summary;
}
