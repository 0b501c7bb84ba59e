/*
 * Builds the report's chart and draws its pie series. SetupReportChart gives a chart the design's
 * look and fixed axes. FillReportChart then clears it, adds one filled area graph per run of
 * same-coloured spectrum points, sets both axis ranges through AxisRange, and adds a TReportPie
 * item. That item draws itself in draw(): it measures the widest mark, sizes the ellipse to the
 * room that is left, paints darkened sides for the 3D look, and then paints the slices with their
 * framed marks.
 */
#include "ui/report/ReportChart.h"

#include "core/text/FloatText.h"
#include "ui/spectrum/ChartColour.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace {

// The design's axis bounds, applied by SetupReportChart before any report data is present.
constexpr double kDesignMassMinimum = 0.0;
constexpr double kDesignMassMaximum = 200.0;
constexpr double kDesignIntensityMinimum = 0.0;
constexpr double kDesignIntensityMaximum = 4096.0;

// The 3D pie is seen from above at an angle: its top is an ellipse this much flatter than a
// circle, standing on sides this deep (both as parts of the pie's width).
constexpr double kPieTilt = 0.55;
constexpr double kPieDepth = 0.1;
// kMarkGap is the length in chart pixels of the line from the rim to a mark, and kMarkPixels is
// the mark font's pixel size.
constexpr double kMarkGap = 10.0;
constexpr int kMarkPixels = 11;

// Each bound of an axis: taken from the data where the spectrum chart's axis scales itself,
// otherwise the spectrum chart's bound. An empty or flat result keeps a drawable range.
QCPRange AxisRange(const TReportAxis& axis, double dataLow, double dataHigh, bool hasData) {
    // The general Automatic flag overrides both per-bound flags. Without data no bound is
    // automatic, so an empty spectrum falls back to the axis's fixed bounds.
    const bool autoLow = hasData && (axis.Automatic || axis.AutomaticMinimum);
    const bool autoHigh = hasData && (axis.Automatic || axis.AutomaticMaximum);
    double low = autoLow ? dataLow : axis.Minimum;
    double high = autoHigh ? dataHigh : axis.Maximum;
    // This catches an inverted range, a zero-width range and NaN bounds. For example, data that is
    // all at mass 5 gives the range 5 ... 6.
    if (!(high > low))
        high = low + 1.0;
    return QCPRange(low, high);
}

// Adds one graph for the points in [from, to), filled in the colour of point from. The caller
// passes only runs in which every point has that colour.
void AddAreaRun(QCustomPlot& chart, const QList<TReportChartPoint>& points, qsizetype from,
                qsizetype to) {
    QCPGraph* area = chart.addGraph();
    area->setName(QStringLiteral("Series1"));
    area->setPen(Qt::NoPen);
    area->setBrush(ColorFromTColor(points[from].Color));
    area->setLineStyle(QCPGraph::lsLine);
    area->setScatterStyle(QCPScatterStyle::ssNone);
    QVector<double> mass;
    QVector<double> intensity;
    for (qsizetype k = from; k < to; ++k) {
        mass.append(points[k].Mass);
        intensity.append(points[k].Intensity);
    }
    area->setData(mass, intensity); // sorted by mass
}

} // namespace

TReportPie::TReportPie(QCustomPlot* plot) : QCPAbstractItem(plot) {
    setSelectable(false);
}

double TReportPie::selectTest(const QPointF&, bool, QVariant*) const {
    return -1.0;
}

// The share is rounded to two decimals before formatting. For example, a value of 1 in a total of
// 3 gives 33.333, which becomes 3333 and then 33.33. A zero total gives 0 rather than a division
// by zero.
QString TReportPie::MarkText(const TReportPieSlice& slice, double total) {
    const double percent = total > 0.0 ? slice.Value * 100.0 / total : 0.0;
    return slice.Label + u' ' + FormatGeneral(std::round(percent * 100.0) / 100.0) +
           QStringLiteral(" %");
}

void TReportPie::draw(QCPPainter* painter) {
    // Negative values count as zero here and in both drawing loops below, so the spans always add
    // up to 360 degrees.
    double total = 0.0;
    for (const TReportPieSlice& slice : slices_)
        total += std::max(slice.Value, 0.0);
    if (!(total > 0.0))
        return;

    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(kMarkPixels);
    const QFontMetricsF metrics(font);
    double markWidth = 0.0;
    for (const TReportPieSlice& slice : slices_)
        markWidth = std::max(markWidth, metrics.horizontalAdvance(MarkText(slice, total)));

    // The pie takes what the marks leave of the plot.
    const QRectF area = clipRect();
    // A mark's line and label box can reach out by the widest mark plus twice the gap on each side
    // horizontally, and by a line height plus twice the gap vertically.
    const double roomX = area.width() - 2.0 * (markWidth + 2.0 * kMarkGap);
    const double roomY = area.height() - 2.0 * (metrics.height() + 2.0 * kMarkGap);
    const double flat = threeD_ ? kPieTilt : 1.0;
    const double depthShare = threeD_ ? kPieDepth : 0.0;
    // The drawn height is width times (flat + depthShare), so dividing the vertical room by that
    // sum makes the top and sides fit together. For example, 3D with 300 px of room gives 300 /
    // 0.65, or about 461.5 px. The width never drops below 20 px.
    const double width = std::max(20.0, std::min(roomX, roomY / (flat + depthShare)));
    const double depth = width * depthShare;
    const QSizeF size(width, width * flat);
    // Raising the centre by half the depth keeps the top ellipse and its sides centred in the plot
    // as a whole.
    const QPointF centre = area.center() - QPointF(0.0, depth / 2.0);
    const QRectF top(centre - QPointF(size.width() / 2.0, size.height() / 2.0), size);
    const QRectF bottom = top.translated(0.0, depth);

    painter->setRenderHint(QPainter::Antialiasing, true);
    const QPen outline(QColor(Qt::black), 0.5);

    // The sides: the front half of each slice's rim (angles 180 ... 360), darkened.
    if (threeD_) {
        double start = 0.0;
        for (const TReportPieSlice& slice : slices_) {
            const double span = 360.0 * std::max(slice.Value, 0.0) / total;
            // Only the part of a slice between 180 and 360 degrees, the half nearest the viewer,
            // has a visible side. For example, a slice from 150 to 210 degrees gets a side from
            // 180 to 210.
            const double from = std::max(start, 180.0);
            const double to = std::min(start + span, 360.0);
            start += span;
            if (to <= from)
                continue;
            QPainterPath side;
            side.arcMoveTo(top, from);
            side.arcTo(top, from, to - from);
            // This runs back along the bottom ellipse in the opposite direction, so the closed
            // path is the band between the two rims.
            side.arcTo(bottom, to, -(to - from));
            side.closeSubpath();
            painter->setPen(outline);
            painter->setBrush(ColorFromTColor(slice.Color).darker(150));
            painter->drawPath(side);
        }
    }

    double start = 0.0;
    painter->setFont(font);
    for (const TReportPieSlice& slice : slices_) {
        const double span = 360.0 * std::max(slice.Value, 0.0) / total;
        painter->setPen(outline);
        painter->setBrush(ColorFromTColor(slice.Color));
        if (span > 0.0)
            painter->drawPie(top, int(std::lround(start * 16.0)), int(std::lround(span * 16.0)));

        // The mark outside the rim, on a short line from the slice's middle.
        const double middle = (start + span / 2.0) * std::numbers::pi / 180.0;
        start += span;
        const double c = std::cos(middle);
        const double s = std::sin(middle);
        const double rx = top.width() / 2.0;
        const double ry = top.height() / 2.0;
        // A negative sine means the front half on screen, where the visible rim is the bottom
        // ellipse. The mark line therefore starts at the bottom edge, one depth lower.
        const double drop = s < 0.0 ? depth : 0.0;
        const QPointF rim = top.center() + QPointF(rx * c, -ry * s + drop);
        const QPointF end =
            top.center() + QPointF((rx + kMarkGap) * c, -(ry + kMarkGap) * s + drop);
        painter->setPen(QPen(QColor(Qt::black), 0.5));
        painter->drawLine(rim, end);
        const QString text = MarkText(slice, total);
        const double textWidth = metrics.horizontalAdvance(text) + 4.0;
        QRectF box(0.0, end.y() - metrics.height() / 2.0, textWidth, metrics.height());
        // The box sits to the right of the line end on the right half and to the left of it on the
        // left half. Slices well above or below the centre (|sine| > 0.3) also have their box
        // moved fully above or below the line end, so it does not cover the line.
        box.moveLeft(c >= 0.0 ? end.x() + 2.0 : end.x() - 2.0 - textWidth);
        if (s > 0.3)
            box.moveBottom(end.y());
        else if (s < -0.3)
            box.moveTop(end.y());
        painter->setBrush(QColor(255, 255, 225));
        painter->drawRect(box);
        painter->drawText(box, Qt::AlignCenter, text);
    }
}

void SetupReportChart(QCustomPlot& chart) {
    chart.setObjectName(QStringLiteral("QRChart1"));
    chart.setBackground(Qt::white);
    chart.plotLayout()->setMargins(QMargins(0, 0, 0, 0));
    chart.axisRect()->setAutoMargins(QCP::msNone);
    chart.axisRect()->setMargins(QMargins(0, 0, 0, 0));
    chart.legend->setVisible(false);
    // The hidden title would read "Внешний вид спектра"; the axes are not drawn.
    chart.xAxis->setLabel(QStringLiteral("Атомные массы."));
    chart.yAxis->setLabel(QStringLiteral("Интенсивность отн.ед."));
    // These ranges hold only until FillReportChart sets the ranges from the report.
    chart.xAxis->setRange(kDesignMassMinimum, kDesignMassMaximum);
    chart.yAxis->setRange(kDesignIntensityMinimum, kDesignIntensityMaximum);
    for (QCPAxis* axis : chart.axisRect()->axes())
        axis->setVisible(false);
    chart.xAxis->grid()->setVisible(false);
    chart.yAxis->grid()->setVisible(false);
}

TReportPie* FillReportChart(QCustomPlot& chart, const TReportContent& report) {
    // Clearing graphs and items makes refills start over: no earlier areas and no earlier pie
    // remain.
    chart.clearGraphs();
    chart.clearItems();

    // Series1: a filled area per stretch of points of one colour.
    const QList<TReportChartPoint>& points = report.Points;
    if (report.Series1Visible) {
        qsizetype from = 0;
        // k runs one past the last point, so the final run is closed too. The k == size test comes
        // first, so points[k] is never read out of range. For example, colours A, A, B give the
        // runs [0, 2) and [2, 3). With no points the loop body never runs.
        for (qsizetype k = 1; k <= points.size(); ++k) {
            if (k == points.size() || points[k].Color != points[from].Color) {
                AddAreaRun(chart, points, from, k);
                from = k;
            }
        }
    }

    // These extremes are read only when hasData is true, so the empty-list sentinels never reach
    // an axis.
    double massLow = std::numeric_limits<double>::max();
    double massHigh = std::numeric_limits<double>::lowest();
    double valueLow = massLow;
    double valueHigh = massHigh;
    for (const TReportChartPoint& p : points) {
        massLow = std::min(massLow, p.Mass);
        massHigh = std::max(massHigh, p.Mass);
        valueLow = std::min(valueLow, p.Intensity);
        valueHigh = std::max(valueHigh, p.Intensity);
    }
    const bool hasData = report.Series1Visible && !points.isEmpty();
    chart.xAxis->setRange(AxisRange(report.BottomAxis, massLow, massHigh, hasData));
    chart.yAxis->setRange(AxisRange(report.LeftAxis, valueLow, valueHigh, hasData));

    // Series2.
    auto* pie = new TReportPie(&chart);
    pie->setObjectName(QStringLiteral("Series2"));
    pie->SetSlices(report.Slices);
    pie->setVisible(report.Series2Visible);
    pie->Set3D(report.Chart3D);
    return pie;
}
