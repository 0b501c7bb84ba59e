// Which points the gas analysis adds to a logging run's scan: only the tops of the library's
// masses (m/z +- 0.2, where their heights are read), every second code there so the highest
// point lies next to the peak's centre, and never a code a logging range's value reads.
#include "ScopedWorkDir.h"
#include "core/analysis/AnalysisScanPoints.h"
#include "core/calibration/CalibrTable.h"
#include "core/link/CodePackage.h"
#include "core/link/MassCodes.h"
#include "core/logging/LoggingTable.h"

#include <QTest>

#include <cmath>
#include <map>
#include <vector>

class TestAnalysisScanPoints : public QObject {
    Q_OBJECT
private slots:
    void onlyTheTopsOutsideTheLoggingRanges();
};

void TestAnalysisScanPoints::onlyTheTopsOutsideTheLoggingRanges() {
    ScopedWorkDir dir;
    ClearCalibrTable();
    ClearKarotTable();
    // Scale 1: 20.48 codes per a.m.u.
    QVERIFY(
        InsertCalibr(0, 11.5f, 0.1f, 19.5f, 0.5f, 0.164f, 2.0f, 65535, 50.0f, 1.0f, 2048, 0, 0xFF));
    // A logging range over 16.1 ... 17.0 reads codes 329 ... 354 (up to five past its end): the
    // upper half of m/z 16's top (15.8 ... 16.2, codes 323 ... 331) is its own.
    QVERIFY(InsertKarotRecord(0, 16.1f, 17.0f, 4096, QStringLiteral("Д"), 1.0f, 0xFF, 0.0f, 0.0f, 1,
                              1, 0));
    const unsigned loggingFirst = KarotStartCode(0);
    const unsigned loggingLast = KarotEndCode(0) + 6;

    TGasLibrary library;
    TLibraryGas methane;
    methane.ShortName = QStringLiteral("C1");
    methane.Pattern = {{16, 100}, {15, 86}, {14, 16}, {13, 8}, {12, 3}};
    TLibraryGas water;
    water.ShortName = QStringLiteral("H2O");
    water.Pattern = {{18, 100}, {17, 21}};
    library.Gases = {methane, water};

    TCodePackage package;
    QVERIFY(MarkAnalysisScanPoints(package, library));

    std::map<int, std::vector<unsigned>> marked; // m/z -> its marked codes
    for (unsigned c = kFirstMassCode; c <= kLastMassCode; ++c) {
        if (!package.ScanPoint(int(c)).ScanFlag())
            continue;
        QVERIFY2(c < loggingFirst || c > loggingLast, qPrintable(QString::number(c)));
        const double mass = double(CodeToMass(c, 1.0f));
        const int mz = int(std::lround(mass));
        // The top is 0.3 of the span off each end, in whole codes: 0.2 a.m.u. and up to a code.
        QVERIFY2(std::abs(mass - mz) <= 0.2 + 1.0 / 20.48, qPrintable(QString::number(mass)));
        marked[mz].push_back(c);
    }

    // Masses clear of the range: four or five points two codes apart, one within a code of the m/z.
    for (int mz : {12, 13, 14, 15, 18}) {
        const std::vector<unsigned>& codes = marked[mz];
        QVERIFY2(codes.size() == 4 || codes.size() == 5, qPrintable(QString::number(mz)));
        double nearest = 1e9;
        for (size_t k = 0; k < codes.size(); ++k) {
            if (k > 0)
                QCOMPARE(codes[k] - codes[k - 1], 2u);
            nearest = std::min(nearest, std::abs(double(codes[k]) - mz * 20.48));
        }
        QVERIFY2(nearest <= 1.0, qPrintable(QString::number(mz)));
    }
    // 16 keeps the lower half of its top; 17's top lies in the range's reading.
    QVERIFY(!marked[16].empty() && marked[16].size() < 4);
    QVERIFY(marked[17].empty());
    ClearKarotTable();
    ClearCalibrTable();
}

QTEST_MAIN(TestAnalysisScanPoints)
#include "tst_analysis_scan_points.moc"
