// The gas analysis on the shipped library: noise-free synthetic mixtures come back as mixed,
// air alone invents no hydrocarbons, detection limits follow the covariance of the fit, and no
// input whatever makes a number that is not finite.

#include "core/analysis/DefaultGasLibrary.h"
#include "core/analysis/GasAnalysis.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using TMixture = std::map<QString, double>; // short name -> ppm
using THeights = std::map<int, double>;     // m/z -> height

// Every test here analyses against the library parsed from the built-in default text.
TGasLibrary ShippedLibrary() {
    return *ParseGasLibrary(DefaultGasLibraryText(), kGasLibraryFileName, nullptr);
}

// The masses of the demonstration calibration: 12-19, 26-34, 38-46, 56-58 and 72.
std::vector<int> DemoMasses() {
    // The ranges are inclusive, which gives 8 + 9 + 9 + 3 + 1 = 30 masses.
    std::vector<int> masses;
    for (const auto& [first, last] :
         std::vector<std::pair<int, int>>{{12, 19}, {26, 34}, {38, 46}, {56, 58}, {72, 72}})
        for (int m = first; m <= last; ++m)
            masses.push_back(m);
    return masses;
}

// The heights the mixture gives on the given masses: every gas's ions (ppm x sensitivity),
// shared out over its pattern in proportion to the intensities.
std::map<int, double> Heights(const TGasLibrary& library, const TMixture& mixture,
                              const std::vector<int>& masses, double countsPerPpm = 10.0) {
    // Every requested mass starts at zero, so a mass no gas of the mixture reaches still counts as
    // scanned; pattern peaks on masses outside the list are dropped. A gas of sensitivity 1.4 with
    // peaks 100 and 10 at 500 ppm puts 10 × 500 × 1.4 × 100 / 110 ≈ 6364 counts on its first peak.
    std::map<int, double> heights;
    for (int m : masses)
        heights[m] = 0.0;
    for (const auto& [name, ppm] : mixture) {
        // Each name in a mixture must be a gas of the library, as the pointer Find returns is used
        // directly.
        const TLibraryGas* gas = library.Find(name);
        double sum = 0.0;
        for (const auto& peak : gas->Pattern)
            sum += peak.second;
        for (const auto& [m, intensity] : gas->Pattern) {
            if (heights.count(m))
                heights[m] += countsPerPpm * ppm * gas->Sensitivity * intensity / sum;
        }
    }
    return heights;
}

// A mass is scanned when it has an entry, even one of zero height.
bool Scanned(const std::map<int, double>& heights, int mass) {
    return heights.count(mass) > 0;
}

// Every number of a composition is finite, no value or limit is negative, and the fitted gases
// add up to the whole sample (or nothing was found at all).
QString CheckSane(const TGasComposition& c) {
    // Returns an empty string when every check passes, otherwise the first problem found. The
    // total must be exactly 0 or within 1e-6 ppm of 1e6, so every mixture below is chosen to add
    // up to 1e6 ppm.
    double sum = 0.0;
    for (const TGasValue& gas : c.Gases) {
        if (!std::isfinite(gas.Ppm) || !std::isfinite(gas.DetectionLimit) || gas.Ppm < 0.0 ||
            gas.DetectionLimit < 0.0 || gas.DetectionLimit > kDetectionLimitCapPpm)
            return gas.ShortName + QStringLiteral(": value or limit out of bounds");
        if (gas.State == TGasState::NotMeasured && (gas.Ppm != 0.0 || gas.DetectionLimit != 0.0))
            return gas.ShortName + QStringLiteral(": a value for a gas not measured");
        sum += gas.Ppm;
    }
    if (sum != 0.0 && std::abs(sum - 1e6) > 1e-6)
        return QStringLiteral("fractions add up to %1 ppm").arg(sum);
    for (double v : {c.TotalGasPercent, c.RelativeResidual, c.ConditionNumber})
        if (!std::isfinite(v) || v < 0.0)
            return QStringLiteral("a fit figure is not finite");
    for (const auto& map : {c.Heights, c.Residuals})
        for (const auto& entry : map)
            if (!std::isfinite(entry.second))
                return QStringLiteral("m/z %1 is not finite").arg(entry.first);
    return QString();
}

// Both mixtures add up to exactly 1e6 ppm, the whole that the fitted fractions are checked
// against.
const TMixture kMudGas = {{"C1", 10000},  {"C2", 1000}, {"C3", 500},   {"iC4", 200}, {"nC4", 300},
                          {"iC5", 100},   {"nC5", 150}, {"CO2", 2000}, {"H2S", 50},  {"N2", 770000},
                          {"O2", 200000}, {"Ar", 9000}, {"H2O", 6700}};
const TMixture kAir = {{"N2", 780840}, {"O2", 209460}, {"Ar", 9340}, {"CO2", 360}};

} // namespace

class TestGasAnalysis : public QObject {
    Q_OBJECT
private slots:
    void recoversSyntheticMixtures_data();
    void recoversSyntheticMixtures();
    void airGivesNoHydrocarbons();
    void detectionLimitOfAFreeGas();
    void detectionLimitOfAGasAtTheBound();
    void degenerateHeightsGiveFiniteNumbers_data();
    void degenerateHeightsGiveFiniteNumbers();
    void warmStartDoesNotChangeResults();
    void reusedCompositionMatchesAFreshOne();
};

void TestGasAnalysis::recoversSyntheticMixtures_data() {
    QTest::addColumn<TMixture>("mixture");
    QTest::addColumn<std::vector<int>>("masses");
    std::vector<int> light = DemoMasses();
    // m/z 1, 2 and 4 are added in front for the row with helium and hydrogen.
    light.insert(light.begin(), {1, 2, 4});
    std::vector<int> aromatic = DemoMasses();
    aromatic.insert(aromatic.end(), {51, 52, 78, 91, 92});
    // Drops 40 and 44 for the row that also leaves CO2 and Ar out of the mixture.
    std::vector<int> noCarbonDioxide;
    for (int m : DemoMasses())
        if (m != 44 && m != 40)
            noCarbonDioxide.push_back(m);

    QTest::newRow("mud gas") << kMudGas << DemoMasses();
    // Each row that adds gases takes the same ppm from another one: He 500 and H2 1200 come off
    // H2O, the aromatics' 500 likewise, and the blind row moves CO2's 2000 and Ar's 9000 to N2, so
    // every mixture still adds up to 1e6.
    TMixture withLight = kMudGas;
    withLight["He"] = 500;
    withLight["H2"] = 1200;
    withLight["H2O"] -= 1700;
    QTest::newRow("helium and hydrogen scanned") << withLight << light;
    TMixture withAromatics = kMudGas;
    withAromatics["C6H6"] = 300;
    withAromatics["C7H8"] = 200;
    withAromatics["H2O"] -= 500;
    QTest::newRow("aromatics scanned") << withAromatics << aromatic;
    // These ten add up to 1e6 ppm as well, 95 000 ppm of it in the first seven entries.
    TMixture wet = {{"C1", 40000}, {"C2", 20000}, {"C3", 15000},  {"iC4", 5000},  {"nC4", 8000},
                    {"iC5", 3000}, {"nC5", 4000}, {"N2", 700000}, {"O2", 195000}, {"Ar", 10000}};
    QTest::newRow("wet gas") << wet << DemoMasses();
    TMixture blind = kMudGas;
    blind.erase(QStringLiteral("CO2"));
    blind.erase(QStringLiteral("Ar"));
    blind["N2"] += 11000;
    QTest::newRow("m/z 40 and 44 not scanned") << blind << noCarbonDioxide;
}

void TestGasAnalysis::recoversSyntheticMixtures() {
    QFETCH(TMixture, mixture);
    QFETCH(std::vector<int>, masses);
    const TGasLibrary library = ShippedLibrary();
    const std::map<int, double> heights = Heights(library, mixture, masses);
    TGasAnalyser analyser(library);
    const TGasComposition c = analyser.Analyse(heights);

    QVERIFY2(CheckSane(c).isEmpty(), qPrintable(CheckSane(c)));
    // One value per library gas, in library order, which the loop checks name by name.
    QCOMPARE(c.Gases.size(), library.Gases.size());
    double hydrocarbons = 0.0;
    for (size_t k = 0; k < c.Gases.size(); ++k) {
        const TGasValue& gas = c.Gases[k];
        QCOMPARE(gas.ShortName, library.Gases[k].ShortName);
        const auto truth = mixture.find(gas.ShortName);
        const double ppm = truth == mixture.end() ? 0.0 : truth->second;
        const QByteArray what = gas.ShortName.toUtf8();
        // A gas whose base mass was not scanned must be reported as not measured, and nothing more
        // is checked for it.
        if (!Scanned(heights, library.Gases[k].BaseMass())) {
            QVERIFY2(gas.State == TGasState::NotMeasured, what);
            continue;
        }
        // The tolerance is 1e-6 relative but never under 1e-6 ppm, so a gas absent from the
        // mixture must come back within 1e-6 ppm of zero.
        QVERIFY2(std::abs(gas.Ppm - ppm) <= 1e-6 * std::max(ppm, 1.0),
                 qPrintable(QStringLiteral("%1: %2 ppm instead of %3")
                                .arg(gas.ShortName)
                                .arg(gas.Ppm, 0, 'g', 12)
                                .arg(ppm)));
        QVERIFY2(gas.DetectionLimit > 0.0, what);
        // An absent gas must be below detection and one at 1000 ppm or more measured; amounts
        // between those may be either.
        if (ppm == 0.0)
            QVERIFY2(gas.State == TGasState::BelowDetection, what);
        if (ppm >= 1000.0)
            QVERIFY2(gas.State == TGasState::Measured, what);
        if (IsTotalGasHydrocarbon(gas.ShortName))
            hydrocarbons += ppm;
    }
    QVERIFY(c.TotalGasValid);
    QVERIFY(c.RelativeResidual < 1e-9);
    QVERIFY(c.ConditionNumber > 1.0 && c.ConditionNumber < 1e6);
    // Noise-free heights fit almost exactly: each residual must belong to a scanned mass and stay
    // within 1e-9 of the largest height.
    double largest = 0.0;
    for (const auto& entry : heights)
        largest = std::max(largest, entry.second);
    QVERIFY(!c.Residuals.empty());
    for (const auto& [m, residual] : c.Residuals)
        QVERIFY2(Scanned(heights, m) && std::abs(residual) <= 1e-9 * largest,
                 QByteArray::number(m));
    // Total gas counts the hydrocarbons above their limits; here the heavy ones may not be.
    QVERIFY(c.TotalGasPercent <= hydrocarbons / 1e4 * (1 + 1e-9));
    // C1 at least must be counted, and ppm / 1e4 is a percentage: the mud gas's 10 000 ppm of C1
    // sets a floor of 0.999 %.
    QVERIFY(c.TotalGasPercent >= (mixture.count("C1") ? mixture.at("C1") : 0.0) / 1e4 * 0.999);
}

// Air alone: every hydrocarbon is fitted, none is found (no negative and no invented amount),
// each with a finite limit; the air gases come back.
void TestGasAnalysis::airGivesNoHydrocarbons() {
    const TGasLibrary library = ShippedLibrary();
    TGasAnalyser analyser(library);
    // The same air at three scales, from 0.01 to 100 counts per ppm, must give the same result
    // each time.
    for (double countsPerPpm : {0.01, 1.0, 100.0}) {
        const TGasComposition c =
            analyser.Analyse(Heights(library, kAir, DemoMasses(), countsPerPpm));
        QVERIFY2(CheckSane(c).isEmpty(), qPrintable(CheckSane(c)));
        for (const TGasValue& gas : c.Gases) {
            if (!IsTotalGasHydrocarbon(gas.ShortName))
                continue;
            QVERIFY2(gas.State == TGasState::BelowDetection, qPrintable(gas.ShortName));
            QVERIFY2(gas.Ppm < 1e-6, qPrintable(gas.ShortName));
            QVERIFY2(gas.DetectionLimit > 0.0, qPrintable(gas.ShortName));
        }
        QVERIFY(c.TotalGasValid);
        // With no hydrocarbon found, total gas is exactly 0 %, not a small remainder.
        QCOMPARE(c.TotalGasPercent, 0.0);
        QVERIFY(std::abs(c.Find(QStringLiteral("Ar"))->Ppm - 9340.0) < 1e-3);
        QVERIFY(std::abs(c.Find(QStringLiteral("N2"))->Ppm - 780840.0) < 1e-3);
    }
}

// One gas on its own two peaks: sigma = 1 % of the height + 1, weights 1 / sigma, so the amount's
// variance is 1 / sum((column / sigma)^2) and the limit three of its deviations, in ppm of it.
void TestGasAnalysis::detectionLimitOfAFreeGas() {
    TGasLibrary library;
    library.Gases.push_back(
        {QStringLiteral("Ar"), QString(), QString(), 1.4, {{40, 100}, {20, 10}}, QString(), 0});
    // TNoiseModel{0.01, 1.0} is the sigma of 1 % of the height plus 1 described above.
    TGasAnalyser analyser(library, TNoiseModel{0.01, 1.0});
    const double amount = 500.0;
    // Each column is the sensitivity times the peak's share of the pattern: 1.4 × 100 / 110 ≈
    // 1.273 and 1.4 × 10 / 110 ≈ 0.127.
    const double column40 = 1.4 * 100 / 110, column20 = 1.4 * 10 / 110;
    const double h40 = amount * column40, h20 = amount * column20;
    const double s40 = 0.01 * h40 + 1, s20 = 0.01 * h20 + 1;
    // With an amount of 500, h40 ≈ 636.4 and h20 ≈ 63.6 and the sigmas ≈ 7.364 and 1.636, so the
    // deviation is ≈ 5.276 and the limit 3 × 5.276 / 500 × 1e6 ≈ 31 700 ppm.
    const double deviation =
        1.0 / std::sqrt(std::pow(column40 / s40, 2) + std::pow(column20 / s20, 2));

    const TGasComposition c = analyser.Analyse({{40, h40}, {20, h20}});
    const TGasValue& ar = c.Gases[0];
    QCOMPARE(ar.State, TGasState::Measured);
    // The only gas is the whole sample, 1e6 ppm.
    QVERIFY(std::abs(ar.Ppm - 1e6) < 1e-6);
    QVERIFY(std::abs(ar.DetectionLimit - 3 * deviation / amount * 1e6) < 1e-9 * ar.DetectionLimit);
}

// Nitrogen alone on 14 and 26-30: ethane and propane are fitted at zero. Ethane's limit is that
// of a fit in which it were free beside nitrogen: from the inverse of that pair's normal matrix.
void TestGasAnalysis::detectionLimitOfAGasAtTheBound() {
    const TGasLibrary library = ShippedLibrary();
    const std::vector<int> masses = {14, 26, 27, 28, 29, 30};
    // Nitrogen is the whole sample here, seen on six masses only.
    const std::map<int, double> heights = Heights(library, {{"N2", 1e6}}, masses);
    TGasAnalyser analyser(library);
    const TGasComposition c = analyser.Analyse(heights);

    // Builds a gas's weighted column over the six masses, its share of the pattern times
    // sensitivity divided by the sigma of each noise-free height; the expected limit thus takes
    // the analyser's default weighting to be this same 1 % plus 1.
    auto column = [&](const char* name) {
        const TLibraryGas* gas = library.Find(QString::fromLatin1(name));
        double sum = 0.0;
        for (const auto& peak : gas->Pattern)
            sum += peak.second;
        Eigen::VectorXd v = Eigen::VectorXd::Zero(Eigen::Index(masses.size()));
        for (size_t i = 0; i < masses.size(); ++i)
            for (const auto& [m, intensity] : gas->Pattern)
                if (m == masses[i])
                    v[Eigen::Index(i)] =
                        gas->Sensitivity * intensity / sum / (0.01 * heights.at(m) + 1.0);
        return v;
    };
    Eigen::MatrixXd pair(Eigen::Index(masses.size()), 2);
    pair << column("N2"), column("C2");
    // The columns are stacked N2 first, so element (1, 1) of the inverse normal matrix is ethane's
    // variance in the two-gas weighted fit.
    const double variance = (pair.transpose() * pair).inverse()(1, 1);
    // The amounts are in the heights' units: nitrogen's is 10 counts per ppm x 1e6 ppm.
    const double expected = 3 * std::sqrt(variance) / (10.0 * 1e6) * 1e6;

    const TGasValue* ethane = c.Find(QStringLiteral("C2"));
    QCOMPARE(ethane->State, TGasState::BelowDetection);
    QCOMPARE(ethane->Ppm, 0.0);
    QVERIFY2(
        std::abs(ethane->DetectionLimit - expected) < 1e-6 * expected,
        qPrintable(QStringLiteral("%1 instead of %2").arg(ethane->DetectionLimit).arg(expected)));
    // Propane is also fitted at the bound; CO2 is not measured at all, as its base mass 44 is not
    // among these six.
    QCOMPARE(c.Find(QStringLiteral("C3"))->State, TGasState::BelowDetection);
    QCOMPARE(c.Find(QStringLiteral("CO2"))->State, TGasState::NotMeasured);
}

void TestGasAnalysis::degenerateHeightsGiveFiniteNumbers_data() {
    QTest::addColumn<THeights>("heights");
    QTest::addColumn<int>("fittedGases");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::map<int, double> zeros, negative, huge, tiny;
    for (int m : DemoMasses()) {
        zeros[m] = 0.0;
        negative[m] = -5.0 - m;
        huge[m] = 1e307;
        tiny[m] = 1e-310;
    }
    // The second column is how many gases must be fitted; without heights none is.
    QTest::newRow("no heights") << std::map<int, double>() << 0;
    // With all 30 demo masses present, 13 gases are fitted whatever the values: zeros, negatives,
    // 1e307, whose square overflows a double, and the subnormal 1e-310.
    QTest::newRow("all zero") << zeros << 13;
    QTest::newRow("all negative") << negative << 13;
    QTest::newRow("huge") << huge << 13;
    QTest::newRow("subnormal") << tiny << 13;
    QTest::newRow("one mass") << std::map<int, double>{{16, 1000.0}} << 1;
    // A lone m/z 16 leaves one gas fitted, a lone m/z 43 four.
    QTest::newRow("isomers on one mass") << std::map<int, double>{{43, 1000.0}} << 4;
    // NaN and infinite heights leave no gas fitted, just as masses that no gas of the library
    // uses.
    QTest::newRow("not numbers") << std::map<int, double>{{16, nan}, {28, inf}, {44, -inf}} << 0;
    QTest::newRow("masses of no gas") << std::map<int, double>{{0, 5.0}, {3, 7.0}, {999, 1.0}} << 0;
}

void TestGasAnalysis::degenerateHeightsGiveFiniteNumbers() {
    QFETCH(THeights, heights);
    QFETCH(int, fittedGases);
    TGasAnalyser analyser(ShippedLibrary());
    const TGasComposition c = analyser.Analyse(heights);
    QVERIFY2(CheckSane(c).isEmpty(), qPrintable(CheckSane(c)));
    int fitted = 0;
    for (const TGasValue& gas : c.Gases)
        fitted += gas.State != TGasState::NotMeasured;
    QCOMPARE(fitted, fittedGases);
    // The condition number must stay at or under its cap even for these inputs.
    QVERIFY(c.ConditionNumber <= kConditionNumberCap);
}

// The analyser starts each search from the previous cycle's free gases; whatever came before,
// the result is the one a fresh analyser gives.
void TestGasAnalysis::warmStartDoesNotChangeResults() {
    const TGasLibrary library = ShippedLibrary();
    TMixture rich = kMudGas;
    rich["iC5"] = 3000;
    // Raising iC5 by 2900 ppm and lowering H2O by as much keeps the sum at 1e6.
    rich["H2O"] -= 2900;
    std::map<int, double> zeros;
    for (int m : DemoMasses())
        zeros[m] = 0.0;
    std::map<int, double> noisy = Heights(library, kMudGas, DemoMasses());
    // Scales each height by a fixed, repeatable factor between 0.98 and 1.02 that follows sin(7m).
    for (auto& [m, h] : noisy)
        h *= 1.0 + 0.02 * std::sin(m * 7.0);
    // The sequence swings between mud gas, air, perturbed heights, more iC5, all zeros and back,
    // so the set of free gases carried from cycle to cycle keeps changing.
    const std::vector<std::map<int, double>> sequence = {Heights(library, kMudGas, DemoMasses()),
                                                         Heights(library, kAir, DemoMasses()),
                                                         noisy,
                                                         Heights(library, rich, DemoMasses()),
                                                         zeros,
                                                         noisy,
                                                         Heights(library, kMudGas, DemoMasses())};
    TGasAnalyser continuing(library);
    for (const std::map<int, double>& heights : sequence) {
        const TGasComposition warm = continuing.Analyse(heights);
        // A new analyser each time gives the cold result the warm one must match: the state
        // exactly, ppm within 1e-6 absolute, the limit within 1e-6 relative.
        const TGasComposition cold = TGasAnalyser(library).Analyse(heights);
        for (size_t k = 0; k < warm.Gases.size(); ++k) {
            QCOMPARE(warm.Gases[k].State, cold.Gases[k].State);
            QVERIFY(std::abs(warm.Gases[k].Ppm - cold.Gases[k].Ppm) <= 1e-6);
            QVERIFY2(std::abs(warm.Gases[k].DetectionLimit - cold.Gases[k].DetectionLimit) <=
                         1e-6 * cold.Gases[k].DetectionLimit,
                     qPrintable(QStringLiteral("%1: limit %2 after earlier cycles, %3 alone")
                                    .arg(warm.Gases[k].ShortName)
                                    .arg(warm.Gases[k].DetectionLimit)
                                    .arg(cold.Gases[k].DetectionLimit)));
        }
    }
}

// One composition handed back cycle after cycle (as diron-analyse does) while the masses come
// and go: a gas whose base peak drops out reads as not measured again, nothing of the earlier
// cycle stays behind, and the extras left out are empty.
void TestGasAnalysis::reusedCompositionMatchesAFreshOne() {
    const TGasLibrary library = ShippedLibrary();
    const std::vector<int> masses = DemoMasses();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Returns the heights in the order of masses, with each mass named in missing replaced by NaN.
    auto cycle = [&](const TMixture& mixture, std::initializer_list<int> missing) {
        const std::map<int, double> heights = Heights(library, mixture, masses);
        std::vector<double> values;
        for (int m : masses)
            values.push_back(std::find(missing.begin(), missing.end(), m) != missing.end()
                                 ? nan
                                 : heights.at(m));
        return values;
    };
    // Methane's base peak (16) and then the pentanes' 72 drop out, then all come back.
    const std::vector<std::vector<double>> sequence = {cycle(kMudGas, {}), cycle(kMudGas, {16}),
                                                       cycle(kAir, {72, 57}), cycle(kMudGas, {})};
    TGasAnalyser reusing(library);
    TGasComposition reused;
    for (const std::vector<double>& values : sequence) {
        // The same composition is filled every cycle with both extras off, so nothing of the
        // previous cycle may survive in it.
        reusing.Analyse(masses, values, QDateTime(), reused, TAnalysisExtras{false, false});
        std::map<int, double> heights;
        // The NaN entries stay in the map, so the fresh analyser sees the same input as the reused
        // one.
        for (size_t k = 0; k < masses.size(); ++k)
            heights[masses[k]] = values[k];
        const TGasComposition fresh = TGasAnalyser(library).Analyse(heights);
        QCOMPARE(reused.Gases.size(), fresh.Gases.size());
        for (size_t k = 0; k < fresh.Gases.size(); ++k) {
            const TGasValue& a = reused.Gases[k];
            const TGasValue& b = fresh.Gases[k];
            QCOMPARE(a.ShortName, b.ShortName);
            QCOMPARE(a.State, b.State);
            QVERIFY2(std::abs(a.Ppm - b.Ppm) <= 1e-6 * std::max(1.0, b.Ppm) &&
                         std::abs(a.DetectionLimit - b.DetectionLimit) <=
                             1e-6 * std::max(1.0, b.DetectionLimit),
                     qPrintable(QStringLiteral("%1: %2 (limit %3) reused, %4 (limit %5) fresh")
                                    .arg(a.ShortName)
                                    .arg(a.Ppm)
                                    .arg(a.DetectionLimit)
                                    .arg(b.Ppm)
                                    .arg(b.DetectionLimit)));
        }
        QCOMPARE(reused.TotalGasValid, fresh.TotalGasValid);
        QVERIFY(std::abs(reused.TotalGasPercent - fresh.TotalGasPercent) <= 1e-9);
        QVERIFY(std::abs(reused.RelativeResidual - fresh.RelativeResidual) <= 1e-9);
        // With the extras off, heights and residuals stay empty and the condition number 0, while
        // the fresh analysis reports one of at least 1.
        QVERIFY(reused.Heights.empty() && reused.Residuals.empty());
        QCOMPARE(reused.ConditionNumber, 0.0);
        QVERIFY(fresh.ConditionNumber >= 1.0);
    }
    // Methane is measured again once its base peak is back.
    QCOMPARE(reused.Find(QStringLiteral("C1"))->State, TGasState::Measured);
}

QTEST_APPLESS_MAIN(TestGasAnalysis)
#include "tst_gas_analysis.moc"
