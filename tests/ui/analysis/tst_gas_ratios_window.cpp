#include "core/logging/KarotSpan.h"
#include "core/text/DayCount.h"
#include "ui/analysis/GasRatiosWindow.h"

#include <qcustomplot.h>

#include <QLabel>
#include <QTest>

#include <cmath>

namespace {

const QDateTime kStart(QDate(2026, 12, 16), QTime(20, 0, 0), Qt::OffsetFromUTC, 3 * 3600);

// C1, C2, C3, iC4, nC4, iC5, nC5 in ppm; a negative value is below the detection limit.
TGasComposition Cycle(int second, std::array<double, 7> ppm) {
    static const char* const kNames[] = {"C1", "C2", "C3", "iC4", "nC4", "iC5", "nC5"};
    TGasComposition c;
    c.Time = kStart.addSecs(second);
    for (size_t i = 0; i < ppm.size(); ++i) {
        TGasValue gas;
        gas.ShortName = QLatin1String(kNames[i]);
        gas.State = ppm[i] < 0 ? TGasState::BelowDetection : TGasState::Measured;
        gas.Ppm = ppm[i] < 0 ? 0.0 : ppm[i];
        gas.DetectionLimit = 3.0;
        c.Gases.push_back(gas);
    }
    return c;
}

// The worked example: C1..C5 = 10000 / 1000 / 500 / 200 / 100 ppm.
TGasComposition Example(int second) {
    return Cycle(second, {10000, 1000, 500, 120, 80, 60, 40});
}

// Methane only: Wh is 0 (no point on a logarithmic axis), Bh and Ch have no value.
TGasComposition MethaneOnly(int second) {
    return Cycle(second, {8000, -1, -1, -1, -1, -1, -1});
}

} // namespace

class TestGasRatiosWindow : public QObject {
    Q_OBJECT

private slots:
    void curvesWithGaps() {
        TGasRatiosForm form;
        form.TakeComposition(Example(0));
        form.TakeComposition(MethaneOnly(2));
        form.TakeComposition(Example(4));

        const double expected[kRatioCurveCount] = {100.0 * 1800 / 11800, 11000.0 / 800, 0.6};
        for (int c = 0; c < kRatioCurveCount; ++c) {
            QCPGraph* curve = form.Curve(c);
            QCOMPARE(curve->dataCount(), 3);
            for (int i : {0, 2}) {
                const auto point = curve->data()->at(i);
                QCOMPARE(point->key, DayCountFromDateTime(kStart.addSecs(2 * i)));
                QVERIFY(std::abs(point->value - expected[c]) < 1e-9);
            }
            // The middle cycle is a gap: neither a point at 0 nor one off the scale.
            QVERIFY2(std::isnan(curve->data()->at(1)->value), qPrintable(curve->name()));
        }
        QCOMPARE(form.Curve(kCurveWh)->name(), QStringLiteral("Wh"));

        // The Pixler panel shows the last cycle.
        QCPGraph* pixler = form.PixlerGraph();
        QCOMPARE(pixler->dataCount(), int(kPixlerCount));
        const double ratios[kPixlerCount] = {10, 20, 50, 100};
        for (int r = 0; r < kPixlerCount; ++r)
            QCOMPARE(pixler->data()->at(r)->value, ratios[r]);

        const QString bands = form.BandLabel()->text();
        QVERIFY2(bands.contains(QStringLiteral(": газ")), qPrintable(bands));
        QVERIFY2(bands.contains(QStringLiteral("Bh = 13")) &&
                     bands.contains(QStringLiteral("жирный газ, конденсат или нефть")),
                 qPrintable(bands));
        QVERIFY2(bands.contains(QStringLiteral("Ch = 0")) &&
                     bands.contains(QStringLiteral("лёгкая нефть")),
                 qPrintable(bands));

        // A cycle without ratios empties the panel and says so in words.
        form.TakeComposition(MethaneOnly(6));
        for (int r = 0; r < kPixlerCount; ++r)
            QVERIFY(std::isnan(pixler->data()->at(r)->value));
        QVERIFY(form.BandLabel()->text().contains(QStringLiteral("Bh: нет значения")));
        QVERIFY(form.BandLabel()->text().contains(QStringLiteral("очень сухой газ")));
    }

    void timeFollowsTheLoggingSpan() {
        // Automatic: the time axis spans every cycle, the earliest at the top.
        TGasRatiosForm automatic;
        automatic.TakeComposition(Example(0));
        automatic.TakeComposition(Example(600));
        QCOMPARE(automatic.TimeMinimum(), DayCountFromDateTime(kStart));
        QCOMPARE(automatic.TimeMaximum(), DayCountFromDateTime(kStart.addSecs(600)));

        // A fixed span, as set for the logging chart.
        int span = 1;
        TGasRatiosForm fixed([&span] { return span; });
        fixed.TakeComposition(Example(0));
        fixed.TakeComposition(Example(600));
        double minimum = 0, maximum = 0;
        QVERIFY(KarotTimeWindow(1, DayCountFromDateTime(kStart.addSecs(600)), minimum, maximum));
        QCOMPARE(fixed.TimeMinimum(), minimum);
        QCOMPARE(fixed.TimeMaximum(), maximum);
        QVERIFY(fixed.TimeMinimum() > DayCountFromDateTime(kStart));
    }
};

QTEST_MAIN(TestGasRatiosWindow)
#include "tst_gas_ratios_window.moc"
