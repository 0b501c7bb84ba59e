// The gas analysis on the shipped library: noise-free mixtures made of the library's own columns
// come back as mixed, and on an instrument whose patterns and transmission differ from the
// library's every gas is read within its tolerance or said to be below a limit that holds it;
// air alone invents no hydrocarbons; the noise model's limits match a case worked out by hand;
// no input whatever makes a number that is not finite.

#include "core/analysis/DefaultGasLibrary.h"
#include "core/analysis/GasAnalysis.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

using TMixture = std::map<QString, double>; // short name -> ppm
using THeights = std::map<int, double>;     // m/z -> height

TGasLibrary ShippedLibrary() {
    return *ParseGasLibrary(DefaultGasLibraryText(), kGasLibraryFileName, nullptr);
}

// The masses of the demonstration calibration: 12-19, 26-34, 38-46, 56-58 and 72.
std::vector<int> DemoMasses() {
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
    std::map<int, double> heights;
    for (int m : masses)
        heights[m] = 0.0;
    for (const auto& [name, ppm] : mixture) {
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

// An instrument that differs from the library as a real one does: every peak but the base peak a
// few per cent off the library's ratio (up to `patternError`, a different amount on each), and a
// mass filter whose transmission falls as exp(-(m/z - 28) / 150) (methane's 16 8 % up, n-butane's
// 58 18 % down, toluene's 91 34 % down). Its heights are counts: `countsPerPpm` for a sensitivity
// of 1.
std::map<int, double> InstrumentHeights(const TGasLibrary& library, const TMixture& mixture,
                                        const std::vector<int>& masses, double patternError = 0.04,
                                        double countsPerPpm = 50.0) {
    std::map<int, double> heights;
    for (int m : masses)
        heights[m] = 0.0;
    int peak = 0;
    for (const TLibraryGas& gas : library.Gases) {
        double sum = 0.0;
        for (const auto& p : gas.Pattern)
            sum += p.second;
        const auto found = mixture.find(gas.ShortName);
        for (const auto& [m, intensity] : gas.Pattern) {
            const double own =
                m == gas.BaseMass() ? 1.0 : 1.0 + patternError * std::sin(1.7 * ++peak);
            if (found != mixture.end() && heights.count(m))
                heights[m] += countsPerPpm * found->second * gas.Sensitivity * intensity / sum *
                              own * std::exp(-(m - 28) / 150.0);
        }
    }
    return heights;
}

// A reading an operator may act on: a gas reported as measured is within `tolerance` of the
// truth (and present), a gas below its limit has a limit that holds its true amount. Empty when
// so, else what is wrong.
QString Dishonest(const TGasValue& gas, double truth, double tolerance) {
    if (gas.State == TGasState::Measured && std::abs(gas.Ppm - truth) > tolerance * truth)
        return QStringLiteral("%1 reads %2 ppm, truth %3")
            .arg(gas.ShortName)
            .arg(gas.Ppm)
            .arg(truth);
    if (gas.State == TGasState::BelowDetection && gas.DetectionLimit < truth)
        return QStringLiteral("%1 below a limit of %2 ppm, truth %3")
            .arg(gas.ShortName)
            .arg(gas.DetectionLimit)
            .arg(truth);
    return QString();
}

bool Scanned(const std::map<int, double>& heights, int mass) {
    return heights.count(mass) > 0;
}

// Every number of a composition is finite, no value or limit is negative, and the fitted gases
// add up to the whole sample (or nothing was found at all).
QString CheckSane(const TGasComposition& c) {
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
    void noiseModelAgainstAHandComputedCase_data();
    void noiseModelAgainstAHandComputedCase();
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
    QTest::addColumn<bool>("ownInstrument");
    std::vector<int> light = DemoMasses();
    light.insert(light.begin(), {1, 2, 4});
    std::vector<int> aromatic = DemoMasses();
    aromatic.insert(aromatic.end(), {51, 52, 78, 91, 92});
    std::vector<int> noCarbonDioxide;
    for (int m : DemoMasses())
        if (m != 44 && m != 40)
            noCarbonDioxide.push_back(m);

    TMixture withLight = kMudGas;
    withLight["He"] = 500;
    withLight["H2"] = 1200;
    withLight["H2O"] -= 1700;
    TMixture withAromatics = kMudGas;
    withAromatics["C6H6"] = 300;
    withAromatics["C7H8"] = 200;
    withAromatics["H2O"] -= 500;
    TMixture wet = {{"C1", 40000}, {"C2", 20000}, {"C3", 15000},  {"iC4", 5000},  {"nC4", 8000},
                    {"iC5", 3000}, {"nC5", 4000}, {"N2", 700000}, {"O2", 195000}, {"Ar", 10000}};
    TMixture blind = kMudGas;
    blind.erase(QStringLiteral("CO2"));
    blind.erase(QStringLiteral("Ar"));
    blind["N2"] += 11000;
    TMixture show = {{"C1", 1000}, {"C2", 200}, {"C3", 100}};
    for (const auto& [gas, ppm] : kAir)
        show[gas] = ppm * (1.0 - 1300e-6);
    const std::vector<std::tuple<const char*, TMixture, std::vector<int>>> rows = {
        {"mud gas", kMudGas, DemoMasses()},
        {"helium and hydrogen scanned", withLight, light},
        {"aromatics scanned", withAromatics, aromatic},
        {"wet gas", wet, DemoMasses()},
        {"m/z 40 and 44 not scanned", blind, noCarbonDioxide},
        {"a small show in air", show, DemoMasses()}};
    for (const auto& [name, mixture, masses] : rows) {
        QTest::newRow(name) << mixture << masses << false;
        QTest::addRow("%s, an instrument of its own", name) << mixture << masses << true;
    }
}

// From the library's own columns the mixture comes back to rounding; from an instrument of its
// own, as well as the library can tell it: every gas within 50 % or below a limit that holds it.
void TestGasAnalysis::recoversSyntheticMixtures() {
    QFETCH(TMixture, mixture);
    QFETCH(std::vector<int>, masses);
    QFETCH(bool, ownInstrument);
    const TGasLibrary library = ShippedLibrary();
    const std::map<int, double> heights = ownInstrument
                                              ? InstrumentHeights(library, mixture, masses)
                                              : Heights(library, mixture, masses);
    TGasAnalyser analyser(library);
    const TGasComposition c = analyser.Analyse(heights);

    QVERIFY2(CheckSane(c).isEmpty(), qPrintable(CheckSane(c)));
    QCOMPARE(c.Gases.size(), library.Gases.size());
    double hydrocarbons = 0.0;
    for (size_t k = 0; k < c.Gases.size(); ++k) {
        const TGasValue& gas = c.Gases[k];
        QCOMPARE(gas.ShortName, library.Gases[k].ShortName);
        const auto truth = mixture.find(gas.ShortName);
        const double ppm = truth == mixture.end() ? 0.0 : truth->second;
        const QByteArray what = gas.ShortName.toUtf8();
        if (!Scanned(heights, library.Gases[k].BaseMass())) {
            QVERIFY2(gas.State == TGasState::NotMeasured, what);
            continue;
        }
        QVERIFY2(gas.DetectionLimit > 0.0, what);
        if (IsTotalGasHydrocarbon(gas.ShortName))
            hydrocarbons += ppm;
        if (ownInstrument) {
            const QString wrong = Dishonest(gas, ppm, 0.5);
            QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
            if (ppm >= 1e5)
                QVERIFY2(gas.State == TGasState::Measured, what);
            continue;
        }
        QVERIFY2(std::abs(gas.Ppm - ppm) <= 1e-6 * std::max(ppm, 1.0),
                 qPrintable(QStringLiteral("%1: %2 ppm instead of %3")
                                .arg(gas.ShortName)
                                .arg(gas.Ppm, 0, 'g', 12)
                                .arg(ppm)));
        if (ppm == 0.0)
            QVERIFY2(gas.State == TGasState::BelowDetection, what);
        if (ppm >= 1000.0)
            QVERIFY2(gas.State == TGasState::Measured, what);
    }
    QVERIFY(c.TotalGasValid);
    QVERIFY(c.ConditionNumber > 1.0 && c.ConditionNumber < 1e6);
    QVERIFY(!c.Residuals.empty());
    if (ownInstrument) {
        // The instrument's own patterns leave a residual the library cannot take up.
        QVERIFY2(c.RelativeResidual > 1e-4, qPrintable(QString::number(c.RelativeResidual)));
        return;
    }
    QVERIFY(c.RelativeResidual < 1e-9);
    double largest = 0.0;
    for (const auto& entry : heights)
        largest = std::max(largest, entry.second);
    for (const auto& [m, residual] : c.Residuals)
        QVERIFY2(Scanned(heights, m) && std::abs(residual) <= 1e-9 * largest,
                 QByteArray::number(m));
    // Total gas counts the hydrocarbons above their limits; here the heavy ones may not be.
    QVERIFY(c.TotalGasPercent <= hydrocarbons / 1e4 * (1 + 1e-9));
    QVERIFY(c.TotalGasPercent >= (mixture.count("C1") ? mixture.at("C1") : 0.0) / 1e4 * 0.999);
}

// Air alone: every hydrocarbon is fitted, none is found (no negative and no invented amount),
// each with a finite limit; the air gases come back.
void TestGasAnalysis::airGivesNoHydrocarbons() {
    const TGasLibrary library = ShippedLibrary();
    TGasAnalyser analyser(library);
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
        QCOMPARE(c.TotalGasPercent, 0.0);
        QVERIFY(std::abs(c.Find(QStringLiteral("Ar"))->Ppm - 9340.0) < 1e-3);
        QVERIFY(std::abs(c.Find(QStringLiteral("N2"))->Ppm - 780840.0) < 1e-3);
    }
}

// Two gases over m/z 10-12, worked out by hand (in python3, two columns, every free set tried):
// A, sensitivity 1, pattern 10:100 11:1 12:0.5 (like oxygen's 32, 33, 34) and B, sensitivity 2,
// pattern 11:42 12:100 (like H2S's 33, 34), so the columns are
//   A = (100, 1, 0.5) / 101.5,   B = (0, 84, 200) / 142.
// Heights h = a A + b B, A's 12 optionally `high12` times the library's (the instrument's own
// pattern). Noise: Floor 1, Counting 1, Relative 0, no background or neighbour term, so the noise
// alone is s_i = 1 + h_i; with the pattern term P_i = sum_g (u f_i x_g)^2, f the gas's column
// without its base peak (A's 10, B's 12: they carry the sensitivity, not the pattern). Fit 1 weighs
// rows by 1 / sqrt(s_i), fits 2 and 3 by 1 / sqrt(s_i + P_i) with x of the fit before; the limits
// take V of the last fit and x of it: a free gas j,
//   G = (X' V^-1 X)^-1 X' V^-1 over the free columns X, V = diag(s + P),
//   var_j = sum_i G_ji^2 (s_i + P_i - (u f_i x_j)^2)   (its own pattern error left out);
// a gas at the bound: the diagonal of (X' V^-1 X)^-1 with it freed. Limit = 3 sqrt(var) in ppm of
// the sum of the amounts (in the second row B stays at the bound). The last two rows are the point
// of the model: 5 % more on A's 12 than the library has makes 160 ppm of B that a counting-noise
// limit of 147 ppm calls measured; with A's fragments uncertain by 10 % its limit is 1037 ppm, and
// below it B may be up to 167 + 1037.
void TestGasAnalysis::noiseModelAgainstAHandComputedCase_data() {
    QTest::addColumn<double>("a");
    QTest::addColumn<double>("b");
    QTest::addColumn<double>("high12");
    QTest::addColumn<double>("pattern");
    QTest::addColumn<double>("ppmA");
    QTest::addColumn<double>("ppmB");
    QTest::addColumn<double>("limitA");
    QTest::addColumn<double>("limitB");
    QTest::newRow("A alone, counting noise")
        << 1e5 << 0.0 << 1.0 << 0.0 << 1e6 << 0.0 << 9486.97514152 << 455.709399187;
    QTest::newRow("A alone, 10 % patterns")
        << 1e5 << 0.0 << 1.0 << 0.1 << 1e6 << 0.0 << 9542.01515925 << 1124.96110297;
    QTest::newRow("A and B, 10 % patterns") << 1e5 << 2000.0 << 1.0 << 0.1 << 980392.156863
                                            << 19607.8431373 << 9368.88553864 << 1536.29267874;
    QTest::newRow("A's 12 5 % high, counting noise")
        << 1e6 << 0.0 << 1.05 << 0.0 << 999839.612463 << 160.387537006 << 3013.56755938
        << 147.211601914;
    QTest::newRow("A's 12 5 % high, 10 % patterns")
        << 1e6 << 0.0 << 1.05 << 0.1 << 999832.611598 << 167.388401865 << 3021.73385446
        << 1037.4078646 + 167.388401865;
}

void TestGasAnalysis::noiseModelAgainstAHandComputedCase() {
    QFETCH(double, a);
    QFETCH(double, b);
    QFETCH(double, high12);
    QFETCH(double, pattern);
    QFETCH(double, ppmA);
    QFETCH(double, ppmB);
    QFETCH(double, limitA);
    QFETCH(double, limitB);
    TGasLibrary library;
    library.Gases.push_back({QStringLiteral("A"),
                             QString(),
                             QString(),
                             1.0,
                             {{10, 100}, {11, 1}, {12, 0.5}},
                             QString(),
                             0});
    library.Gases.push_back(
        {QStringLiteral("B"), QString(), QString(), 2.0, {{11, 42}, {12, 100}}, QString(), 0});
    TNoiseModel noise;
    noise.Relative = 0.0;
    noise.Floor = 1.0;
    noise.Counting = 1.0;
    noise.LibraryPattern = pattern;
    noise.Neighbour = 0.0;
    noise.Background = 0.0;
    TGasAnalyser analyser(library, noise);
    const TGasComposition c = analyser.Analyse({{10, a * 100 / 101.5},
                                                {11, a * 1 / 101.5 + b * 84 / 142},
                                                {12, a * 0.5 / 101.5 * high12 + b * 200 / 142}});
    auto near = [](double value, double expected) {
        return std::abs(value - expected) <= 1e-6 * std::max(1.0, std::abs(expected));
    };
    const TGasValue& gasA = c.Gases[0];
    const TGasValue& gasB = c.Gases[1];
    const QString got = QStringLiteral("A %1 (limit %2), B %3 (limit %4)")
                            .arg(gasA.Ppm, 0, 'g', 12)
                            .arg(gasA.DetectionLimit, 0, 'g', 12)
                            .arg(gasB.Ppm, 0, 'g', 12)
                            .arg(gasB.DetectionLimit, 0, 'g', 12);
    QVERIFY2(near(gasA.Ppm, ppmA) && near(gasB.Ppm, ppmB), qPrintable(got));
    QVERIFY2(near(gasA.DetectionLimit, limitA) && near(gasB.DetectionLimit, limitB),
             qPrintable(got));
    QCOMPARE(gasA.State, TGasState::Measured);
    QCOMPARE(gasB.State == TGasState::Measured, ppmB > 0.0 && ppmB >= limitB);
}

// A gas beside air on instruments whose patterns are off the library's by up to 6 % per peak (a
// different draw each) and whose transmission is not the library's: a gas that is absent is never
// reported as measured, and a gas that is there is either read within 50 % or below a limit that
// holds it (the limit is one of detection: a measured gas's own pattern and the transmission
// shift its reading by more, 8 % for methane here).
void TestGasAnalysis::detectionLimitOfAFreeGas() {
    const TGasLibrary library = ShippedLibrary();
    int measured = 0;
    for (const TMixture& trace :
         {TMixture{{"H2S", 0}}, TMixture{{"H2S", 300}}, TMixture{{"C1", 0}}, TMixture{{"C1", 500}},
          TMixture{{"C3", 0}}, TMixture{{"C3", 200}}, TMixture{{"CO2", 2000}}}) {
        TMixture mixture = kAir;
        const auto& [name, ppm] = *trace.begin();
        mixture[name] += ppm;
        for (int draw = 1; draw <= 8; ++draw) {
            const std::map<int, double> heights =
                InstrumentHeights(library, mixture, DemoMasses(), 0.06 * std::sin(draw * 2.3));
            const TGasComposition c = TGasAnalyser(library).Analyse(heights);
            const TGasValue* gas = c.Find(name);
            const QString what = QStringLiteral("%1 ppm of %2, draw %3: %4 ppm, limit %5")
                                     .arg(ppm)
                                     .arg(name)
                                     .arg(draw)
                                     .arg(gas->Ppm)
                                     .arg(gas->DetectionLimit);
            QVERIFY2(gas->State != TGasState::NotMeasured, qPrintable(what));
            if (gas->State == TGasState::Measured) {
                QVERIFY2(ppm > 0.0 && std::abs(gas->Ppm - ppm) <= 0.5 * ppm, qPrintable(what));
                ++measured;
            } else {
                QVERIFY2(gas->DetectionLimit >= ppm, qPrintable(what));
            }
            // Air's own hydrocarbons and H2S: none.
            for (const TGasValue& other : c.Gases) {
                if (other.ShortName != name && (IsTotalGasHydrocarbon(other.ShortName) ||
                                                other.ShortName == QLatin1String("H2S")))
                    QVERIFY2(other.State != TGasState::Measured,
                             qPrintable(what + QStringLiteral(", and ") + other.ShortName));
            }
        }
    }
    QVERIFY2(measured >= 8, qPrintable(QString::number(measured))); // CO2 at least
}

// Nitrogen alone on 14 and 26-30: ethane and propane are fitted at zero. Ethane's limit is that
// of a fit in which it were free beside nitrogen: from the inverse of that pair's normal matrix,
// each height's variance 1 + 5^2 + h + (0.01 h)^2 + (0.1 h)^2 + (0.003 (h(m-1) + h(m+1)))^2 (one
// count, five of background, the counts, 1 % drift, nitrogen's own pattern error on its fragments
// 14 and 29, the whole of those heights here, and what its peaks, 15 included, may leave on the
// next masses).
void TestGasAnalysis::detectionLimitOfAGasAtTheBound() {
    const TGasLibrary library = ShippedLibrary();
    const std::vector<int> masses = {14, 26, 27, 28, 29, 30};
    const std::map<int, double> heights = Heights(library, {{"N2", 1e6}}, masses);
    TGasAnalyser analyser(library);
    const TGasComposition c = analyser.Analyse(heights);

    std::vector<int> every(100);
    std::iota(every.begin(), every.end(), 1);
    const std::map<int, double> whole = Heights(library, {{"N2", 1e6}}, every);
    auto height = [&](int m) { return whole.count(m) ? whole.at(m) : 0.0; };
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
                        gas->Sensitivity * intensity / sum /
                        std::sqrt(1.0 + 25.0 + heights.at(m) + std::pow(0.01 * heights.at(m), 2) +
                                  std::pow(m == 28 ? 0.0 : 0.1 * heights.at(m), 2) +
                                  std::pow(0.003 * (height(m - 1) + height(m + 1)), 2));
        return v;
    };
    Eigen::MatrixXd pair(Eigen::Index(masses.size()), 2);
    pair << column("N2"), column("C2");
    const double variance = (pair.transpose() * pair).inverse()(1, 1);
    // The amounts are in the heights' units: nitrogen's is 10 counts per ppm x 1e6 ppm.
    const double expected = 3 * std::sqrt(variance) / (10.0 * 1e6) * 1e6;

    const TGasValue* ethane = c.Find(QStringLiteral("C2"));
    QCOMPARE(ethane->State, TGasState::BelowDetection);
    QCOMPARE(ethane->Ppm, 0.0);
    QVERIFY2(
        std::abs(ethane->DetectionLimit - expected) < 1e-6 * expected,
        qPrintable(QStringLiteral("%1 instead of %2").arg(ethane->DetectionLimit).arg(expected)));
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
    QTest::newRow("no heights") << std::map<int, double>() << 0;
    QTest::newRow("all zero") << zeros << 13;
    QTest::newRow("all negative") << negative << 13;
    QTest::newRow("huge") << huge << 13;
    QTest::newRow("subnormal") << tiny << 13;
    QTest::newRow("one mass") << std::map<int, double>{{16, 1000.0}} << 1;
    QTest::newRow("isomers on one mass") << std::map<int, double>{{43, 1000.0}} << 4;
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
    QVERIFY(c.ConditionNumber <= kConditionNumberCap);
}

// The analyser starts each search from the previous cycle's free gases; whatever came before,
// the result is the one a fresh analyser gives.
void TestGasAnalysis::warmStartDoesNotChangeResults() {
    const TGasLibrary library = ShippedLibrary();
    TMixture rich = kMudGas;
    rich["iC5"] = 3000;
    rich["H2O"] -= 2900;
    std::map<int, double> zeros;
    for (int m : DemoMasses())
        zeros[m] = 0.0;
    std::map<int, double> noisy = Heights(library, kMudGas, DemoMasses());
    for (auto& [m, h] : noisy)
        h *= 1.0 + 0.02 * std::sin(m * 7.0);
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
        reusing.Analyse(masses, values, QDateTime(), reused, TAnalysisExtras{false, false});
        std::map<int, double> heights;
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
        QVERIFY(reused.Heights.empty() && reused.Residuals.empty());
        QCOMPARE(reused.ConditionNumber, 0.0);
        QVERIFY(fresh.ConditionNumber >= 1.0);
    }
    QCOMPARE(reused.Find(QStringLiteral("C1"))->State, TGasState::Measured);
}

QTEST_APPLESS_MAIN(TestGasAnalysis)
#include "tst_gas_analysis.moc"
