/*
 * Draws gas ratios with QCustomPlot in two axis rects side by side. The left rect shows three
 * ratio curves against a reversed time axis, with dashed band boundaries. The right rect shows the
 * latest cycle's Pixler ratios as points over shaded oil and gas zones. The constructor replaces
 * the default layout and then calls BuildCurves and BuildPixler, which create the graphs that
 * TakeComposition feeds. Each composition appends one point per curve, trims old points, replaces
 * the Pixler points, rewrites the band text and moves the time axis through FollowTime. FollowTime
 * uses the logging chart's span when spanIndex_ gives a window and otherwise fits all points.
 */
#include "ui/analysis/GasRatiosWindow.h"

#include "core/logging/KarotChartText.h"
#include "core/logging/KarotSpan.h"
#include "core/text/DayCount.h"

#include <qcustomplot.h>

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Indexed by curve number; band lines pick their colour through band.Curve as well.
const QColor kCurveColours[kRatioCurveCount] = {QColor(0, 90, 200), QColor(200, 0, 0),
                                                QColor(0, 140, 0)};
// The alpha values keep the grid and points visible through the zones.
const QColor kOilZone(0, 160, 0, 60);
const QColor kGasZone(220, 0, 0, 50);

// The curves' value axis: 0.01 ... 10000 covers every band boundary with room around it.
constexpr double kRatioMinimum = 0.01;
constexpr double kRatioMaximum = 10000.0;
// The Pixler panel: 1 ... 1000.
constexpr double kPixlerMinimum = 1.0;
constexpr double kPixlerMaximum = 1000.0;

// Ticks are day counts, because the axis range comes from DayCountFromDateTime, so labels go
// through KarotTimeLabel.
class RatioTimeTicker : public QCPAxisTicker {
protected:
    QString getTickLabel(double tick, const QLocale&, QChar, int) override {
        return KarotTimeLabel(tick, true);
    }
};

// Each axis gets its own ticker instance.
QSharedPointer<QCPAxisTickerLog> LogTicker() {
    return QSharedPointer<QCPAxisTickerLog>(new QCPAxisTickerLog);
}

} // namespace

TGasRatiosForm::TGasRatiosForm(std::function<int()> spanIndex, QWidget* parent)
    : TMidiChildForm(-1, parent), spanIndex_(std::move(spanIndex)), chart_(new QCustomPlot(this)),
      bands_(new QLabel(this)) {
    setObjectName(QStringLiteral("GasRatiosForm"));
    setWindowTitle(kGasRatiosCaption);
    chart_->setObjectName(QStringLiteral("ChartRatios"));
    bands_->setObjectName(QStringLiteral("LabelBands"));
    bands_->setText(QStringLiteral("Отношения появятся с первым циклом каротажа."));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(chart_, 1);
    layout->addWidget(bands_);

    chart_->setBackground(Qt::white);
    chart_->setNotAntialiasedElements(QCP::aeAll);
    // Clearing removes the default axis rect, so both rects are added explicitly. The stretch
    // factors of 3 and 2 give the curves three fifths of the width.
    chart_->plotLayout()->clear();
    curveRect_ = new QCPAxisRect(chart_);
    pixlerRect_ = new QCPAxisRect(chart_);
    chart_->plotLayout()->addElement(0, 0, curveRect_);
    chart_->plotLayout()->addElement(0, 1, pixlerRect_);
    chart_->plotLayout()->setColumnStretchFactor(0, 3);
    chart_->plotLayout()->setColumnStretchFactor(1, 2);
    // The default legend went with the cleared rect, so a new one is placed in the curve rect's
    // inset at the bottom right.
    chart_->legend = new QCPLegend;
    curveRect_->insetLayout()->addElement(chart_->legend, Qt::AlignRight | Qt::AlignBottom);
    chart_->legend->setLayer(QStringLiteral("legend"));
    // Both axis rects must exist before these calls.
    BuildCurves();
    BuildPixler();
    resize(560, 520);
}

void TGasRatiosForm::BuildCurves() {
    // Ratios run on the horizontal axis and time on the vertical one, so the curves grow downwards
    // like the logging chart.
    QCPAxis* ratio = curveRect_->axis(QCPAxis::atBottom);
    ratio->setScaleType(QCPAxis::stLogarithmic);
    ratio->setTicker(LogTicker());
    ratio->setRange(kRatioMinimum, kRatioMaximum);
    ratio->grid()->setSubGridVisible(true);
    ratio->setLabel(QStringLiteral("Wh, Bh, Ch"));

    QCPAxis* time = curveRect_->axis(QCPAxis::atLeft);
    time->setRangeReversed(true);
    time->setTicker(QSharedPointer<QCPAxisTicker>(new RatioTimeTicker));
    time->setTickLabelRotation(-90);
    // Until the first point arrives, the axis shows the last 60 seconds, which is
    // 60/kSecondsPerDay in day units.
    const double now = DayCountFromDateTime(QDateTime::currentDateTime());
    time->setRange(now - 60.0 / kSecondsPerDay, now);

    for (int c = 0; c < kRatioCurveCount; ++c) {
        // Time is the key axis and ratio the value axis, so each cycle's time is the key of its
        // point.
        QCPGraph* graph = chart_->addGraph(time, ratio);
        graph->setName(RatioCurveName(c));
        graph->setPen(QPen(kCurveColours[c], 2));
        graph->setLineStyle(QCPGraph::lsLine);
        graph->setSelectable(QCP::stNone);
        curves_[c] = graph;
    }
    // The band boundaries across the time axis, each dashed in its ratio's colour.
    for (const TBandLine& band : kBandLines) {
        auto* line = new QCPItemStraightLine(chart_);
        line->setClipAxisRect(curveRect_);
        // Both points take ratio as x and time as y. Giving them the same x and the times 0 and 1
        // makes an infinite vertical line at band.Value.
        for (QCPItemPosition* end : {line->point1, line->point2}) {
            end->setAxisRect(curveRect_);
            end->setAxes(ratio, time);
        }
        line->point1->setCoords(band.Value, 0.0);
        line->point2->setCoords(band.Value, 1.0);
        line->setPen(QPen(kCurveColours[band.Curve], 1, Qt::DashLine));
    }
}

void TGasRatiosForm::BuildPixler() {
    QCPAxis* name = pixlerRect_->axis(QCPAxis::atBottom);
    auto names = QSharedPointer<QCPAxisTickerText>(new QCPAxisTickerText);
    // With n ratios, ticks sit at 1 to n, and the range of 0.5 to n+0.5 leaves half a slot at each
    // end.
    for (int r = 0; r < kPixlerCount; ++r)
        names->addTick(r + 1, PixlerRatioName(r));
    name->setTicker(names);
    name->setRange(0.5, double(kPixlerCount) + 0.5);
    name->grid()->setVisible(false);

    QCPAxis* value = pixlerRect_->axis(QCPAxis::atLeft);
    value->setScaleType(QCPAxis::stLogarithmic);
    value->setTicker(LogTicker());
    value->setRange(kPixlerMinimum, kPixlerMaximum);
    value->grid()->setSubGridVisible(true);

    for (const TPixlerZone& zone : kPixlerZones) {
        auto* rect = new QCPItemRect(chart_);
        rect->setClipAxisRect(pixlerRect_);
        for (QCPItemPosition* corner : {rect->topLeft, rect->bottomRight}) {
            corner->setAxisRect(pixlerRect_);
            corner->setAxes(name, value);
        }
        // zone.Ratio counts from 0, so its tick is Ratio+1; the rectangle spans ±0.4 around it.
        // For example, Ratio 0 covers 0.6 to 1.4 around tick 1.
        rect->topLeft->setCoords(zone.Ratio + 0.6, zone.Upper);
        rect->bottomRight->setCoords(zone.Ratio + 1.4, zone.Lower);
        rect->setPen(Qt::NoPen);
        rect->setBrush(zone.Gas ? kGasZone : kOilZone);
        auto* text = new QCPItemText(chart_);
        text->setClipAxisRect(pixlerRect_);
        text->position->setAxisRect(pixlerRect_);
        text->position->setAxes(name, value);
        // The geometric mean is the visual middle on a log axis; bounds of 2 and 8 place the label
        // at 4.
        text->position->setCoords(zone.Ratio + 1.0, std::sqrt(zone.Lower * zone.Upper));
        text->setText(zone.Gas ? QStringLiteral("газ") : QStringLiteral("нефть"));
    }

    pixler_ = chart_->addGraph(name, value);
    pixler_->setName(QStringLiteral("Pixler"));
    // The legend lists only the three curves.
    pixler_->removeFromLegend();
    pixler_->setPen(QPen(Qt::black, 2));
    pixler_->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, 7));
    pixler_->setSelectable(QCP::stNone);
}

void TGasRatiosForm::TakeComposition(const TGasComposition& composition) {
    const TGasRatios ratios = ComputeGasRatios(composition);
    const TRatioPoint point = RatioPointOf(composition, ratios);
    for (int c = 0; c < kRatioCurveCount; ++c) {
        QCPGraph* graph = curves_[c];
        // Keys arrive in time order, so appending keeps each graph sorted.
        graph->addData(point.Time, point.Curves[size_t(c)]);
        // Only one point is removed per add, which holds the count at kMaxPoints once it is
        // reached.
        if (graph->dataCount() > kMaxPoints)
            graph->data()->remove(graph->data()->constBegin()->key);
    }
    QVector<double> keys, values;
    for (int r = 0; r < kPixlerCount; ++r) {
        keys.append(r + 1);
        values.append(point.Pixler[size_t(r)]);
    }
    // Keys 1 to n are ascending, so the data is declared already sorted.
    pixler_->setData(keys, values, true);
    bands_->setText(RatioBandLines(ratios).join(QLatin1Char('\n')));
    FollowTime(point.Time);
    // A queued replot merges repeated requests within one event loop pass.
    chart_->replot(QCustomPlot::rpQueuedReplot);
}

// The time axis range is left as it was.
void TGasRatiosForm::Clear() {
    for (QCPGraph* graph : curves_)
        graph->data()->clear();
    pixler_->data()->clear();
    bands_->clear();
    chart_->replot(QCustomPlot::rpQueuedReplot);
}

void TGasRatiosForm::FollowTime(double latest) {
    QCPAxis* time = curveRect_->axis(QCPAxis::atLeft);
    double minimum = 0, maximum = 0;
    // An empty spanIndex_, or a span KarotTimeWindow does not resolve, falls through to fitting
    // all points.
    if (spanIndex_ && KarotTimeWindow(spanIndex_(), latest, minimum, maximum)) {
        time->setRange(minimum, maximum);
        return;
    }
    bool found = false;
    // Every curve receives the same keys, so the first curve's key range covers them all.
    QCPRange all = curves_[0]->getKeyRange(found);
    if (!found)
        return;
    // A single point gives a zero-size range, which is widened by one second on each side, from
    // k−1 s to k+1 s.
    if (all.size() <= 0)
        all = QCPRange(all.lower - 1.0 / kSecondsPerDay, all.upper + 1.0 / kSecondsPerDay);
    time->setRange(all);
}

// Reports the visible range of the time axis, not the range of the data.
double TGasRatiosForm::TimeMinimum() const {
    return curveRect_->axis(QCPAxis::atLeft)->range().lower;
}

double TGasRatiosForm::TimeMaximum() const {
    return curveRect_->axis(QCPAxis::atLeft)->range().upper;
}
