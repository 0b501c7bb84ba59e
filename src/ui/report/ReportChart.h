#pragma once

#include "core/report/ReportComposer.h"

#include <qcustomplot.h>

// The report's chart QRChart1: no title, no axes drawn, no legend, no frame. Series1 is the
// spectrum as a filled area without outline, each stretch in the colour of its range's points;
// Series2 is a pie of the logging ranges with its slices labelled "name percent", drawn with
// darkened sides when the chart is 3D.

// Its size on the page in the chart's own pixels (96 per inch): 188.6 x 101.9 mm.
constexpr int kReportChartWidth = 713;
constexpr int kReportChartHeight = 385;

// The pie series: slices around the centre of the plot, starting at three o'clock and going
// counter-clockwise, each with its mark outside.
class TReportPie : public QCPAbstractItem {
    Q_OBJECT
public:
    explicit TReportPie(QCustomPlot* plot);

    void SetSlices(const QList<TReportPieSlice>& slices) { slices_ = slices; }
    const QList<TReportPieSlice>& Slices() const { return slices_; }
    void Set3D(bool on) { threeD_ = on; }
    bool Is3D() const { return threeD_; }

    double selectTest(const QPointF& pos, bool onlySelectable,
                      QVariant* details = nullptr) const override;

    // "Метан 45,5 %": the slice's label and its share of the whole.
    static QString MarkText(const TReportPieSlice& slice, double total);

protected:
    void draw(QCPPainter* painter) override;

private:
    QList<TReportPieSlice> slices_;
    bool threeD_ = false;
};

// Sets up an empty chart with the design's axes (mass 0 ... 200, intensity 0 ... 4096, hidden).
void SetupReportChart(QCustomPlot& chart);

// Fills the chart from the report: both series emptied and shown or hidden as the report says,
// the axes as the spectrum chart had them, 2D or 3D. Returns the pie series.
TReportPie* FillReportChart(QCustomPlot& chart, const TReportContent& report);
