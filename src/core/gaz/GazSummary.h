#pragma once

#include "core/gaz/GazReader.h"

#include <QList>

// The time line of a logging run: how many records, from when to when, how often, and where
// records are missing (the program was stopped, the cycle failed to write).
struct TGazMoment {
    qint64 Number = 0; // 1-based record number
    QDate Date;
    QTime Time;
    qint64 Seconds = 0; // local date and time as seconds since the epoch
};

struct TGazGap {
    TGazMoment Before; // the last record before the gap
    TGazMoment After;  // the first record after it
};

struct TGazSummary {
    qint64 Records = 0;
    TGazMoment First;
    TGazMoment Last;
    qint64 PeriodSeconds = 0; // median step between records; 0 with fewer than 2 records
    QList<TGazGap> Gaps;      // steps longer than three periods, in file order
};

// Gathers the summary chunk by chunk: give it every chunk of samples in file order.
class TGazSummaryBuilder {
public:
    void Add(const QList<TGazSample>& samples);
    TGazSummary Finish() const;

private:
    QList<TGazMoment> moments;
    TGazLocalClock clock;
};
