// The lagged depth by pump strokes: a reading belongs to the hole depth of one lag of strokes
// earlier; pumps off stop it; the rig's lag strokes (0138) and returns depth (0139) win while
// they come, with the difference from the program's own; memory stays bounded over days.
#include "core/depth/LagTracker.h"

#include <QTest>

#include <cmath>
#include <optional>

namespace {

// A rig drilling 1 cm of hole a second from 1,000 m with one stroke a second (60 spm): at
// `strokes` the hole is 1,000 + strokes / 100 m.
struct TDrillingRig {
    double Seconds = 0.0;
    double Strokes = 0.0;
    double Hole = 1000.0;

    TRigSample Next(bool pumping = true, bool drilling = true) {
        Seconds += 1.0;
        if (pumping)
            Strokes += 1.0;
        if (drilling)
            Hole += 0.01;
        TRigSample sample;
        sample.Seconds = Seconds;
        sample.CumulativeStrokes = Strokes;
        sample.HoleDepth = Hole;
        sample.BitDepth = drilling ? Hole : Hole - 5.0;
        sample.Activity = drilling ? 2 : 3;
        return sample;
    }
};

bool Near(std::optional<double> value, double expected) {
    return value && std::fabs(*value - expected) < 1e-6;
}

QString Text(std::optional<double> value) {
    return value ? QString::number(*value, 'f', 6) : QStringLiteral("(unknown)");
}

} // namespace

class TestLagTracker : public QObject {
    Q_OBJECT
private slots:
    // Unknown for the first lag of the run; then the hole depth of 600 strokes before. A
    // connection stops the pumps: the lagged depth stands while the time goes on, and goes on
    // from there when they start again.
    void lagByStrokesAndPumpsOff() {
        TLagTracker tracker;
        tracker.SetLagStrokes(600.0);
        TDrillingRig rig;
        for (int k = 0; k < 599; ++k)
            tracker.Add(rig.Next());
        QVERIFY2(!tracker.LaggedDepth(), qPrintable(Text(tracker.LaggedDepth())));
        for (int k = 0; k < 401; ++k)
            tracker.Add(rig.Next());
        QVERIFY2(Near(tracker.LaggedDepth(), 1004.0), qPrintable(Text(tracker.LaggedDepth())));
        QVERIFY(Near(tracker.StrokeRate(), 60.0));
        for (int k = 0; k < 300; ++k) {
            tracker.Add(rig.Next(false, false));
            QVERIFY2(Near(tracker.LaggedDepth(), 1004.0), qPrintable(Text(tracker.LaggedDepth())));
        }
        QVERIFY(Near(tracker.StrokeRate(), 0.0));
        for (int k = 0; k < 50; ++k)
            tracker.Add(rig.Next(true, false));
        QVERIFY2(Near(tracker.LaggedDepth(), 1004.5), qPrintable(Text(tracker.LaggedDepth())));
        QCOMPARE(tracker.Activity(), 3);
        QVERIFY(Near(tracker.HoleDepth(), 1010.0));
        QVERIFY(Near(tracker.BitDepth(), 1005.0));
    }

    // The rig's recorder restarted: its count begins again at 0 and the lag goes on across.
    void counterReset() {
        TLagTracker tracker;
        tracker.SetLagStrokes(100.0);
        TDrillingRig rig;
        for (int k = 0; k < 150; ++k)
            tracker.Add(rig.Next());
        rig.Strokes = 0.0;
        for (int k = 0; k < 20; ++k)
            tracker.Add(rig.Next());
        // 170 strokes counted: the hole depth at 70.
        QVERIFY2(Near(tracker.LaggedDepth(), 1000.70), qPrintable(Text(tracker.LaggedDepth())));
    }

    // Which lag counts: the program's own; the rig's 0138 (the difference in depth shown); its
    // 0139 as it stands; a value of the rig no longer sent is dropped after two minutes.
    void rigValues_data() {
        QTest::addColumn<std::optional<double>>("rigLag");
        QTest::addColumn<std::optional<double>>("rigReturns");
        QTest::addColumn<int>("silentSeconds"); // samples without the rig's values at the end
        QTest::addColumn<double>("lagged");
        QTest::addColumn<std::optional<double>>("difference");
        const std::optional<double> none;
        QTest::newRow("own") << none << none << 0 << 1004.0 << none;
        QTest::newRow("0138") << std::optional(500.0) << none << 0 << 1005.0 << std::optional(1.0);
        QTest::newRow("0139") << std::optional(500.0) << std::optional(1003.7) << 0 << 1003.7
                              << std::optional(-0.3);
        QTest::newRow("0139 a minute old")
            << none << std::optional(1003.7) << 60 << 1003.7 << std::optional(-0.3 - 0.6);
        QTest::newRow("0139 gone") << none << std::optional(1003.7) << 121 << 1004.0 + 1.21 << none;
    }
    void rigValues() {
        QFETCH(std::optional<double>, rigLag);
        QFETCH(std::optional<double>, rigReturns);
        QFETCH(int, silentSeconds);
        QFETCH(double, lagged);
        QFETCH(std::optional<double>, difference);
        TLagTracker tracker;
        tracker.SetLagStrokes(600.0);
        TDrillingRig rig;
        for (int k = 0; k < 1000; ++k) {
            TRigSample sample = rig.Next();
            sample.RigLagStrokes = rigLag;
            sample.RigReturnsDepth = rigReturns;
            tracker.Add(sample);
        }
        for (int k = 0; k < silentSeconds; ++k)
            tracker.Add(rig.Next());
        QVERIFY2(Near(tracker.LaggedDepth(), lagged), qPrintable(Text(tracker.LaggedDepth())));
        QCOMPARE(tracker.OwnLagStrokes(), 600.0);
        QVERIFY(Near(tracker.OwnLaggedDepth(), 1004.0 + silentSeconds / 100.0));
        QCOMPARE(tracker.RigLagStrokes(), silentSeconds > 120 ? std::nullopt : rigLag);
        if (difference)
            QVERIFY2(Near(tracker.LaggedDepthDifference(), *difference),
                     qPrintable(Text(tracker.LaggedDepthDifference())));
        else
            QVERIFY(!tracker.LaggedDepthDifference());
    }

    // Three days of samples a second, drilling with a connection every 9.5 m: the record stays
    // a lag (and a little more) long, and still answers.
    void boundedOverDays() {
        TLagTracker tracker;
        tracker.SetLagStrokes(3500.0);
        TDrillingRig rig;
        std::size_t most = 0;
        double nextConnection = 1009.5;
        int pumpsOff = 0;
        for (int k = 0; k < 3 * 86400; ++k) {
            if (pumpsOff == 0 && rig.Hole >= nextConnection) {
                pumpsOff = 600;
                nextConnection += 9.5;
            }
            const bool drilling = pumpsOff == 0;
            if (pumpsOff > 0)
                --pumpsOff;
            tracker.Add(rig.Next(drilling, drilling));
            most = std::max(most, tracker.PointCount());
        }
        QVERIFY2(most < 10000, qPrintable(QString::number(most)));
        QVERIFY2(Near(tracker.LaggedDepth(), rig.Hole - 35.0),
                 qPrintable(Text(tracker.LaggedDepth())));
    }
};

QTEST_GUILESS_MAIN(TestLagTracker)
#include "tst_lag_tracker.moc"
