/*
 * Checks the spectrum helpers that turn a code package's scanned points into chart data and status
 * texts. Each package marks some codes as scanned and writes intensities straight into the points,
 * including codes that were never scanned, so a test can tell which values a helper reads. The
 * range searches and ScannedRangePoints are checked on such tables, with and without three-point
 * smoothing, up to the last table code, 4095. The marker tests move the package's position with
 * FindFirstActive, FindLastActive, ResetPosition and NextPosition before reading the marker. The
 * label tests compare output in the C and Russian locales.
 */
#include "core/link/CodePackage.h"
#include "core/link/MassCodes.h"
#include "core/spectrum/SpectrumSeries.h"

#include <QtTest>

#include <memory>

namespace {

// A package with the given codes scanned and the given intensities stored directly.
std::unique_ptr<TCodePackage> PackageWith(std::initializer_list<int> scanned,
                                          std::initializer_list<std::pair<int, float>> values) {
    // Each scanned code gets a point through SetPoint, with the code passed again as one of the
    // values. The intensities are set afterwards through ScanPoint, which also reaches codes that
    // were not made scanned.
    auto package = std::make_unique<TCodePackage>();
    for (int code : scanned)
        package->SetPoint(code, 0, 0, 0, 0, 0, 0.0f, 1, quint16(code), 0.0f);
    for (const auto& [code, value] : values)
        package->ScanPoint(code).SetIntensity(value);
    return package;
}

// Converts a code with a factor of 1.0; it is used to build the expected masses.
double MassOf(int code) {
    return double(CodeToMass(unsigned(code), 1.0f));
}

} // namespace

class TestSpectrumSeries : public QObject {
    Q_OBJECT

private slots:
    void rangeSearches_data();
    void rangeSearches();
    void rangePointsWithoutSmoothing();
    void smoothingUsesTheCodesAfterTheRange();
    void smoothingAtTheTopOfTheScaleStaysInTheTable();
    void markerFollowsThePosition();
    void markerBeforeTheFirstPass();
    void valueLabels_data();
    void valueLabels();
    void readoutTexts();
};

// FirstScannedInRange searches upward from 'from' to 'to', and LastScannedInRange searches
// downward. When no scanned code lies between the two, each returns its starting code, as in
// 11..19 giving 11 and 19..11 giving 19.
void TestSpectrumSeries::rangeSearches_data() {
    QTest::addColumn<bool>("first");
    QTest::addColumn<unsigned>("from");
    QTest::addColumn<unsigned>("to");
    QTest::addColumn<unsigned>("expected");
    // Scanned codes: 10, 20, 4095.
    QTest::newRow("first finds 10") << true << 5u << 15u << 10u;
    QTest::newRow("first from a scanned code") << true << 10u << 10u << 10u;
    QTest::newRow("first none: start") << true << 11u << 19u << 11u;
    QTest::newRow("first stops at 4095") << true << 4095u << 5000u << 4095u;
    QTest::newRow("first past the scale: start") << true << 4096u << 4097u << 4096u;
    // In a downward search 'from' is the upper end, so going from 25 down to 1 meets 20 before 10.
    QTest::newRow("last finds 20") << false << 25u << 1u << 20u;
    QTest::newRow("last none: top") << false << 19u << 11u << 19u;
    QTest::newRow("last down to 0 finds 10") << false << 15u << 0u << 10u;
    // A start above 4095 still finds the last table code, 4095, because that code is scanned.
    QTest::newRow("last from beyond the table") << false << 5000u << 100u << 4095u;
    QTest::newRow("last none below 10: top") << false << 9u << 0u << 9u;
}

void TestSpectrumSeries::rangeSearches() {
    QFETCH(bool, first);
    QFETCH(unsigned, from);
    QFETCH(unsigned, to);
    QFETCH(unsigned, expected);
    const auto package = PackageWith({10, 20, 4095}, {});
    const unsigned found =
        first ? FirstScannedInRange(*package, from, to) : LastScannedInRange(*package, from, to);
    QCOMPARE(found, expected);
}

void TestSpectrumSeries::rangePointsWithoutSmoothing() {
    const auto package = PackageWith({10, 12, 30}, {{10, 5.0f}, {11, 7.0f}, {12, 9.0f}});
    // Unscanned codes are skipped, codes outside 1 ... 4095 are never read.
    const SpectrumPoints points = ScannedRangePoints(*package, -5, 20, false);
    QCOMPARE(points.Mass, (QVector<double>{MassOf(10), MassOf(12)}));
    QCOMPARE(points.Intensity, (QVector<double>{5.0, 9.0}));

    // A range with no scanned code (13..29) gives no points, and so does a range given top first
    // (30..20).
    QVERIFY(ScannedRangePoints(*package, 13, 29, false).Mass.isEmpty());
    QVERIFY(ScannedRangePoints(*package, 30, 20, false).Mass.isEmpty());
}

void TestSpectrumSeries::smoothingUsesTheCodesAfterTheRange() {
    // Scanned 10, 11, 12; the unscanned codes 13 and 14 still hold values.
    const auto package =
        PackageWith({10, 11, 12}, {{10, 3.0f}, {11, 6.0f}, {12, 9.0f}, {13, 12.0f}, {14, 30.0f}});
    const SpectrumPoints points = ScannedRangePoints(*package, 10, 12, true);
    QCOMPARE(points.Mass, (QVector<double>{MassOf(10), MassOf(11), MassOf(12)}));
    // 10: mean of 10, 11, 12. 11: of 11, 12 and 13 (the search from 13 up to 13 finds nothing).
    // 12: of 12, 13 and 14.
    QCOMPARE(points.Intensity[0], (3.0 + 6.0 + 9.0) / 3.0);
    QCOMPARE(points.Intensity[1], (6.0 + 9.0 + 12.0) / 3.0);
    QCOMPARE(points.Intensity[2], (9.0 + 12.0 + 30.0) / 3.0);

    // Without smoothing the same range shows the plain intensities.
    QCOMPARE(ScannedRangePoints(*package, 10, 12, false).Intensity,
             (QVector<double>{3.0, 6.0, 9.0}));
}

void TestSpectrumSeries::smoothingAtTheTopOfTheScaleStaysInTheTable() {
    // At code 4095 the searches run to codes 4096 and 4097: the last table entry and a code past
    // the table, which counts as nothing.
    const auto package = PackageWith({4094, 4095}, {{4094, 3.0f}, {4095, 6.0f}, {4096, 9.0f}});
    const SpectrumPoints points = ScannedRangePoints(*package, 4000, 4095, true);
    QCOMPARE(points.Intensity.size(), 2);
    QCOMPARE(points.Intensity[0], (3.0 + 6.0 + 9.0) / 3.0);
    QCOMPARE(points.Intensity[1], (6.0 + 9.0 + 0.0) / 3.0);
}

// Progress is counted from code 10: the maximum is 30 - 10 = 20. At code 20 the position is 20 -
// 10 = 10, and at code 30 it is 20.
void TestSpectrumSeries::markerFollowsThePosition() {
    const auto package = PackageWith({10, 20, 30}, {});
    package->FindLastActive();
    package->ResetPosition(); // at 10
    package->NextPosition();  // at 20

    const ScanMarker marker = CurrentScanMarker(*package, QLocale::c());
    QVERIFY(marker.Visible);
    // The marker mass is that of the code just below the current position, code 19 when the
    // position is code 20.
    QCOMPARE(marker.Mass, MassOf(19));
    QCOMPARE(marker.ProgressMaximum, 20);
    QCOMPARE(marker.ProgressPosition, 10);
    // Mass of code 20 is 0.9765625, cut to one decimal.
    QCOMPARE(marker.StatusText, QStringLiteral("Чтение спектра.  0.9 a.e.m."));
    QCOMPARE(CurrentScanMarker(*package, QLocale(QLocale::Russian)).StatusText,
             QStringLiteral("Чтение спектра.  0,9 a.e.m."));

    package->NextPosition(); // at 30
    const ScanMarker top = CurrentScanMarker(*package, QLocale::c());
    QCOMPARE(top.Mass, MassOf(29));
    QCOMPARE(top.ProgressPosition, 20);
    QCOMPARE(top.StatusText, QStringLiteral("Чтение спектра.  1.4 a.e.m."));
}

void TestSpectrumSeries::markerBeforeTheFirstPass() {
    // No position yet (0): no marker line, and the progress lies outside the bar's span.
    const auto package = PackageWith({10, 20}, {});
    package->FindFirstActive();
    package->FindLastActive();
    const ScanMarker marker = CurrentScanMarker(*package, QLocale::c());
    QVERIFY(!marker.Visible);
    // The maximum is 20 - 10 = 10 even though there is no position yet.
    QCOMPARE(marker.ProgressMaximum, 10);
    QVERIFY(marker.ProgressPosition < 0);
    QCOMPARE(marker.StatusText, QStringLiteral("Чтение спектра.  0 a.e.m."));
}

// Labels keep at most three decimals, rounded, with no group separators and with the locale's
// decimal sign.
void TestSpectrumSeries::valueLabels_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("c");
    QTest::addColumn<QString>("russian");
    QTest::newRow("zero") << 0.0 << "0"
                          << "0";
    QTest::newRow("integer, no separators") << 1234567.0 << "1234567"
                                            << "1234567";
    QTest::newRow("one decimal") << 1234.5 << "1234.5"
                                 << "1234,5";
    QTest::newRow("three decimals at most") << 0.12345 << "0.123"
                                            << "0,123";
    QTest::newRow("rounded up") << 0.0006 << "0.001"
                                << "0,001";
    QTest::newRow("negative") << -12.3456 << "-12.346"
                              << "-12,346";
    // -0.0004 rounds to zero and shows as 0, with no minus sign.
    QTest::newRow("negative below the last decimal") << -0.0004 << "0"
                                                     << "0";
    // 1e12 + 0.25 still shows every digit and both decimals, with no exponent.
    QTest::newRow("large") << 1e12 + 0.25 << "1000000000000.25"
                           << "1000000000000,25";
}

void TestSpectrumSeries::valueLabels() {
    QFETCH(double, value);
    QFETCH(QString, c);
    QFETCH(QString, russian);
    QCOMPARE(ChartValueLabel(value, QLocale::c()), c);
    QCOMPARE(ChartValueLabel(value, QLocale(QLocale::Russian)), russian);
}

// The readouts put the value into fixed texts; 44.0 shows with no decimals.
void TestSpectrumSeries::readoutTexts() {
    QCOMPARE(IntensityReadoutText(1500.25, QLocale::c()),
             QStringLiteral("Текущая интенсивность: 1500.25 (отн. ед.)"));
    QCOMPARE(MassReadoutText(44.0, QLocale::c()), QStringLiteral("Текущая масса : 44 (а.е.м.)"));
}

QTEST_GUILESS_MAIN(TestSpectrumSeries)
#include "tst_spectrum_series.moc"
