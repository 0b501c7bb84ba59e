// Calibration with standard gases on a synthetic instrument whose responses differ from the
// library (a transmission falling with mass, scales of its own, isomer patterns of its own): the
// cylinder's certified values come out exactly, a second sample comes out right, a pure gas fixes
// its pattern, the verification verdicts at their limits, and GasCalibration.ini: round trip, the
// previous file kept, going back, and the malformed files with their line.

#include "FileBytes.h"
#include "ScopedWorkDir.h"
#include "SyntheticInstrument.h"

#include "core/analysis/DefaultGasLibrary.h"
#include "core/analysis/GasAnalysis.h"
#include "core/files/WorkDir.h"
#include "core/gascalibration/CalibrationFit.h"
#include "core/gascalibration/CertificateCheck.h"
#include "core/gascalibration/CycleAverage.h"
#include "core/gascalibration/GasCalibrationFile.h"
#include "core/gascalibration/GasCalibrationState.h"
#include "core/gascalibration/GasCalibrationStore.h"
#include "core/gascalibration/ScaleFit.h"
#include "core/gascalibration/ZeroCheck.h"
#include "core/message/MessageService.h"

#include <QFile>
#include <QTest>

#include <cmath>

namespace {

using TShape = std::map<int, double>;

// Every test takes its gas library from this one call, so the synthetic instrument, the
// calibration steps and the analysers are all built from DefaultLibrary() rather than each from a
// library of its own.
TGasLibrary Library() {
    return DefaultLibrary();
}

// The reference cylinder. Its certified gases add up to 10000 + 1000 + 1000 + 4 × 500 + 10000 =
// 24000 ppm, the figure airBalanceCountsACertifiedAirGasOnce subtracts. Name is what FindCylinder
// and the verifications look the cylinder up by.
TCylinder MixtureA() {
    TCylinder cylinder;
    cylinder.Name = QStringLiteral("Смесь А");
    cylinder.Number = QStringLiteral("12-345");
    cylinder.Date = QDate(2026, 11, 2);
    cylinder.Balance = kBalanceNitrogen;
    // Ppm holds the certificate only, without the balance. Composition() adds the balance gas up
    // to the whole, and certificateRules checks that this whole is 1e6 ppm.
    cylinder.Ppm = {{"C1", 10000}, {"C2", 1000}, {"C3", 1000}, {"iC4", 500},
                    {"nC4", 500},  {"iC5", 500}, {"nC5", 500}, {"CO2", 10000}};
    return cylinder;
}

// A second sample in other proportions than mixture A, with the nitrogen given so that it sums to
// 1e6: 31960 ppm of named gases plus 968040 of N2. A calibration that only echoes the cylinder
// back cannot pass the checks made with it.
const TComposition kSampleB = {{"C1", 25000}, {"C2", 2400},  {"C3", 700},
                               {"iC4", 150},  {"nC4", 400},  {"iC5", 90},
                               {"nC5", 220},  {"CO2", 3000}, {"N2", 968040}};

// Analyses heights with the calibration's ForAnalysis() view and keys the result by short name. A
// gas the analyser reports as NotMeasured becomes -1, so RelativeError flags it rather than
// passing a zero, for example |−1 − 150| / 150 ≈ 1.007. The result holds only the gases the
// analyser returned, so at() on any other gas throws.
TComposition Analysed(const TGasCalibration& calibration, const std::map<int, double>& heights) {
    TGasAnalyser analyser(Library());
    analyser.SetCalibration(calibration.ForAnalysis());
    TComposition out;
    for (const TGasValue& gas : analyser.Analyse(heights).Gases)
        out[gas.ShortName] = gas.State == TGasState::NotMeasured ? -1.0 : gas.Ppm;
    return out;
}

// A calibration from a zero in nitrogen and mixture A on `instrument`.
TGasCalibration Calibrated(const TInstrument& instrument, const TCylinder& cylinder) {
    // Builds a calibration in the order the steps need: the zero first, then the span timed 600 s
    // later, which works on top of the zero's backgrounds and ratios. The helper returns a value,
    // so QVERIFY cannot be used in it. qFatal stops the whole run on a failed step.
    const TGasLibrary library = Library();
    TGasCalibration calibration;
    QString error;
    const QDateTime time(QDate(2026, 12, 17), QTime(0, 30));
    // The zero's heights are the instrument's response to pure nitrogen at 1e6 ppm, whatever
    // balance the cylinder has.
    if (!ApplyZero(
            calibration,
            MakeZeroRecord(instrument.Heights({{"N2", 1e6}}), kBalanceNitrogen, library, time),
            library, &error))
        qFatal("zero: %s", qPrintable(error));
    // The span is fed the heights of the full composition, balance included, so the calibration
    // sees the same gas mix the certificate describes.
    if (!ApplySpan(calibration, cylinder, instrument.Heights(cylinder.Composition()),
                   time.addSecs(600), library, &error))
        qFatal("span: %s", qPrintable(error));
    return calibration;
}

// Divides by the truth, so the truth must be non-zero. Every caller passes a positive certified or
// true value. Example: 10100 against 10000 gives 0.01.
double RelativeError(double value, double truth) {
    return std::abs(value - truth) / truth;
}

} // namespace

// QtTest runs the private slots in declaration order, and it pairs each slot with the one named
// like it plus _data, which supplies its rows.
class TestGasCalibration : public QObject {
    Q_OBJECT
private slots:
    void spanGivesTheCertifiedValues_data();
    void spanGivesTheCertifiedValues();
    void secondSampleOnTheCalibratedInstrument();
    void scalePriorDecidesOnlyWhatTheHeightsLeaveOpen();
    void pureGasFixesTheIsomerSplit();
    void peakTheLibraryDoesNotKnow_data();
    void peakTheLibraryDoesNotKnow();
    void zeroTakesBackgroundsAndAirRatios();
    void averageAndSpread();
    void verdictsAtTheLimits_data();
    void verdictsAtTheLimits();
    void fileRoundTrip();
    void previousFileKeptAndRestored();
    void malformedFile_data();
    void malformedFile();
    void malformedWorkFileGivesOneBox();
    void certificateRules_data();
    void certificateRules();
    void airBalanceCountsACertifiedAirGasOnce();
    void zeroShowsOtherGases_data();
    void zeroShowsOtherGases();
    void sensitivityFarFromTheLibrary_data();
    void sensitivityFarFromTheLibrary();
    void verificationKeepsTheStoredCertificate();
    void verificationBeforeTheLastChangeIsStale();
};

// The rows vary the balance gas, whether the instrument gets isomer patterns of its own
// (MakeInstrument's second argument), and the certificate, down to a single gas and a partial set.
void TestGasCalibration::spanGivesTheCertifiedValues_data() {
    QTest::addColumn<QString>("balance");
    QTest::addColumn<bool>("ownPatterns");
    QTest::addColumn<TComposition>("certified");
    // The first three rows share mixture A's certificate; only the balance and the instrument's
    // patterns change.
    const TComposition a = MixtureA().Ppm;
    QTest::newRow("mixture A in nitrogen") << kBalanceNitrogen << false << a;
    QTest::newRow("mixture A, isomers of its own") << kBalanceNitrogen << true << a;
    QTest::newRow("mixture A in air") << kBalanceAir << true << a;
    QTest::newRow("methane alone") << kBalanceNitrogen << true << TComposition{{"C1", 5000}};
    QTest::newRow("butanes and CO2")
        << kBalanceNitrogen << true << TComposition{{"iC4", 200}, {"nC4", 300}, {"CO2", 500}};
}

// Noise-free heights: analysing the cylinder's own heights with the calibration gives back its
// certificate, gas by gas.
void TestGasCalibration::spanGivesTheCertifiedValues() {
    QFETCH(QString, balance);
    QFETCH(bool, ownPatterns);
    QFETCH(TComposition, certified);
    const TInstrument instrument = MakeInstrument(Library(), ownPatterns);
    // Takes mixture A's name and date and replaces its balance and certificate with the row's.
    TCylinder cylinder = MixtureA();
    cylinder.Balance = balance;
    cylinder.Ppm = certified;
    const TGasCalibration calibration = Calibrated(instrument, cylinder);
    QVERIFY(calibration.Usable());
    // The heights are computed, not measured, so the only error left is the fit's own; hence the
    // 1e-6 bound.
    const TComposition analysed = Analysed(calibration, instrument.Heights(cylinder.Composition()));
    // The loop runs over Composition(), so the balance gas (nitrogen, or air's gases) must come
    // back exactly too, not only the certified gases.
    for (const auto& [gas, ppm] : cylinder.Composition()) {
        QVERIFY2(
            RelativeError(analysed.at(gas), ppm) < 1e-6,
            qPrintable(
                QStringLiteral("%1: %2, certified %3").arg(gas).arg(analysed.at(gas)).arg(ppm)));
    }
    // Only certified gases must have a response sourced from the span. Responses for other gases
    // are not checked here.
    for (const auto& [gas, response] : calibration.Responses) {
        if (cylinder.Ppm.count(gas))
            QCOMPARE(response.Source, TResponseSource::Span);
    }
}

// With the library's patterns right but for the transmission and the scales, the calibration
// finds the instrument: another sample comes out within 1 %, without it far off. What is left
// comes of fitting one transmission to heights whose isotope peaks carry the zero's backgrounds,
// and of the fit holding each gas's scale near the common one where the cylinder's heights leave
// it open (propane's and the butanes' here, whose sensitivities are 3 % off the library's).
void TestGasCalibration::secondSampleOnTheCalibratedInstrument() {
    // Library patterns on the instrument (false), so only its transmission and scales differ from
    // the library.
    const TInstrument instrument = MakeInstrument(Library(), false);
    const TGasCalibration calibration = Calibrated(instrument, MixtureA());
    // The span must recover the instrument's transmission exponent of −0.3 to within 0.001; the
    // message prints the fitted value.
    QVERIFY2(std::abs(calibration.Span->TransmissionPower + 0.3) < 1e-3,
             qPrintable(QString::number(calibration.Span->TransmissionPower)));
    const std::map<int, double> heights = instrument.Heights(kSampleB);
    const TComposition analysed = Analysed(calibration, heights);
    // An analyser with no calibration at all, used as the baseline that the calibrated result is
    // measured against.
    TGasAnalyser library(Library());
    const TGasComposition uncalibrated = library.Analyse(heights);
    double worstUncalibrated = 0.0;
    for (const auto& [gas, ppm] : kSampleB) {
        QVERIFY2(
            RelativeError(analysed.at(gas), ppm) < 1e-2,
            qPrintable(QStringLiteral("%1: %2, truth %3").arg(gas).arg(analysed.at(gas)).arg(ppm)));
        // Find(gas) is dereferenced without a check, which assumes the uncalibrated analyser
        // reports every gas of sample B.
        worstUncalibrated =
            std::max(worstUncalibrated, RelativeError(uncalibrated.Find(gas)->Ppm, ppm));
    }
    // At least one gas must be more than 20 % off without the calibration. This shows that the 1 %
    // agreement above comes from the calibration, not from an instrument that already matches the
    // library.
    QVERIFY2(worstUncalibrated > 0.2, qPrintable(QString::number(worstUncalibrated)));
}

// Two gases of one shape: the heights tell only their sum, the prior splits it; a gas of a
// shape of its own keeps the scale its heights give.
void TestGasCalibration::scalePriorDecidesOnlyWhatTheHeightsLeaveOpen() {
    // The heights match scale × 100 × the pattern's intensity. A and B at 1.1 each give 43: 2 ×
    // 1.1 × 100 × 100 = 22000 and 58: 2200. C at 1.3 gives 16: 13000 and 15: 10400.
    const std::vector<TComponent> components = {
        {QStringLiteral("A"), 100.0, {{43, 100.0}, {58, 10.0}}, false, {}},
        {QStringLiteral("B"), 100.0, {{43, 100.0}, {58, 10.0}}, false, {}},
        {QStringLiteral("C"), 100.0, {{16, 100.0}, {15, 80.0}}, false, {}}};
    // A and B at 1.1 each, C at 1.3
    const std::map<int, double> heights = {
        {43, 22000.0}, {58, 2200.0}, {16, 13000.0}, {15, 10400.0}};
    // The prior holds every scale near 1.0 with a relative width of 0.05.
    TScalePrior prior;
    prior.Scales = {1.0, 1.0, 1.0};
    prior.Relative = 0.05;
    // With the prior, the sum 2.2 that the heights fix is split evenly, 1.1 each. C's 1.3 is 30 %
    // off the prior, yet it must stay within 0.02 because its own peaks decide it.
    const std::vector<double> held = FitScales(components, heights, 0.0, &prior).Scales;
    QVERIFY2(std::abs(held[0] - 1.1) < 0.01 && std::abs(held[1] - held[0]) < 1e-6,
             qPrintable(QStringLiteral("%1 and %2").arg(held[0]).arg(held[1])));
    QVERIFY2(std::abs(held[2] - 1.3) < 0.02, qPrintable(QString::number(held[2])));
    // Without the prior only the sum of A and B is determined, so only the sum is compared.
    // QCOMPARE on doubles is a fuzzy compare, which takes in the fit's rounding.
    const std::vector<double> free = FitScales(components, heights, 0.0).Scales;
    QCOMPARE(free[0] + free[1], 2.2);
    QCOMPARE(free[2], 1.3);
}

// The instrument's butanes have patterns of their own: the cylinder alone cannot split them, a
// pure isobutane and a pure n-butane can.
void TestGasCalibration::pureGasFixesTheIsomerSplit() {
    // Here the instrument has isomer patterns of its own, which the cylinder's mixed heights
    // cannot separate.
    const TGasLibrary library = Library();
    const TInstrument instrument = MakeInstrument(library, true);
    TGasCalibration calibration = Calibrated(instrument, MixtureA());
    const std::map<int, double> heights = instrument.Heights(kSampleB);
    const TComposition before = Analysed(calibration, heights);
    // The isomer error before the pure gases must exceed 3 %; otherwise the improvement checked
    // below would prove nothing.
    const double errorBefore =
        std::max(RelativeError(before.at("iC4"), 150), RelativeError(before.at("nC4"), 400));
    QString error;
    const QDateTime time(QDate(2026, 12, 17), QTime(1, 0));
    // Both butanes are run in turn, each at 10000 ppm in 990000 ppm nitrogen (a whole of 1e6), on
    // the same calibration, so the second step starts from the first's result.
    for (const char* gas : {"iC4", "nC4"}) {
        const TComposition pure = {{gas, 10000}, {"N2", 990000}};
        QVERIFY2(
            ApplyPureGas(calibration, gas, 10000, instrument.Heights(pure), time, library, &error),
            qPrintable(error));
        // A pure-gas step switches the gas's response source from Span to Pure.
        QCOMPARE(calibration.Responses.at(gas).Source, TResponseSource::Pure);
    }
    const TComposition after = Analysed(calibration, heights);
    const double errorAfter =
        std::max(RelativeError(after.at("iC4"), 150), RelativeError(after.at("nC4"), 400));
    // The worse of the two isomer errors must drop at least fivefold.
    QVERIFY2(errorBefore > 0.03 && errorAfter < errorBefore / 5,
             qPrintable(QStringLiteral("before %1, after %2").arg(errorBefore).arg(errorAfter)));
    // The measured responses stay as measured (the cylinder's heights are shared out among the
    // other gases).
    for (const char* gas : {"iC4", "nC4"}) {
        // These are butane masses that must equal the instrument's true response to within 1e-9.
        // at() throws if the calibration lacks any of them.
        for (int mass : {39, 41, 42, 43, 58}) {
            const double measured = calibration.Responses.at(gas).PerPpm.at(mass);
            const double truth = instrument.Responses.at(gas).at(mass);
            QVERIFY2(RelativeError(measured, truth) < 1e-9,
                     qPrintable(QStringLiteral("%1 at %2: %3, truth %4")
                                    .arg(gas)
                                    .arg(mass)
                                    .arg(measured)
                                    .arg(truth)));
        }
    }
    // The cylinder still comes out exactly.
    const TComposition span = Analysed(calibration, instrument.Heights(MixtureA().Composition()));
    // After both pure steps, mixture A still analyses to its certificate within 1e-6: the other
    // gases took up the share of the cylinder's heights.
    for (const auto& [gas, ppm] : MixtureA().Ppm)
        QVERIFY2(RelativeError(span.at(gas), ppm) < 1e-6, qPrintable(gas));
}

// The rows add methane's 12, fragments of their own, or both, to a library-pattern instrument.
void TestGasCalibration::peakTheLibraryDoesNotKnow_data() {
    QTest::addColumn<bool>("methane12");
    QTest::addColumn<bool>("ownFragments");
    QTest::newRow("methane's 12") << true << false;
    QTest::newRow("fragment ratios of its own") << false << true;
    QTest::newRow("both") << true << true;
}

// Methane gives a little 12 that the library does not know, under CO2's; the ion source gives
// every fragment a few per cent off the library's ratio to its base peak, up or down: the
// cylinder's fit bends the transmission to neither, and another sample comes out close.
void TestGasCalibration::peakTheLibraryDoesNotKnow() {
    QFETCH(bool, methane12);
    QFETCH(bool, ownFragments);
    TInstrument instrument = MakeInstrument(Library(), false);
    // Methane gets a 12 response at 3 % of its 16 response; operator[] creates the mass, which the
    // instrument did not have.
    if (methane12)
        instrument.Responses["C1"][12] = 0.03 * instrument.Responses["C1"][16];
    // Each non-base fragment of every gas but nitrogen is scaled alternately by 1.06 and 0.94. The
    // counter runs on across gases, so the first fragment overall gets 1.06 (counter 1, odd), the
    // next 0.94, and so on. Base peaks stay as they were.
    if (ownFragments) {
        int fragment = 0;
        for (const TLibraryGas& gas : Library().Gases) {
            if (gas.ShortName == kBalanceNitrogen)
                continue; // as the zero measured it
            // operator[] creates an empty response map for a library gas the instrument lacks, and
            // the inner loop then does nothing for it.
            for (auto& [mass, response] : instrument.Responses[gas.ShortName]) {
                if (mass != gas.BaseMass())
                    response *= ++fragment % 2 ? 1.06 : 0.94;
            }
        }
    }
    // The span still uses mixture A and the nitrogen zero. The tolerance on the exponent widens
    // from 0.001 to 0.05 because of the altered peaks.
    const TGasCalibration calibration = Calibrated(instrument, MixtureA());
    QVERIFY2(std::abs(calibration.Span->TransmissionPower + 0.3) < 0.05,
             qPrintable(QString::number(calibration.Span->TransmissionPower)));
    const TComposition analysed = Analysed(calibration, instrument.Heights(kSampleB));
    // Propane's fragments all lie under other gases' peaks: with fragments of their own the
    // cylinder cannot tell them apart from the butanes' and pentanes' (a pure propane would).
    const std::vector<const char*> close = ownFragments ? std::vector<const char*>{"CO2", "C1"}
                                                        : std::vector<const char*>{"CO2", "C3"};
    // Only the gases in close are held to 2 %. With fragments of their own, methane replaces
    // propane in that list.
    for (const char* gas : close)
        QVERIFY2(RelativeError(analysed.at(gas), kSampleB.at(gas)) < 0.02,
                 qPrintable(QStringLiteral("%1: %2").arg(gas).arg(analysed.at(gas))));
}

void TestGasCalibration::zeroTakesBackgroundsAndAirRatios() {
    // The test writes 27 and 41 out as flanks because the air zero must take them as ratios, 27/28
    // and 41/40, not as backgrounds.
    const TGasLibrary library = Library();
    // 27 and 41 are the flanks of nitrogen's 28 and argon's 40 on the next masses.
    std::map<int, double> heights = {{28, 78000}, {32, 21000}, {40, 1300}, {29, 590}, {34, 88},
                                     {15, 30},    {43, 12},    {44, 45},   {27, 60},  {41, 2}};
    // Each air ratio is a plain quotient of two heights of this zero. In air, every mass but 43
    // counts as part of the zero gas, so the only background is 43 at 12.
    const TZeroRecord air = MakeZeroRecord(heights, kBalanceAir, library, QDateTime());
    QCOMPARE(air.AirRatios.at("29/28"), 590.0 / 78000);
    QCOMPARE(air.AirRatios.at("34/32"), 88.0 / 21000);
    QCOMPARE(air.AirRatios.at("15/28"), 30.0 / 78000);
    QCOMPARE(air.AirRatios.at("27/28"), 60.0 / 78000);
    QCOMPARE(air.AirRatios.at("41/40"), 2.0 / 1300);
    // The zero gas's own peaks are no background; the others are.
    QCOMPARE(air.Backgrounds, (std::map<int, double>{{43, 12}}));
    // Nitrogen has no oxygen to take its ratios from: 32 and 34 are background there.
    const TZeroRecord nitrogen = MakeZeroRecord(heights, kBalanceNitrogen, library, QDateTime());
    // Without oxygen in the zero gas, 34 has no ratio to go to and stays as a background, as do 44
    // and argon's 41.
    QVERIFY(!nitrogen.AirRatios.count("34/32"));
    QCOMPARE(nitrogen.Backgrounds.at(34), 88.0);
    QCOMPARE(nitrogen.Backgrounds.at(44), 45.0);
    QCOMPARE(nitrogen.Backgrounds.at(41), 2.0); // no argon in nitrogen

    // A calibration holding only the air zero is enough for CorrectedHeights.
    TGasCalibration calibration;
    calibration.Zero = air;
    // Only the background is subtracted: 43 goes from 112 − 12 to 100. 28 and 29 stay as given
    // although air ratios exist for them, and 16, with no background, keeps its 5.
    const std::map<int, double> corrected =
        CorrectedHeights({{28, 39000}, {29, 300}, {43, 112}, {16, 5}}, calibration.ForAnalysis());
    QCOMPARE(corrected, (std::map<int, double>{{28, 39000}, {29, 300}, {43, 100}, {16, 5}}));
    // The ratios go with nitrogen's and oxygen's responses: a span then has them at 29 and 34.
    const TGasLibrary library2 = Library();
    QString error;
    TCylinder cylinder = MixtureA();
    cylinder.Balance = kBalanceAir;
    const TInstrument instrument = MakeInstrument(library2, false);
    // The span is applied to the calibration that holds the air zero, with the cylinder's balance
    // set to air.
    QVERIFY(ApplySpan(calibration, cylinder, instrument.Heights(cylinder.Composition()),
                      QDateTime(QDate(2026, 12, 17), QTime(1, 0)), library2, &error));
    // Air then shows no H2S nor propane: its 34 and 29 are oxygen's and nitrogen's.
    const TComposition airSample =
        Analysed(calibration, instrument.Heights({{"N2", 780840}, {"O2", 209460}, {"Ar", 9340}}));
    // Air with no CO2 must read below 1 ppm of H2S and propane, so 34 and 29 are explained by
    // oxygen and nitrogen alone.
    QVERIFY2(airSample.at("H2S") < 1.0 && airSample.at("C3") < 1.0,
             qPrintable(
                 QStringLiteral("H2S %1, C3 %2").arg(airSample.at("H2S")).arg(airSample.at("C3"))));
}

void TestGasCalibration::averageAndSpread() {
    TCycleAverage average;
    average.Add({{16, 100}, {43, 10}});
    // A single cycle has no spread and reports 0, not a division by zero.
    QCOMPARE(average.RelativeSpread(16), 0.0); // one cycle: no spread yet
    average.Add({{16, 110}, {43, 10}});
    // The third cycle has no 43, and 43's mean stays 10: a missing mass is not averaged in as
    // zero.
    average.Add({{16, 90}});
    QCOMPARE(average.Count(), 3);
    QCOMPARE(average.Mean().at(16), 100.0);
    QCOMPARE(average.Mean().at(43), 10.0);
    // 16 saw 100, 110 and 90. The deviations squared are 0 + 100 + 100 = 200, and divided by n − 1
    // = 2 that gives 100. The root, 10, over the mean of 100 is 0.1. Dividing by n would give
    // about 0.082.
    QCOMPARE(average.RelativeSpread(16), 0.1);
    QCOMPARE(average.RelativeSpread(43), 0.0);
    // A mass never added reports a spread of 0.
    QCOMPARE(average.RelativeSpread(99), 0.0);
}

// C1, CO2 and C3 must lie within 5 %, the butanes and pentanes within 10 %. The exact 5 % and 10 %
// cases pass, so the limits are inclusive, while 5.01 % and 10.02 % fail.
void TestGasCalibration::verdictsAtTheLimits_data() {
    QTest::addColumn<QString>("gas");
    QTest::addColumn<double>("certified");
    QTest::addColumn<double>("measured");
    QTest::addColumn<bool>("passes");
    QTest::newRow("C1 +5 %") << "C1" << 10000.0 << 10500.0 << true;
    QTest::newRow("C1 -5 %") << "C1" << 10000.0 << 9500.0 << true;
    QTest::newRow("C1 +5.01 %") << "C1" << 10000.0 << 10501.0 << false;
    QTest::newRow("CO2 -5.01 %") << "CO2" << 10000.0 << 9499.0 << false;
    QTest::newRow("C3 105 of 100") << "C3" << 100.0 << 105.0 << true;
    QTest::newRow("iC4 +10 %") << "iC4" << 500.0 << 550.0 << true;
    QTest::newRow("nC4 -10 %") << "nC4" << 500.0 << 450.0 << true;
    QTest::newRow("iC5 +10.02 %") << "iC5" << 500.0 << 550.1 << false;
    QTest::newRow("nC5 -10.02 %") << "nC5" << 500.0 << 449.9 << false;
    // C2 at +7 % fails, so C2 is not held to the 10 % that the butanes get.
    QTest::newRow("C2 +7 %: an isomer's limit is not its") << "C2" << 1000.0 << 1070.0 << false;
    QTest::newRow("not seen at all") << "C1" << 10000.0 << 0.0 << false;
}

void TestGasCalibration::verdictsAtTheLimits() {
    QFETCH(QString, gas);
    QFETCH(double, certified);
    QFETCH(double, measured);
    QFETCH(bool, passes);
    // The row's single gas gives its own verdict.
    const TVerifiedGas verified{gas, certified, measured};
    QCOMPARE(verified.Passed(), passes);
    TVerification verification;
    // A C2 entry 0.1 % off, which passes, is added to every row. The verdict of the whole
    // verification must then follow the row's gas.
    verification.Gases = {{QStringLiteral("C2"), 1000, 1001}, verified};
    QCOMPARE(verification.Passed(), passes);
    // Worst() must pick the row's gas, since every row deviates by more than the 0.1 % of the
    // added C2, or is itself C2.
    QCOMPARE(verification.Worst()->Gas, gas);
}

// The round trip covers fields that the span alone leaves plain: an air zero with a ratio, a
// pure-gas record with milliseconds and a tiny height, a Pure source, a second cylinder and a
// verification with many digits.
void TestGasCalibration::fileRoundTrip() {
    const TGasLibrary library = Library();
    TGasCalibration calibration = Calibrated(MakeInstrument(library, true), MixtureA());
    calibration.Zero->AirRatios["34/32"] = 0.0042;
    calibration.Zero->Gas = kBalanceAir;
    // 1.25e-3 checks that small heights keep their digits; the milliseconds on the time are
    // compared at the end.
    calibration.Pure.push_back({QDateTime(QDate(2026, 12, 17), QTime(1, 2, 3, 450)),
                                "iC4",
                                9876.5,
                                {{43, 1234.5}, {58, 1.25e-3}}});
    calibration.Responses["iC4"].Source = TResponseSource::Pure;
    TCylinder second = MixtureA();
    // The name carries a comma and brackets, the characters the file uses in lists and section
    // headers, so writing and reading it back must keep them.
    second.Name = QStringLiteral("Смесь Б, баллон [2]");
    second.Balance = kBalanceAir;
    second.Date = QDate();
    // Adding a second cylinder makes the read file's Cylinders hold two entries in this order. Its
    // empty date must also survive.
    calibration.PutCylinder(second);
    calibration.LastVerification = TVerification{
        QDateTime(QDate(2026, 12, 17), QTime(2, 0)), second.Name, {{"C1", 10000, 10234.56789}}};

    // Writing what was read must give the same bytes back, so the text form is a fixed point of
    // the writer and the parser.
    const QByteArray text = GasCalibrationText(calibration);
    QString error;
    const std::optional<TGasCalibration> read =
        ParseGasCalibration(text, kGasCalibrationFileName, &error);
    QVERIFY2(read, qPrintable(error));
    QCOMPARE(GasCalibrationText(*read), text);
    QCOMPARE(read->Time, calibration.Time);
    QCOMPARE(read->Cylinders.size(), size_t(2));
    QCOMPARE(read->Cylinders[1].Name, second.Name);
    QCOMPARE(read->Cylinders[0].Ppm, MixtureA().Ppm);
    QCOMPARE(read->Zero->Backgrounds, calibration.Zero->Backgrounds);
    QCOMPARE(read->Span->Heights, calibration.Span->Heights);
    QCOMPARE(read->Pure[0].Heights, calibration.Pure[0].Heights);
    QCOMPARE(read->Pure[0].Time, calibration.Pure[0].Time); // milliseconds too
    QCOMPARE(read->Responses.at("iC4").Source, TResponseSource::Pure);
    for (const auto& [gas, response] : calibration.Responses)
        QCOMPARE(read->Responses.at(gas).PerPpm, response.PerPpm);
    QCOMPARE(read->LastVerification->Gases[0].Measured, 10234.56789);
    // The analysis of a sample is the same from the file as from memory.
    const std::map<int, double> heights = MakeInstrument(library, true).Heights(kSampleB);
    // QCOMPARE on the two maps compares doubles exactly, so every stored number must read back bit
    // for bit.
    QCOMPARE(Analysed(*read, heights), Analysed(calibration, heights));
}

// The kept files lie in the same directory as the current file, since they are read through
// dir.filePath.
void TestGasCalibration::previousFileKeptAndRestored() {
    ScopedWorkDir dir;
    const QString path = WorkFilePath(kGasCalibrationFileName);
    const TGasCalibration first = Calibrated(MakeInstrument(Library(), false), MixtureA());
    TGasCalibration second = first;
    second.Time = first.Time.addSecs(3600);
    second.Responses["C1"].PerPpm[16] *= 1.1;
    QString error;
    QVERIFY2(SaveGasCalibration(path, first, true, &error), qPrintable(error));
    // The first save replaces nothing, so nothing is kept.
    QVERIFY(PreviousCalibrationFiles(path).isEmpty());
    QVERIFY2(SaveGasCalibration(path, second, true, &error), qPrintable(error));
    // The replaced file is kept under a name made from the replaced calibration's own Time, not
    // from the time of the save.
    const QString firstName = PreviousCalibrationFileName(first.Time);
    QCOMPARE(PreviousCalibrationFiles(path), QStringList{firstName});
    QCOMPARE(ReadFile(dir.filePath(firstName)), GasCalibrationText(first));
    QCOMPARE(ReadFile(path), GasCalibrationText(second));

    // Going back: the first is current again, the second kept in its turn.
    const std::optional<TGasCalibration> restored =
        RestorePreviousCalibration(path, firstName, &error);
    // Restoring makes the first calibration current and keeps the second under its own time.
    QVERIFY2(restored, qPrintable(error));
    QCOMPARE(restored->Time, first.Time);
    QCOMPARE(ReadFile(path), GasCalibrationText(first));
    // Both kept names are listed, the later time first.
    QCOMPARE(PreviousCalibrationFiles(path),
             (QStringList{PreviousCalibrationFileName(second.Time), firstName}));
    // Saving the same calibration again keeps both copies.
    QVERIFY(SaveGasCalibration(path, first, true, &error));
    // The current file has first.Time, whose kept name already exists. The count going from 2 to 3
    // shows that another copy is kept under a name of its own, with no copy overwritten.
    QCOMPARE(PreviousCalibrationFiles(path).size(), 3);

    // A kept file that is malformed is not taken: the current file stays.
    WriteFile(dir.filePath(firstName), "[calibration]\ntime = вчера\n");
    // A kept file whose second line holds an invalid time is refused.
    QVERIFY(!RestorePreviousCalibration(path, firstName, &error));
    QVERIFY2(error.contains(QStringLiteral("строка 2")), qPrintable(error));
    // A failed restore leaves the current file exactly as it was.
    QCOMPARE(ReadFile(path), GasCalibrationText(first));
}

void TestGasCalibration::malformedFile_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("fault");
    const QByteArray head = "[calibration]\ntime = 2026-12-17T00:30:00\n";
    QTest::newRow("empty file") << QByteArray() << 1 << "[calibration]";
    QTest::newRow("no =") << head + "[zero]\ntime 2026-12-17T00:30:00\n" << 4 << "«=»";
    QTest::newRow("field before a section") << QByteArray("time = 1\n") << 1 << "до первого";
    QTest::newRow("unknown section") << head + "[zeros]\n" << 3 << "неизвестный раздел";
    QTest::newRow("unknown field") << head + "[zero]\ntime = 2026-12-17T00:30:00\ncolour = 1\n"
                                   << 5 << "colour";
    QTest::newRow("repeated field") << head + "time = 2026-12-17T00:30:00\n" << 3 << "повторяется";
    QTest::newRow("repeated section") << head + "[calibration]\n" << 3 << "повторяется";
    // The second header has two spaces, yet it is still the same section as the first: names are
    // compared with their spacing ignored.
    QTest::newRow("repeated gas section, other spacing")
        << head + "[response C1]\nsource = span\nperppm = 16:1\n[response  C1]\n"
        << 6 << "повторяется";
    QTest::newRow("bad time") << QByteArray("[calibration]\ntime = 17.12.2026\n") << 2
                              << "неверное время";
    QTest::newRow("mass out of range")
        << head + "[response C1]\nsource = span\nperppm = 16:1, 251:2\n"
        << 5 << "251";
    QTest::newRow("negative response") << head + "[response C1]\nsource = span\nperppm = 16:-1\n"
                                       << 5 << "отрицательное";
    // The comma splits 1,5 into the entries 1 and 5, and 5 is reported as an entry without a mass,
    // so a decimal comma is not taken.
    QTest::newRow("comma decimal") << head + "[response C1]\nsource = span\nperppm = 16:1,5\n"
                                   << 5 << "«5»";
    QTest::newRow("missing field") << head + "[response C1]\nsource = span\n" << 3 << "perppm";
    QTest::newRow("unknown source") << head + "[response C1]\nsource = guess\nperppm = 16:1\n"
                                    << 4 << "guess";
    QTest::newRow("response without a gas") << head + "[response]\n" << 3 << "имя газа";
    // The span refers to a cylinder X that no [cylinder] section defines; the line of that
    // reference, 5, is reported.
    QTest::newRow("span of an unknown cylinder")
        << head + "[span]\ntime = 2026-12-17T00:30:00\ncylinder = X\nheights = 16:1\n"
        << 5 << "«X»";
    // The same gas twice in one cylinder is reported at the gases line.
    QTest::newRow("cylinder gas twice") << head + "[cylinder]\nname = A\ngases = C1:1, C1:2\n"
                                        << 5 << "дважды";
    QTest::newRow("unknown air ratio")
        << head + "[zero]\ntime = 2026-12-17T00:30:00\ngas = air\nratios = 44/28:1\n"
        << 6 << "44/28";
    // The name's bytes are not valid UTF-8, and the fault is reported at their line.
    QTest::newRow("not UTF-8") << head + "[cylinder]\nname = \xcf\xf0\xee\xe1\xe0\n"
                               << 4 << "UTF-8";
}

void TestGasCalibration::malformedFile() {
    QFETCH(QByteArray, text);
    QFETCH(int, line);
    QFETCH(QString, fault);
    QString error;
    // The file name passed in is the one that starts the error text, followed by the line number.
    QVERIFY(!ParseGasCalibration(text, QStringLiteral("GasCalibration.ini"), &error));
    // Every fault must start with the file and its line, so one format serves the whole parser.
    QVERIFY2(error.startsWith(QStringLiteral("GasCalibration.ini, строка %1: ").arg(line)),
             qPrintable(error));
    QVERIFY2(error.contains(fault), qPrintable(error));
}

// The program's loading: one box naming the file and line, the file untouched, no calibration.
void TestGasCalibration::malformedWorkFileGivesOneBox() {
    // An empty work directory: there is no file at all.
    ScopedWorkDir dir;
    bool present = true;
    // With no file, the load gives no calibration and clears present, and no box is counted, since
    // the recorder starts only later.
    QVERIFY(!LoadWorkGasCalibration(&present));
    QVERIFY(!present);
    // The header of the third line is never closed.
    const QByteArray text = "[calibration]\ntime = 2026-12-17T00:30:00\n[span\n";
    WriteFile(WorkFilePath(kGasCalibrationFileName), text);
    // The recorder is created only here, so it counts just the boxes of the malformed load.
    ScopedMessageRecorder boxes;
    QVERIFY(!LoadWorkGasCalibration(&present));
    QVERIFY(present);
    // Exactly one box is shown, however the fault spreads.
    QCOMPARE(boxes.recorder.boxes.size(), 1);
    QVERIFY2(boxes.recorder.boxes[0].text.contains(QStringLiteral("GasCalibration.ini, строка 3")),
             qPrintable(boxes.recorder.boxes[0].text));
    // The malformed file is left untouched.
    QCOMPARE(ReadFile(WorkFilePath(kGasCalibrationFileName)), text);
}

void TestGasCalibration::certificateRules_data() {
    QTest::addColumn<QString>("balance");
    QTest::addColumn<QStringList>("gases"); // "gas=ppm" each
    QTest::addColumn<int>("line");          // of the fault; -1: accepted
    QTest::addColumn<QString>("fault");
    // The decimal comma in 1,5 is accepted on a certificate, unlike in the calibration file.
    QTest::newRow("mixture in nitrogen") << "N2" << QStringList{"C1=10000", "CO2=1,5"} << -1 << "";
    QTest::newRow("air with its oxygen")
        << "air" << QStringList{"C1=10000", "O2=200000"} << -1 << "";
    QTest::newRow("nitrogen's own nitrogen making the whole")
        << "N2" << QStringList{"C1=10000", "N2=990000"} << -1 << "";
    QTest::newRow("sum over 100 %")
        << "N2" << QStringList{"C1=600000", "CO2=500000"} << 0 << "110.000 % больше 100 %";
    // All three air gases given but summing to 909000 must be refused, since naming every gas of
    // the balance demands the whole.
    QTest::newRow("every air gas, not the whole")
        << "air" << QStringList{"N2=700000", "O2=200000", "Ar=9000"} << 0 << "вместо 100 %";
    // Nitrogen named on a nitrogen balance must make up the whole: 10000 + 900000 = 910000 is
    // refused, while the 990000 of the row above is accepted.
    QTest::newRow("nitrogen given, not the whole")
        << "N2" << QStringList{"C1=10000", "N2=900000"} << 0 << "вместо 100 %";
    QTest::newRow("gas not in the library") << "N2" << QStringList{"C1=10", "Xe=5"} << 2 << "«Xe»";
    QTest::newRow("not a number") << "N2" << QStringList{"C1=1O000"} << 1 << "«1O000»";
    // A space used to group the digits is rejected, not skipped.
    QTest::newRow("group separator") << "N2" << QStringList{"C1=10 000"} << 1 << "не число";
    // A concentration of 0 is out of range.
    QTest::newRow("zero") << "N2" << QStringList{"C1=0"} << 1 << "вне 0";
    QTest::newRow("gas twice") << "N2" << QStringList{"C1=10", "C2=5", "C1=20"} << 3 << "дважды";
    QTest::newRow("no gas") << "N2" << QStringList{} << 0 << "ни одного газа";
    // An empty balance is refused, as is one the check does not know (helium below).
    QTest::newRow("no balance") << "" << QStringList{"C1=10"} << 0 << "газ-разбавитель";
    QTest::newRow("unknown balance") << "He" << QStringList{"C1=10"} << 0 << "«He»";
}

// The one check the window and diron-analyse both call: each fault named, at its line.
void TestGasCalibration::certificateRules() {
    QFETCH(QString, balance);
    QFETCH(QStringList, gases);
    QFETCH(int, line);
    QFETCH(QString, fault);
    TCertificateText text;
    text.Name = QStringLiteral("Смесь А");
    text.Balance = balance;
    for (int k = 0; k < gases.size(); ++k) {
        const QStringList parts = gases[k].split(QLatin1Char('='));
        // Both the gas and its value are passed on as text, for the check to parse.
        text.Gases.push_back({parts[0], parts[1], k + 1});
    }
    TCertificateFault error;
    const std::optional<TCylinder> cylinder = CheckCertificate(text, Library(), &error);
    // For an accepted certificate, its composition, balance included, must sum to 1e6 ppm.
    if (line < 0) {
        QVERIFY2(cylinder, qPrintable(error.Text));
        double sum = 0.0;
        for (const auto& entry : cylinder->Composition())
            sum += entry.second;
        QVERIFY(std::abs(sum - 1e6) < 1e-6);
        return;
    }
    // For a refused one, there must be no cylinder and the fault must be at the expected line,
    // with its text.
    QVERIFY(!cylinder);
    QCOMPARE(error.Line, line);
    QVERIFY2(error.Text.contains(fault), qPrintable(error.Text));
}

// An air-balance cylinder whose certificate gives its oxygen: the oxygen counts once, as
// certified, nitrogen and argon share the rest, and a span with it reads the cylinder back.
void TestGasCalibration::airBalanceCountsACertifiedAirGasOnce() {
    // Mixture A on an air balance, with oxygen certified at 200000 ppm.
    TCylinder cylinder = MixtureA();
    cylinder.Balance = kBalanceAir;
    cylinder.Ppm["O2"] = 200000;
    const TComposition whole = cylinder.Composition();
    QCOMPARE(whole.at("O2"), 200000.0);
    // The rest is 1e6 − 200000 − 24000 = 776000 ppm. Nitrogen and argon share it in air's
    // proportion of the two, and air's oxygen is not added a second time.
    const double rest = 1e6 - 200000 - 24000;
    // Only N2 and Ar enter the proportion; any other air gas in AirPpm() takes no share of the
    // rest.
    const double air = AirPpm().at("N2") + AirPpm().at("Ar");
    QVERIFY(std::abs(whole.at("N2") - rest * AirPpm().at("N2") / air) < 1e-6);
    QVERIFY(std::abs(whole.at("Ar") - rest * AirPpm().at("Ar") / air) < 1e-6);

    const TInstrument instrument = MakeInstrument(Library(), false);
    // The zero stays nitrogen; only the span uses this cylinder.
    const TGasCalibration calibration = Calibrated(instrument, cylinder);
    // The span's own heights must give back oxygen, nitrogen and methane exactly.
    const TComposition analysed = Analysed(calibration, instrument.Heights(whole));
    for (const char* gas : {"O2", "N2", "C1"})
        QVERIFY2(RelativeError(analysed.at(gas), whole.at(gas)) < 1e-6,
                 qPrintable(QStringLiteral("%1: %2, truth %3")
                                .arg(gas)
                                .arg(analysed.at(gas))
                                .arg(whole.at(gas))));
}

void TestGasCalibration::zeroShowsOtherGases_data() {
    QTest::addColumn<QString>("zeroGas");
    QTest::addColumn<TComposition>("flowing");
    QTest::addColumn<QStringList>("shown");
    // The air here includes 420 ppm of CO2, and the clean-air row expects nothing shown, so the
    // air zero takes that CO2 as part of air.
    const TComposition air = {{"N2", 780840}, {"O2", 209460}, {"Ar", 9340}, {"CO2", 420}};
    TComposition airWithMethane = air;
    airWithMethane["C1"] = 500;
    TComposition airWithPropane = air;
    airWithPropane["C3"] = 300;
    TComposition airWithTrace = air;
    airWithTrace["C1"] = 2;
    QTest::newRow("clean air") << kBalanceAir << air << QStringList{};
    QTest::newRow("air, 500 ppm methane") << kBalanceAir << airWithMethane << QStringList{"C1"};
    QTest::newRow("air, 300 ppm propane") << kBalanceAir << airWithPropane << QStringList{"C3"};
    // 2 ppm of methane stays under the allowed height and is not named.
    QTest::newRow("air, 2 ppm methane: the background's order")
        << kBalanceAir << airWithTrace << QStringList{};
    QTest::newRow("clean nitrogen")
        << kBalanceNitrogen << TComposition{{"N2", 1e6}} << QStringList{};
    // Oxygen's isotope peaks look like H2S's to a zero that expects no oxygen.
    QTest::newRow("air for a nitrogen zero")
        << kBalanceNitrogen << air << QStringList{"CO2", "H2S", "O2", "Ar"};
    // Nitrogen with hydrocarbons names both, and nitrogen itself is not named.
    QTest::newRow("nitrogen, 500 ppm methane and ethane")
        << kBalanceNitrogen << TComposition{{"N2", 999000}, {"C1", 500}, {"C2", 500}}
        << QStringList{"C1", "C2"};
}

// A zero with other gases in the zero gas names them with their heights; the zero gas's own
// peaks, its isotopes and flanks and the background are no other gas.
void TestGasCalibration::zeroShowsOtherGases() {
    QFETCH(QString, zeroGas);
    QFETCH(TComposition, flowing);
    QFETCH(QStringList, shown);
    const TInstrument instrument = MakeInstrument(Library(), false);
    std::map<int, double> heights = instrument.Heights(flowing);
    // the flanks of nitrogen's 28 on 27 and 29
    heights[27] += 1e-4 * heights[28];
    // Flanks of 1e-4 of the 28 height are added on 27 and 29; they must not be read as other
    // gases.
    heights[29] += 1e-4 * heights[28];
    // Two cycles, the second 1 % above the first.
    TCycleAverage cycles;
    // Two cycles, the second 1 % higher, so the mean is 1.005 times the first, with a spread
    // between the cycles.
    cycles.Add(heights);
    std::map<int, double> second = heights;
    for (auto& entry : second)
        entry.second *= 1.01;
    cycles.Add(second);
    // heights becomes the mean, which each reported height must equal.
    heights = cycles.Mean();
    // The check gets the whole cycle average, not only the mean.
    const std::vector<TForeignGas> found = ForeignGasesInZero(cycles, zeroGas, Library());
    QStringList names;
    for (const TForeignGas& gas : found) {
        names << gas.Gas;
        // Each gas is reported at one mass, with the mean height there.
        QCOMPARE(gas.Height, heights.at(gas.Mass));
        // A gas is named only above its allowed height.
        QVERIFY(gas.Height > gas.Allowed);
    }
    // The order of the findings is not fixed, so both lists are sorted before comparing.
    std::sort(names.begin(), names.end());
    std::sort(shown.begin(), shown.end());
    QVERIFY2(names == shown, qPrintable(ForeignGasesText(found)));
    // The text names the m/z of the first gas found.
    if (!found.empty())
        QVERIFY2(ForeignGasesText(found).contains(QStringLiteral("m/z %1").arg(found[0].Mass)),
                 qPrintable(ForeignGasesText(found)));
}

void TestGasCalibration::sensitivityFarFromTheLibrary_data() {
    QTest::addColumn<QString>("step");
    QTest::addColumn<double>("typedOverTrue"); // the certificate's value over the true one
    QTest::addColumn<bool>("far");
    QTest::newRow("span as certified") << "span" << 1.0 << false;
    // Ten times too high or too low is caught, while 2.5 times too high is not.
    QTest::newRow("span, methane ten times too high") << "span" << 10.0 << true;
    QTest::newRow("span, methane ten times too low") << "span" << 0.1 << true;
    QTest::newRow("span, methane 2.5 times too high") << "span" << 2.5 << false;
    QTest::newRow("pure as given") << "pure" << 1.0 << false;
    QTest::newRow("pure, ten times too high") << "pure" << 10.0 << true;
    QTest::newRow("pure, ten times too low") << "pure" << 0.1 << true;
}

// A step whose fitted sensitivity is far from the library's is caught: a mistyped power of ten.
void TestGasCalibration::sensitivityFarFromTheLibrary() {
    QFETCH(QString, step);
    QFETCH(double, typedOverTrue);
    QFETCH(bool, far);
    const TGasLibrary library = Library();
    const TInstrument instrument = MakeInstrument(library, true);
    TGasCalibration calibration;
    QString error;
    const QDateTime time(QDate(2026, 12, 17), QTime(0, 30));
    // A nitrogen zero first, as Calibrated does, before the step under test.
    QVERIFY(ApplyZero(
        calibration,
        MakeZeroRecord(instrument.Heights({{"N2", 1e6}}), kBalanceNitrogen, library, time), library,
        &error));
    QString gas;
    if (step == QLatin1String("span")) {
        gas = QStringLiteral("C1");
        TCylinder typed = MixtureA();
        // The heights come from the true mixture while the certificate gives methane at
        // typedOverTrue times its value, so the fit sees a mistyped concentration.
        typed.Ppm["C1"] *= typedOverTrue;
        QVERIFY2(ApplySpan(calibration, typed, instrument.Heights(MixtureA().Composition()), time,
                           library, &error),
                 qPrintable(error));
    } else {
        gas = QStringLiteral("iC4");
        // The same with the pure gas: heights of 10000 ppm of isobutane, given as 10000 ×
        // typedOverTrue.
        QVERIFY2(ApplyPureGas(calibration, gas, 10000 * typedOverTrue,
                              instrument.Heights({{"iC4", 10000}, {"N2", 990000}}), time, library,
                              &error),
                 qPrintable(error));
    }
    // Asking for one gas gives exactly one fitted sensitivity.
    const std::vector<TGasSensitivity> fitted = FittedSensitivities(calibration, {gas}, library);
    QCOMPARE(fitted.size(), size_t(1));
    // The implausible list holds only the asked gases that lie far from the library.
    const std::vector<TGasSensitivity> implausible =
        ImplausibleSensitivities(calibration, {gas}, library);
    // A far row must give a non-empty list and any other row an empty one; the message prints the
    // ratio to the library.
    QVERIFY2(implausible.empty() != far, qPrintable(QString::number(fitted[0].RelativeToLibrary)));
    // Typed correctly, the fitted sensitivity lies within 10 % of the library's.
    if (typedOverTrue == 1.0)
        QVERIFY2(std::abs(fitted[0].RelativeToLibrary - 1.0) < 0.1,
                 qPrintable(QString::number(fitted[0].RelativeToLibrary)));
    // The text starts with the gas's name and a colon.
    if (far)
        QVERIFY(SensitivitiesText(implausible).startsWith(gas + QStringLiteral(": ")));
}

// A verification with other values under a stored cylinder's name is refused and changes
// nothing; an explicit edit changes the certificate, works the responses out anew and keeps the
// previous file.
void TestGasCalibration::verificationKeepsTheStoredCertificate() {
    ScopedWorkDir dir;
    const TGasLibrary library = Library();
    const TInstrument instrument = MakeInstrument(library, false);
    // The state works in the ScopedWorkDir; FilePath() is where Store writes.
    TGasCalibrationState state(library);
    QString error;
    // The first store has no earlier file to keep.
    QVERIFY(state.Store(Calibrated(instrument, MixtureA()), &error));
    const std::map<int, double> heights = instrument.Heights(MixtureA().Composition());

    // A copy of the stored calibration, changed by the steps below and stored again.
    TGasCalibration calibration = *state.Current();
    TCylinder typed = MixtureA();
    typed.Ppm["C1"] = 12000;
    const QDateTime later(QDate(2026, 12, 17), QTime(3, 0));
    // Same cylinder name, methane at 12000 instead of 10000: the verification is refused.
    QVERIFY(!ApplyVerification(calibration, typed, heights, later, library, &error));
    // The error names the gas, the typed value and the stored one.
    QVERIFY2(error.contains(QStringLiteral("C1 12000 ppm вместо 10000 ppm")), qPrintable(error));
    // A refused verification leaves the stored certificate as it was and records no verification.
    QCOMPARE(calibration.FindCylinder(typed.Name)->Ppm, MixtureA().Ppm);
    QVERIFY(!calibration.LastVerification);

    // The stored certificate verifies, and a new name is added as it is.
    QVERIFY2(ApplyVerification(calibration, MixtureA(), heights, later, library, &error),
             qPrintable(error));
    // The stored certificate, verified against its own heights, passes.
    QVERIFY(calibration.LastVerification->Passed());
    typed.Name = QStringLiteral("Смесь Б");
    // Under a new name, the typed certificate is added as given, beside the stored one.
    QVERIFY(ApplyVerification(calibration, typed, heights, later, library, &error));
    QCOMPARE(calibration.FindCylinder(typed.Name)->Ppm.at("C1"), 12000.0);
    QCOMPARE(calibration.FindCylinder(MixtureA().Name)->Ppm.at("C1"), 10000.0);
    // Storing after verifications and a new cylinder keeps no previous file.
    QVERIFY(state.Store(calibration, &error));
    QCOMPARE(PreviousCalibrationFiles(state.FilePath()).size(), 0);

    // The edit: responses anew from the new certificate, the previous file kept.
    typed.Name = MixtureA().Name;
    // The methane response at 16 before the edit.
    const double before = calibration.Responses.at("C1").PerPpm.at(16);
    QVERIFY2(EditCylinder(calibration, typed, later.addSecs(60), library, &error),
             qPrintable(error));
    QCOMPARE(calibration.FindCylinder(typed.Name)->Ppm.at("C1"), 12000.0);
    // The heights stay the same while the certificate rises by 12000 / 10000 = 1.2, so the
    // response per ppm falls to before / 1.2, within 0.1 %.
    QVERIFY(RelativeError(calibration.Responses.at("C1").PerPpm.at(16), before / 1.2) < 1e-3);
    QVERIFY(state.Store(calibration, &error));
    // Storing the edit keeps one previous file.
    QCOMPARE(PreviousCalibrationFiles(state.FilePath()).size(), 1);
}

// A verification made before the responses last changed is not shown as passed.
void TestGasCalibration::verificationBeforeTheLastChangeIsStale() {
    // Store writes its file here.
    ScopedWorkDir dir;
    const TGasLibrary library = Library();
    const TInstrument instrument = MakeInstrument(library, false);
    TGasCalibration calibration = Calibrated(instrument, MixtureA());
    QString error;
    // The verification is made 60 s after the calibration, so it is newer than its responses.
    const QDateTime verified = calibration.Time.addSecs(60);
    QVERIFY(ApplyVerification(calibration, MixtureA(), instrument.Heights(MixtureA().Composition()),
                              verified, library, &error));
    TGasCalibrationState state(library);
    QVERIFY(state.Store(calibration, &error));
    const QDateTime now = verified.addSecs(600);
    // Read 600 s after the verification, the status still shows the worst deviation.
    const TCalibrationStatus fresh = CalibrationStatus(state, now, 24);
    QVERIFY2(fresh.Text.contains(QStringLiteral("худшее отклонение")), qPrintable(fresh.Text));
    // No response has changed since the verification.
    QVERIFY(!calibration.VerificationStale());

    // A pure-gas step 60 s after the verification changes the responses.
    QVERIFY(ApplyPureGas(calibration, QStringLiteral("iC4"), 10000,
                         instrument.Heights({{"iC4", 10000}, {"N2", 990000}}), verified.addSecs(60),
                         library, &error));
    // The verification now predates the last change.
    QVERIFY(calibration.VerificationStale());
    QVERIFY(state.Store(calibration, &error));
    const TCalibrationStatus stale = CalibrationStatus(state, now, 24);
    // The stored status must call it stale and no longer show the worst deviation as a result.
    QVERIFY2(stale.Text.contains(QStringLiteral("устарела")) &&
                 !stale.Text.contains(QStringLiteral("худшее отклонение")),
             qPrintable(stale.Text));
}

// GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(TestGasCalibration)
#include "tst_gas_calibration.moc"
