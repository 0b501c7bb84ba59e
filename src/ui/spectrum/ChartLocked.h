#pragma once

#include "ui/spectrum/SpectrumChartWindow.h"

#include <QPointer>

// Holds the spectrum chart's lock while a window draws several series (no chart: no lock).
class TChartLocked {
public:
    explicit TChartLocked(TChartMidiChildForm* chart) : chart_(chart) {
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
    QPointer<TChartMidiChildForm> chart_;
};
