// The lag of a well from its geometry, against published worked examples (oilfield units) and
// against the same figures computed apart with Python from π/4 (D² − d²) × L and the exact
// factors of the inch, the foot and the barrel.
#include "core/depth/DepthUnits.h"
#include "core/depth/LagArithmetic.h"

#include <QTest>

#include <cmath>
#include <vector>

namespace {

constexpr double kInch = kMetresPerInch;
constexpr double kFoot = kMetresPerFoot;

double Barrels(double cubicMetres) {
    return cubicMetres / kCubicMetresPerBarrel;
}

double Rounded(double value, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(value * scale) / scale;
}

} // namespace

using THole = std::vector<THoleSection>;
using TString = std::vector<TStringSection>;

class TestLagArithmetic : public QObject {
    Q_OBJECT
private slots:
    // published: the figure of the worked example at its precision; exact: the same by Python.
    void annularVolume_data() {
        QTest::addColumn<THole>("hole");
        QTest::addColumn<TString>("string");
        QTest::addColumn<double>("published");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("exact");
        QTest::newRow("8.5 in hole, 6.5 in collars over 500 ft")
            << THole{{8.5 * kInch, 500 * kFoot}} << TString{{6.5 * kInch, 500 * kFoot}} << 14.57
            << 2 << 14.571394;
        QTest::newRow("8.5 in hole, 5 in pipe over 7,500 ft")
            << THole{{8.5 * kInch, 7500 * kFoot}} << TString{{5 * kInch, 7500 * kFoot}} << 344.2
            << 1 << 344.249195;
        QTest::newRow("collars and pipe, the hole section ending above the bit")
            << THole{{8.5 * kInch, 6000 * kFoot}}
            << TString{{6.5 * kInch, 500 * kFoot}, {5 * kInch, 7500 * kFoot}} << 358.8 << 1
            << 358.820589;
        // Casing of 8.835 in inner diameter to 5,000 ft, then 8.5 in open hole; the sections
        // given deepest first.
        QTest::newRow("cased and open hole")
            << THole{{8.5 * kInch, 8000 * kFoot}, {8.835 * kInch, 5000 * kFoot}}
            << TString{{6.5 * kInch, 600 * kFoot}, {5 * kInch, 7400 * kFoot}} << 385.35 << 2
            << 385.351335;
    }
    void annularVolume() {
        QFETCH(THole, hole);
        QFETCH(TString, string);
        QFETCH(double, published);
        QFETCH(int, decimals);
        QFETCH(double, exact);
        const double barrels = Barrels(AnnularVolume(hole, string));
        QCOMPARE(Rounded(barrels, decimals), published);
        QCOMPARE(Rounded(barrels, 6), exact);
    }

    // A triplex's output per stroke. The published figures come from the rounded coefficient
    // 0.000243 bbl/(in² in) (3π/4 / 9,702 in³ = 0.00024286): the exact geometry is 0.06 % less.
    // 152.4 mm x 304.8 mm is the same pump in millimetres.
    void pumpOutput_data() {
        QTest::addColumn<double>("liner");
        QTest::addColumn<double>("stroke");
        QTest::addColumn<double>("efficiency");
        QTest::addColumn<double>("exactBarrels");
        QTest::addColumn<double>("published"); // m³
        QTest::newRow("6 in x 12 in")
            << 6 * kInch << 12 * kInch << 1.0 << 0.104914 << 0.104976 * kCubicMetresPerBarrel;
        QTest::newRow("6 in x 12 in at 97 %")
            << 6 * kInch << 12 * kInch << 0.97 << 0.101767 << 0.101827 * kCubicMetresPerBarrel;
        QTest::newRow("152.4 mm x 304.8 mm") << 0.1524 << 0.3048 << 1.0 << 0.104914 << 0.016690;
    }
    void pumpOutput() {
        QFETCH(double, liner);
        QFETCH(double, stroke);
        QFETCH(double, efficiency);
        QFETCH(double, exactBarrels);
        QFETCH(double, published);
        const double output = PumpOutputPerStroke({liner, stroke, efficiency, 3});
        QCOMPARE(Rounded(Barrels(output), 6), exactBarrels);
        QVERIFY2(std::fabs(output / published - 1.0) < 0.0007,
                 qPrintable(QString::number(output / published - 1.0)));
        // A duplex of the same liner and stroke gives two thirds.
        QCOMPARE(PumpOutputPerStroke({liner, stroke, efficiency, 2}) * 1.5, output);
    }

    // 250 bbl at 0.102 bbl/stroke is 2,451 strokes, 35 min at 300 gal/min; 40 m³ at
    // 0.01622 m³/stroke is 2,466 strokes, 33.3 min at 1,200 L/min. No lag without a pump.
    void lagStrokesAndTime_data() {
        QTest::addColumn<double>("volume");
        QTest::addColumn<double>("perStroke");
        QTest::addColumn<double>("flow"); // m³ per minute
        QTest::addColumn<double>("strokes");
        QTest::addColumn<double>("minutes");
        QTest::newRow("oilfield") << 250 * kCubicMetresPerBarrel << 0.102 * kCubicMetresPerBarrel
                                  << 300 * kCubicMetresPerUsGallon << 2451.0 << 35.0;
        QTest::newRow("metric") << 40.0 << 0.01622 << 1200 * kCubicMetresPerLitre << 2466.0 << 33.3;
        QTest::newRow("no pump") << 40.0 << 0.0 << 0.0 << 0.0 << 0.0;
    }
    void lagStrokesAndTime() {
        QFETCH(double, volume);
        QFETCH(double, perStroke);
        QFETCH(double, flow);
        QFETCH(double, strokes);
        QFETCH(double, minutes);
        const double lag = LagStrokes(volume, perStroke);
        QCOMPARE(std::round(lag), strokes);
        const double strokesPerMinute = perStroke > 0.0 ? flow / perStroke : 0.0;
        QCOMPARE(Rounded(LagMinutes(lag, strokesPerMinute), 1), minutes);
    }
};

QTEST_GUILESS_MAIN(TestLagArithmetic)
#include "tst_lag_arithmetic.moc"
