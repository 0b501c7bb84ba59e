#include "BoxFields.h"
#include "core/logging/KarotSpan.h"
#include "core/message/MessageService.h"
#include "core/text/DayCount.h"
#include "ui/logging/LoggingChartWindow.h"
#include "ui/shell/DironApplication.h"

#include <qcustomplot.h>

#include <QTest>

namespace {

double At(int hour, int minute, int second) {
    return DayCountFromDateTime(QDateTime(QDate(2024, 3, 5), QTime(hour, minute, second)));
}

QString Clock(double days) {
    return DateTimeFromDayCount(days).time().toString(QStringLiteral("hh:mm:ss"));
}

// One logging cycle as the logging cycle adds it: a point per range, then the marker.
void Cycle(TChartKarotMidiChildForm& chart, double time, int ranges = 3) {
    for (int k = 0; k < ranges; ++k)
        chart.AddRangePoint(k, 10.0 * (k + 1), time, 0xFF00FF00u);
    chart.AddTimeMarker(time);
}

// Shows the chart at 600 x 600 pixels on span item 4 with one cycle at 12:00:00; false when the
// window was not shown.
bool ShowWithCycleAtNoon(TChartKarotMidiChildForm& chart) {
    chart.resize(600, 600);
    chart.show();
    if (!QTest::qWaitForWindowExposed(&chart))
        return false;
    chart.SetKarotSpan(4);
    Cycle(chart, At(12, 0, 0));
    return true;
}

} // namespace

class TestLoggingChart : public QObject {
    Q_OBJECT
private slots:
    void designAxesAndSeries() {
        TChartKarotMidiChildForm chart;
        QCOMPARE(chart.windowTitle(), QStringLiteral("График каротажа"));
        QCOMPARE(chart.SettingsPage(), 3);
        QCOMPARE(chart.KarotSpanIndex(), 0);
        QVERIFY(!chart.KarotZoomed());
        QVERIFY(chart.PercentLogarithmic());
        QCOMPARE(chart.PercentMinimum(), 0.00001);
        QCOMPARE(chart.PercentMaximum(), 100.0);
        QCOMPARE(chart.Chart()->graphCount(), 31);
        // Time runs downwards: the earliest time at the top.
        QVERIFY(chart.Chart()->yAxis->rangeReversed());
    }

    // "  1  минута" with a marker at 12:00:00 shows 11:59:10 ... 12:00:10, and the span follows
    // the markers; a span chosen later applies at once.
    void fixedSpanFollowsMarker() {
        TChartKarotMidiChildForm chart;
        chart.SetKarotSpan(KarotSpanItems().indexOf(QStringLiteral("  1  минута")));
        Cycle(chart, At(11, 58, 0));
        Cycle(chart, At(12, 0, 0));
        QCOMPARE(Clock(chart.TimeMinimum()), QStringLiteral("11:59:10"));
        QCOMPARE(Clock(chart.TimeMaximum()), QStringLiteral("12:00:10"));
        Cycle(chart, At(12, 0, 3));
        QCOMPARE(Clock(chart.TimeMaximum()), QStringLiteral("12:00:13"));
        chart.SetKarotSpan(1); // 10 s, 5 s beyond
        QCOMPARE(Clock(chart.TimeMinimum()), QStringLiteral("11:59:58"));
        QCOMPARE(Clock(chart.TimeMaximum()), QStringLiteral("12:00:08"));
    }

    void automaticSpanFollowsAllPoints() {
        TChartKarotMidiChildForm chart;
        chart.SetKarotSpan(4);
        Cycle(chart, At(10, 0, 0));
        Cycle(chart, At(10, 30, 0));
        chart.SetKarotSpan(0);
        Cycle(chart, At(11, 0, 0));
        chart.Chart()->replot();
        QCOMPARE(Clock(chart.TimeMinimum()), QStringLiteral("10:00:00"));
        QCOMPARE(Clock(chart.TimeMaximum()), QStringLiteral("11:00:00"));
    }

    // While zoomed, new cycles add points but the time axis stays; after the undo the next marker
    // moves it again.
    void zoomFreezesTimeAxisUntilUndone() {
        TChartKarotMidiChildForm chart;
        QVERIFY(ShowWithCycleAtNoon(chart));
        chart.Chart()->replot();
        const QRect plot = chart.Chart()->axisRect()->rect();
        QCustomPlot* plotWidget = chart.Chart();
        QTest::mousePress(plotWidget, Qt::LeftButton, {}, plot.topLeft() + QPoint(20, 20));
        QTest::mouseMove(plotWidget, plot.center());
        QTest::mouseRelease(plotWidget, Qt::LeftButton, {}, plot.center());
        QVERIFY(chart.KarotZoomed());
        QTRY_VERIFY(Clock(chart.TimeMaximum()) != QStringLiteral("12:00:10"));
        const double zoomedMin = chart.TimeMinimum();
        const double zoomedMax = chart.TimeMaximum();
        Cycle(chart, At(12, 0, 3));
        Cycle(chart, At(12, 0, 6));
        QCOMPARE(chart.PointCount(0), 3);
        QCOMPARE(chart.TimeMinimum(), zoomedMin);
        QCOMPARE(chart.TimeMaximum(), zoomedMax);

        // A rectangle dragged to the upper left undoes the zoom.
        QTest::mousePress(plotWidget, Qt::LeftButton, {}, plot.center());
        QTest::mouseMove(plotWidget, plot.topLeft() + QPoint(20, 20));
        QTest::mouseRelease(plotWidget, Qt::LeftButton, {}, plot.topLeft() + QPoint(20, 20));
        QVERIFY(!chart.KarotZoomed());
        Cycle(chart, At(12, 0, 9));
        QCOMPARE(Clock(chart.TimeMaximum()), QStringLiteral("12:00:19"));
    }

    void percentBounds_data() {
        QTest::addColumn<float>("minimum");
        QTest::addColumn<float>("maximum");
        QTest::addColumn<bool>("refused");
        QTest::newRow("minimum above maximum") << 50.0F << 10.0F << true;
        QTest::newRow("ordered") << 1.0F << 50.0F << false;
    }

    void percentBounds() {
        QFETCH(float, minimum);
        QFETCH(float, maximum);
        QFETCH(bool, refused);
        ScopedMessageRecorder messages;
        TChartKarotMidiChildForm chart;
        chart.ApplyKarotPercentAxis(2, false, minimum, maximum);
        // The span is taken either way.
        QCOMPARE(chart.KarotSpanIndex(), 2);
        if (refused) {
            QCOMPARE(messages.recorder.boxes.size(), 1);
            QCOMPARE(BoxFields(messages.recorder.boxes[0]),
                     (TBoxFields{MessageKind::Information, QStringLiteral("Ошибка границ"),
                                 QStringLiteral("Максимальное значение оси Y должно \nбыть больше "
                                                "минимального значения.")}));
            QCOMPARE(chart.PercentMinimum(), 0.00001);
            QCOMPARE(chart.PercentMaximum(), 100.0);
            QVERIFY(chart.PercentLogarithmic());
        } else {
            QVERIFY(messages.recorder.boxes.isEmpty());
            QCOMPARE(chart.PercentMinimum(), double(minimum));
            QCOMPARE(chart.PercentMaximum(), double(maximum));
            QVERIFY(!chart.PercentLogarithmic());
        }
    }

    void equalBoundsAreAccepted() {
        ScopedMessageRecorder messages;
        TChartKarotMidiChildForm chart;
        chart.ApplyKarotPercentAxis(0, false, 5.0F, 5.0F);
        QVERIFY(messages.recorder.boxes.isEmpty());
        QVERIFY(!chart.PercentLogarithmic());
    }

    // The logging cycle trims its series from the front, one point at a time, and clears them
    // all at a new run.
    void seriesAccess() {
        TChartKarotMidiChildForm chart;
        const double t = At(12, 0, 0);
        // Two points at the same time: deleting the first leaves the second.
        chart.AddRangePoint(5, 1.0, t, 0xFF0000FFu);
        chart.AddRangePoint(5, 2.0, t, 0xFF0000FFu);
        chart.AddRangePoint(5, 3.0, t + 1.0 / kSecondsPerDay, 0xFF0000FFu);
        chart.DeleteFirstPoint(5);
        QCOMPARE(chart.PointCount(5), 2);
        QCPGraph* graph = chart.Chart()->graph(5);
        QCOMPARE(graph->data()->at(0)->value, 2.0);
        QCOMPARE(graph->pen().color(), QColor(0, 0, 255));
        // An alpha byte of 0 still draws.
        chart.AddRangePoint(6, 1.0, t, 0x0000FF00u);
        QCOMPARE(chart.Chart()->graph(6)->pen().color().alpha(), 255);
        // Out of range series are ignored.
        chart.AddRangePoint(30, 1.0, t, 0);
        chart.AddRangePoint(-1, 1.0, t, 0);
        QCOMPARE(chart.PointCount(30), 0);
        chart.AddTimeMarker(t);
        chart.ClearAllSeries();
        for (int n = 0; n < TChartKarotMidiChildForm::kSeriesCount; ++n)
            QCOMPARE(chart.PointCount(n), 0);
    }

    void mouseReadout() {
        TChartKarotMidiChildForm chart;
        QVERIFY(ShowWithCycleAtNoon(chart));
        chart.ApplyKarotPercentAxis(4, false, 0.0F, 100.0F);
        chart.Chart()->replot();
        const QRect plot = chart.Chart()->axisRect()->rect();
        // Middle of the plot: half way through the span and the percentage.
        chart.ChartMouseMove(plot.center());
        // Half way through 11:59:10 ... 12:00:10, read as hour, minute and second.
        const QString time = chart.StatusPanelText(0);
        QVERIFY2(time.startsWith(QStringLiteral("Время: 11:59:")), qPrintable(time));
        QVERIFY2(qAbs(time.mid(13).toInt() - 40) <= 1, qPrintable(time));
        // The axis labels too: hour and minute above the second, all within that minute.
        const QList<QString> labels =
            chart.Chart()->axisRect()->axis(QCPAxis::atLeft)->tickVectorLabels().toList();
        QVERIFY(!labels.isEmpty());
        for (const QString& label : labels)
            QVERIFY2(label.startsWith(QStringLiteral("11:59\n")) ||
                         label.startsWith(QStringLiteral("12:00\n")),
                     qPrintable(label));
        QVERIFY(chart.StatusPanelText(1).startsWith(QStringLiteral("Процент : ")));
        const QString percent = chart.StatusPanelText(1).mid(10).replace(u',', u'.');
        QVERIFY(qAbs(percent.toDouble() - 50.0) < 1.0);
        const QString before = chart.StatusPanelText(0);
        chart.ChartMouseMove(plot.bottomRight() + QPoint(5, 5));
        QCOMPARE(chart.StatusPanelText(0), before);
    }
};

int main(int argc, char* argv[]) {
    TDironApplication app(argc, argv);
    TestLoggingChart test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_logging_chart.moc"
