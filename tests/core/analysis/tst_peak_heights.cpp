// Which code spans the analysis asks the spectrum for: every library m/z whose peak top
// (m/z +- 0.2) a calibrated range holds, m/z +- 0.5 through the scale of the first such range,
// within that range's codes; the height is read over the top, centred on the m/z even where the
// range's end cuts the span, and a mass whose top is cut counts as not scanned.

#include "core/analysis/PeakHeights.h"
#include "core/link/MassCodes.h"

#include <QTest>

#include <cmath>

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
                     Gas("CO2", {{44, 100}, {12, 6}}),
                     Gas("C4", {{58, 12}, {57, 3}, {56, 4}, {43, 100}})};
    // 11.8 ... 16.2 at scale 1; 27.6 ... 50 at scale 1.02, and an overlapping later range over
    // 40 ... 45 whose scale must not be used for 43 and 44; 56.0 ... 58.0 cuts the tops of 56
    // and 58, and a later 57.5 ... 60 holds the whole top of 58.
    const std::vector<TCalibrData> ranges = {Range(11.8f, 16.2f, 1.0f), Range(27.6f, 50.0f, 1.02f),
                                             Range(40.0f, 45.0f, 2.0f), Range(56.0f, 58.0f, 1.0f),
                                             Range(57.5f, 60.0f, 1.0f)};
    const std::vector<TMassSpan> spans = LibraryMassSpans(library, ranges);

    // 12: 11.5 is below the range, so the span starts at its first code (trunc(11.8 x 20.48)),
    // and the top stays around 12 x 20.48 = 245.8. 16: the range ends at its top's last code.
    // 28: 27.5 is below 27.6 too. 56 (top from 1142) lies partly below the range's 1146 and no
    // other range holds it; 58 (top to 1192) lies partly above its 1187 and is read in the next.
    struct TExpected {
        int mass;
        unsigned start, end, topFirst, topLast;
    };
    const std::vector<TExpected> expected = {
        {12, 241, 256, 241, 250}, {14, 276, 296, 282, 290},     {15, 296, 317, 302, 311},
        {16, 317, 331, 323, 331}, {28, 554, 572, 558, 566},     {43, 853, 873, 859, 867},
        {44, 873, 893, 879, 887}, {57, 1157, 1177, 1163, 1171}, {58, 1177, 1198, 1183, 1192},
    };
    QCOMPARE(spans.size(), expected.size());
    for (size_t k = 0; k < spans.size(); ++k) {
        QCOMPARE(spans[k].Mass, expected[k].mass);
        QCOMPARE(spans[k].StartCode, expected[k].start);
        QCOMPARE(spans[k].EndCode, expected[k].end);
        QCOMPARE(spans[k].TopFirstCode, expected[k].topFirst);
        QCOMPARE(spans[k].TopLastCode, expected[k].topLast);
    }

    // Each height is the caller's rule asked for exactly that top; a rule that finds nothing
    // there (NaN) leaves the mass out.
    const std::map<int, double> heights = PeakHeights(spans, [](unsigned first, unsigned last) {
        return first == 1163 ? std::nanf("") : float(first * 10 + last % 10);
    });
    QCOMPARE(heights.size(), spans.size() - 1);
    QVERIFY(!heights.contains(57));
    QCOMPARE(heights.at(16), 3231.0);
    QCOMPARE(heights.at(44), 8797.0);
}

QTEST_APPLESS_MAIN(TestPeakHeights)
#include "tst_peak_heights.moc"
