// Which code spans the analysis asks the spectrum for: every library m/z that a calibrated range
// covers, m/z +- 0.5 through the scale of the first covering range, within that range's codes.

#include "core/analysis/PeakHeights.h"
#include "core/link/MassCodes.h"

#include <QTest>

namespace {

TCalibrData Range(float startMass, float endMass, float scale) {
    TCalibrData r;
    r.SetMassScale(scale);
    r.SetStartMass(startMass);
    r.SetStartCode(MassToCode(startMass, scale));
    r.SetEndMass(endMass);
    r.SetEndCode(MassToCode(endMass, scale));
    return r;
}

TLibraryGas Gas(const char* name, std::vector<std::pair<int, double>> pattern) {
    TLibraryGas gas;
    gas.ShortName = QString::fromLatin1(name);
    gas.Pattern = std::move(pattern);
    return gas;
}

} // namespace

class TestPeakHeights : public QObject {
    Q_OBJECT
private slots:
    void spansOfTheCoveredMasses();
};

void TestPeakHeights::spansOfTheCoveredMasses() {
    TGasLibrary library;
    library.Gases = {Gas("C1", {{16, 100}, {15, 86}, {14, 16}}), Gas("N2", {{28, 100}, {14, 6}}),
                     Gas("CO2", {{44, 100}, {12, 6}}), Gas("C4", {{58, 12}, {43, 100}})};
    // 11.8 ... 16.2 at scale 1; 27.6 ... 50 at scale 1.02, and an overlapping later range over
    // 40 ... 45 whose scale must not be used for 43 and 44.
    const std::vector<TCalibrData> ranges = {Range(11.8f, 16.2f, 1.0f), Range(27.6f, 50.0f, 1.02f),
                                             Range(40.0f, 45.0f, 2.0f)};
    const std::vector<TMassSpan> spans = LibraryMassSpans(library, ranges);

    // 12: 11.5 is below the range, so the span starts at its first code (trunc(11.8 x 20.48)).
    // 28: 27.5 is below 27.6 too. 58 is covered by no range.
    struct TExpected {
        int mass;
        unsigned start, end;
    };
    const std::vector<TExpected> expected = {
        {12, 241, 256}, {14, 276, 296}, {15, 296, 317}, {16, 317, 331},
        {28, 554, 572}, {43, 853, 873}, {44, 873, 893},
    };
    QCOMPARE(spans.size(), expected.size());
    for (size_t k = 0; k < spans.size(); ++k) {
        QCOMPARE(spans[k].Mass, expected[k].mass);
        QCOMPARE(spans[k].StartCode, expected[k].start);
        QCOMPARE(spans[k].EndCode, expected[k].end);
    }

    // Each height is the caller's rule asked for exactly that span.
    const std::map<int, double> heights = PeakHeights(
        spans, [](unsigned start, unsigned end) { return float(start * 10 + end % 10); });
    QCOMPARE(heights.size(), spans.size());
    QCOMPARE(heights.at(16), 3171.0);
    QCOMPARE(heights.at(44), 8733.0);
}

QTEST_APPLESS_MAIN(TestPeakHeights)
#include "tst_peak_heights.moc"
