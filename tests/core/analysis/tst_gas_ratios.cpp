/*
 * Checks the hydrocarbon ratio calculation on mixtures of C1 to nC5: the Wh, Bh and Ch values and
 * the C1-to-Cn ratios, which ones lose their value when a gas is zero, below its limit or not
 * measured, and the band each value falls in. Mixture turns name and ppm pairs into a composition,
 * with the sign and NaN of each ppm choosing the gas state. The band functions are then tested on
 * their own at the edges of each band.
 */
#include "core/analysis/GasRatios.h"

#include <QTest>

#include <cmath>

Q_DECLARE_METATYPE(TWetnessBand)
Q_DECLARE_METATYPE(TBalanceBand)
Q_DECLARE_METATYPE(TCharacterBand)

namespace {

// A composition of C1 ... nC5 in ppm; a negative value marks a gas below its detection limit
// (of that many ppm), NaN a gas that is not measured.
TGasComposition Mixture(std::initializer_list<std::pair<const char*, double>> gases) {
    TGasComposition c;
    for (const auto& [name, ppm] : gases) {
        TGasValue gas;
        gas.ShortName = QLatin1String(name);
        // NaN is tested first and explicitly, because every comparison with NaN is false and it
        // would otherwise land in the Measured branch.
        if (std::isnan(ppm)) {
            gas.State = TGasState::NotMeasured;
        } else if (ppm < 0.0) {
            gas.State = TGasState::BelowDetection;
            // A nonzero ppm is stored for a gas below its limit, so the tests show that the
            // calculation treats such a gas as 0 rather than reading its ppm.
            gas.Ppm = 0.3;
            // For example -2.0 gives a gas below a 2 ppm detection limit.
            gas.DetectionLimit = -ppm;
        } else {
            gas.State = TGasState::Measured;
            gas.Ppm = ppm;
            gas.DetectionLimit = 1.0;
        }
        c.Gases.push_back(gas);
    }
    return c;
}

} // namespace

class TestGasRatios : public QObject {
    Q_OBJECT

private slots:
    void workedExample();
    void undefinedRatios();
    void wetnessBands_data();
    void wetnessBands();
    void balanceAndCharacterBands();
};

// C1 ... C5 = 10000 / 1000 / 500 / 200 / 100 ppm, the butanes and pentanes split in two.
void TestGasRatios::workedExample() {
    // Here C4 = 80 + 120 = 200 and C5 = 40 + 60 = 100. The expected values fit these sums: Wh =
    // 100·1800/11800, Bh = 11000/800 = 13.75, Ch = 300/500 = 0.6, C1C4 = 10000/200 = 50.
    const TGasRatios r = ComputeGasRatios(Mixture({{"C1", 10000},
                                                   {"C2", 1000},
                                                   {"C3", 500},
                                                   {"iC4", 80},
                                                   {"nC4", 120},
                                                   {"iC5", 40},
                                                   {"nC5", 60}}));
    const auto near = [](const TRatioValue& v, double expected) {
        // This is a relative tolerance that also requires Valid; it only works for positive
        // expected values, since at 0 it would demand an exact match.
        return v.Valid && std::abs(v.Value - expected) <= 1e-9 * expected;
    };
    QVERIFY(near(r.Wh, 100.0 * 1800.0 / 11800.0));
    // Also pins the rounded figure 15.254 that an operator would read.
    QVERIFY(std::abs(r.Wh.Value - 15.254) < 5e-4);
    QVERIFY(near(r.Bh, 13.75));
    QVERIFY(near(r.Ch, 0.6));
    QVERIFY(near(r.C1C2, 10.0));
    QVERIFY(near(r.C1C3, 20.0));
    QVERIFY(near(r.C1C4, 50.0));
    QVERIFY(near(r.C1C5, 100.0));
    QCOMPARE(WetnessBandText(r.WetnessBand), QStringLiteral("газ"));
    QCOMPARE(r.BalanceBand, TBalanceBand::WetGasOrOil); // Bh 13.75 < Wh 15.25
    // Ch 0.6 is at or above the 0.5 edge tested in balanceAndCharacterBands, so the result is
    // LightOil.
    QCOMPARE(r.CharacterBand, TCharacterBand::LightOil);
}

// A zero, below-limit or unmeasured denominator leaves the ratio without a value (never infinite);
// a numerator below its limit counts as 0.
void TestGasRatios::undefinedRatios() {
    const double nan = std::nan("");
    TGasRatios r = ComputeGasRatios(Mixture({{"C1", 5000},
                                             {"C2", 0},
                                             {"C3", -2.0},
                                             {"iC4", -1.0},
                                             {"nC4", -1.0},
                                             {"iC5", nan},
                                             {"nC5", nan}}));
    QVERIFY(!r.C1C2.Valid); // C2 fitted as exactly 0
    QVERIFY(!r.C1C3.Valid); // C3 below its detection limit
    QVERIFY(!r.C1C4.Valid); // both butanes below theirs
    QVERIFY(!r.C1C5.Valid); // pentanes not measured
    QVERIFY(!r.Wh.Valid);   // a gas of the sum not measured
    QVERIFY(!r.Ch.Valid);
    QCOMPARE(r.WetnessBand, TWetnessBand::None);

    // With only C1 and C2 measured and every heavier gas below its limit counted as 0, Wh =
    // 100·50/5050 ≈ 0.99. Bh and Ch lose their value because their denominators come to 0.
    r = ComputeGasRatios(Mixture({{"C1", 5000},
                                  {"C2", 50},
                                  {"C3", -2.0},
                                  {"iC4", -1.0},
                                  {"nC4", -1.0},
                                  {"iC5", -1.0},
                                  {"nC5", -1.0}}));
    QVERIFY(r.Wh.Valid);
    QVERIFY(std::abs(r.Wh.Value - 100.0 * 50.0 / 5050.0) < 1e-12);
    QVERIFY(!r.Bh.Valid); // C3 + C4 + C5 all below their limits
    QVERIFY(!r.Ch.Valid);
    QVERIFY(r.C1C2.Valid);
    QCOMPARE(r.C1C2.Value, 100.0);

    // With C3 measured at 100 and the butanes and pentanes counted as 0, Ch = 0/100 is a valid 0,
    // not a missing value.
    r = ComputeGasRatios(Mixture({{"C1", 5000},
                                  {"C2", 50},
                                  {"C3", 100},
                                  {"iC4", -1.0},
                                  {"nC4", -1.0},
                                  {"iC5", -1.0},
                                  {"nC5", -1.0}}));
    QVERIFY(r.Ch.Valid);
    QCOMPARE(r.Ch.Value, 0.0);
}

// Each lower edge belongs to the band above it (0.5 is gas, 17.5 is oil), while 40 still counts as
// oil and only values above 40 count as residual oil.
void TestGasRatios::wetnessBands_data() {
    QTest::addColumn<double>("wh");
    QTest::addColumn<QString>("band");
    QTest::newRow("0.4999") << 0.4999 << QStringLiteral("очень сухой газ");
    QTest::newRow("0.5") << 0.5 << QStringLiteral("газ");
    QTest::newRow("17.4999") << 17.4999 << QStringLiteral("газ");
    QTest::newRow("17.5") << 17.5 << QStringLiteral("нефть");
    QTest::newRow("40") << 40.0 << QStringLiteral("нефть");
    QTest::newRow("40.0001") << 40.0001 << QStringLiteral("остаточная нефть");
}

void TestGasRatios::wetnessBands() {
    QFETCH(double, wh);
    QFETCH(QString, band);
    QCOMPARE(WetnessBandText(WetnessBandOf(wh)), band);
}

void TestGasRatios::balanceAndCharacterBands() {
    // With a second argument of 5, a first argument above 100 gives dry gas, one above 5 up to 100
    // gives productive gas, and 5 or less gives wet gas or oil, matching Bh ≤ Wh in workedExample.
    QCOMPARE(BalanceBandOf(100.0001, 5.0), TBalanceBand::DryGas);
    QCOMPARE(BalanceBandOf(100.0, 5.0), TBalanceBand::ProductiveGas);
    QCOMPARE(BalanceBandOf(5.0001, 5.0), TBalanceBand::ProductiveGas);
    QCOMPARE(BalanceBandOf(5.0, 5.0), TBalanceBand::WetGasOrOil);
    QCOMPARE(BalanceBandOf(4.9999, 5.0), TBalanceBand::WetGasOrOil);
    QCOMPARE(CharacterBandOf(0.4999), TCharacterBand::Gas);
    QCOMPARE(CharacterBandOf(0.5), TCharacterBand::LightOil);
}

QTEST_GUILESS_MAIN(TestGasRatios)
#include "tst_gas_ratios.moc"
