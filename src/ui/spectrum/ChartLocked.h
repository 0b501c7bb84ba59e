#pragma once

#include "core/spectrum/SpectrumSeriesSink.h"
#include "ui/windowbase/WindowLink.h"

// Holds the spectrum chart's lock while a window draws several series (no chart: no lock).
class TChartLocked {
public:
    explicit TChartLocked(TSpectrumSeriesSink* chart) : chart_(chart) {
        if (chart_)
            chart_->LockChart();
    }
    ~TChartLocked() {
        if (chart_)
            chart_->UnlockChart();
    }
    TChartLocked(const TChartLocked&) = delete;
    TChartLocked& operator=(const TChartLocked&) = delete;

private:
    TWindowLink<TSpectrumSeriesSink> chart_;
};
