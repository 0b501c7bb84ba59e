// The simulated board measuring a gas mixture from a file (diron-sim --mix), read through the
// real device link: the peaks stand in the proportions of the published table in ideal mode, the
// mass filter's transmission shows in the realistic mode, a changed file takes effect during a
// run and a malformed one leaves the mixture as it was.

#include "SimulatorRunner.h"
#include "core/link/CodePackage.h"
#include "core/link/DeviceLink.h"
#include "core/power/PowerModel.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

namespace {

constexpr double kMassPerUm = 0.0006 / 0.007237164;
constexpr quint32 kFiveMilliseconds = 83890; // board ticks
constexpr int kFirstCode = 100;
// Points scanned on either side of the RF code nearest each mass (0.08 a.m.u. apart).
constexpr int kCodesAround = 2;

// The published electron-impact patterns (% of the base peak) and sensitivities relative to
// nitrogen of the gases these tests mix.
struct PublishedGas {
    double Sensitivity;
    std::map<int, double> Pattern;
};
const std::map<QString, PublishedGas> kPublished = {
    {"C1", {1.6, {{16, 100}, {15, 86}, {14, 16}, {13, 8}}}},
    {"C3", {3.5, {{29, 100}, {28, 60}, {27, 47}, {44, 27}, {43, 23}, {39, 21}, {41, 14.5}}}},
    {"nC4",
     {4.3, {{43, 100}, {29, 44}, {27, 37}, {28, 32}, {41, 27}, {39, 13}, {42, 12}, {58, 12}}}},
    {"CO2", {1.4, {{44, 100}, {28, 11}, {16, 9}, {12, 6}}}},
    {"N2", {1.0, {{28, 100}, {14, 6}, {29, 0.8}}}},
    {"O2", {0.96, {{32, 100}, {16, 7}, {34, 0.4}, {33, 0.1}}}},
    {"Ar", {1.4, {{40, 100}, {20, 10}}}},
};

using Composition = std::map<QString, double>; // ppm of every gas, balance included

// Sensitivity x fragment share x ppm summed over the gases: what a peak should hold, to a common
// scale. The sensitivity is total ionisation, shared by the fragments in the pattern's proportions.
double Expected(const Composition& mixture, int mz) {
    double sum = 0.0;
    for (const auto& [gas, ppm] : mixture) {
        const PublishedGas& g = kPublished.at(gas);
        const auto peak = g.Pattern.find(mz);
        double patternSum = 0.0;
        for (const auto& entry : g.Pattern)
            patternSum += entry.second;
        if (peak != g.Pattern.end())
            sum += ppm * g.Sensitivity * peak->second / patternSum;
    }
    return sum;
}

// The rest of a sample in air: N2 78.08 %, O2 20.95 %, Ar 0.934 %, CO2 420 ppm.
Composition InAir(Composition stated) {
    double rest = 1e6;
    for (const auto& [gas, ppm] : stated)
        rest -= ppm;
    const double air = 78.08 + 20.95 + 0.934 + 0.042;
    stated["N2"] += rest * 78.08 / air;
    stated["O2"] += rest * 20.95 / air;
    stated["Ar"] += rest * 0.934 / air;
    stated["CO2"] += rest * 0.042 / air;
    return stated;
}

bool WriteFile(const QString& path, const QByteArray& text) {
    // Replaced as a whole, as an editor saves it.
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A peak's height from its top point and the points on either side: the vertex of the parabola
// through their logarithms, exact for a Gaussian peak wherever its top falls between the points.
double PeakHeight(double left, double top, double right) {
    if (left <= 0.0 || top <= 0.0 || right <= 0.0)
        return top;
    const double a = std::log(left), b = std::log(top), c = std::log(right);
    const double curvature = a - 2.0 * b + c;
    if (curvature >= 0.0)
        return top;
    return std::exp(b - (a - c) * (a - c) / (8.0 * curvature));
}

// The device link and the code package on the simulated board, scanning the points around a
// set of whole masses.
class PeakScanner {
public:
    explicit PeakScanner(const QString& port) { link_.SetPortName(port); }

    // Loads the points around each mass, one every RF code, each counted 5 ms.
    bool Load(const std::vector<int>& masses) {
        int code = kFirstCode;
        for (int m : masses) {
            firstCode_[m] = code;
            const int centre = int(std::lround(m / kMassPerUm));
            for (int um = centre - kCodesAround; um <= centre + kCodesAround; ++um, ++code)
                package_.SetPoint(code, 100, quint16(um), 10, 65535, kFiveMilliseconds, 0.0f, 1,
                                  quint16(code), 1.0f);
        }
        package_.FindFirstActive();
        package_.FindLastActive();
        if (!Scan(CmdInitBoard))
            return false;
        for (int from = kFirstCode; from < code; from += 17) {
            const int n = std::min(17, code - from);
            std::vector<unsigned char> records(std::size_t(n) * kBoardRecordSize);
            for (int k = 0; k < n; ++k)
                package_.CopyBoardRecord(records.data() + k * kBoardRecordSize, from + k);
            if (!Scan(CmdLoadPoints, records.data(), unsigned(records.size())))
                return false;
        }
        return true;
    }

    // The height of each mass's peak, from its points averaged over `passes` complete passes of
    // a new sweep.
    QMap<int, double> Heights(int passes = 4) {
        std::map<int, double> sum;
        package_.ResetHistoryCounters();
        if (!Scan(CmdStartScan))
            return {};
        const QDeadlineTimer deadline(60000);
        // The first pass mark puts the package at the first point: whole passes follow it.
        for (int pass = 1; pass <= passes; ++pass) {
            while (package_.HistoryCount() < pass + 1 && !deadline.hasExpired())
                if (!Scan(CmdReadSpectrum))
                    return {};
            if (deadline.hasExpired())
                return {};
            for (const auto& [mass, first] : firstCode_)
                for (int code = first; code <= first + 2 * kCodesAround; ++code)
                    sum[code] += package_.PointIntensity(code);
        }
        Scan(CmdStopScan);
        QMap<int, double> heights;
        for (const auto& [mass, first] : firstCode_) {
            int top = first + 1;
            for (int code = first + 2; code < first + 2 * kCodesAround; ++code)
                if (sum[code] > sum[top])
                    top = code;
            heights[mass] = PeakHeight(sum[top - 1], sum[top], sum[top + 1]) / passes;
        }
        return heights;
    }

private:
    bool Scan(quint8 command, const unsigned char* payload = nullptr, unsigned n = 0) {
        return link_.SendCommand(ScanUnitAddress, command, payload, n, kScanTimeoutMs,
                                 kScanAttempts, true);
    }

    TCodePackage package_;
    TPower power_;
    TDeviceLink link_{package_, power_};
    std::map<int, int> firstCode_; // of each mass's points
};

// Each measured height over what the published table gives, relative to nitrogen's 28.
QMap<int, double> RelativeToPublished(const QMap<int, double>& heights,
                                      const Composition& mixture) {
    QMap<int, double> ratio;
    const double scale = heights.value(28) / Expected(mixture, 28);
    for (auto it = heights.begin(); it != heights.end(); ++it)
        ratio[it.key()] = it.value() / Expected(mixture, it.key()) / scale;
    return ratio;
}

QString Show(const QMap<int, double>& ratio) {
    QString text;
    for (auto it = ratio.begin(); it != ratio.end(); ++it)
        text += QStringLiteral(" %1:%2").arg(it.key()).arg(it.value(), 0, 'f', 4);
    return text;
}

const QByteArray kSample = "# a sample in nitrogen\n"
                           "C1=20000\n"
                           "C3=10000\n"
                           "nC4=1%\n"
                           "CO2=20000   # carbon dioxide\n"
                           "Ar=40000\n";
const Composition kSampleComposition = {{"C1", 20000},  {"C3", 10000}, {"nC4", 10000},
                                        {"CO2", 20000}, {"Ar", 40000}, {"N2", 900000}};
const std::vector<int> kSampleMasses = {15, 16, 20, 28, 29, 40, 43, 44, 58};

} // namespace

class TestSimulatorMixture : public QObject {
    Q_OBJECT

private slots:
    void idealPeaksFollowPublishedTable();
    void transmissionFavoursLightMasses();
    void changedFileTakesEffectDuringRun();
    void mixtureFileAtStart_data();
    void mixtureFileAtStart();
};

// With --ideal every peak holds sensitivity x pattern x ppm of the gases on it, within the
// counting noise: methane's 15 and 16, argon's 20 and 40, the shared 28, 29, 43 and 44, and
// n-butane's 58.
void TestSimulatorMixture::idealPeaksFollowPublishedTable() {
    QTemporaryDir dir;
    const QString mix = dir.filePath("mix.txt");
    QVERIFY(WriteFile(mix, kSample));
    SimulatorRunner board({"--warm", "--seed", "3", "--ideal", "--mix", mix});
    QVERIFY2(board.Started(), qPrintable(board.ErrorText()));
    PeakScanner scanner(board.PortName());
    QVERIFY(scanner.Load(kSampleMasses));

    const QMap<int, double> ratio = RelativeToPublished(scanner.Heights(), kSampleComposition);
    QCOMPARE(ratio.size(), int(kSampleMasses.size()));
    for (auto it = ratio.begin(); it != ratio.end(); ++it)
        QVERIFY2(std::abs(it.value() - 1.0) < 0.02,
                 qPrintable(QStringLiteral("m/z %1 off the published table:%2")
                                .arg(it.key())
                                .arg(Show(ratio))));
}

// The realistic instrument passes heavy ions worse than light ones (m/z^-0.3): against the
// published table and nitrogen's 28, the peaks below 28 come out larger and those above smaller,
// beyond what its own patterns and sensitivities change.
void TestSimulatorMixture::transmissionFavoursLightMasses() {
    QTemporaryDir dir;
    const QString mix = dir.filePath("mix.txt");
    QVERIFY(WriteFile(mix, kSample));
    SimulatorRunner board({"--warm", "--seed", "4", "--mix", mix});
    QVERIFY2(board.Started(), qPrintable(board.ErrorText()));
    PeakScanner scanner(board.PortName());
    QVERIFY(scanner.Load(kSampleMasses));

    const QMap<int, double> ratio = RelativeToPublished(scanner.Heights(), kSampleComposition);
    QCOMPARE(ratio.size(), int(kSampleMasses.size()));
    for (auto it = ratio.begin(); it != ratio.end(); ++it) {
        if (it.key() == 28)
            continue;
        const bool fits = it.key() < 28 ? it.value() > 1.05 : it.value() < 0.97;
        QVERIFY2(fits, qPrintable(QStringLiteral("m/z %1:%2").arg(it.key()).arg(Show(ratio))));
    }
    // Methane's 16 against argon's 40: (16/40)^-0.3 = 1.32 from the transmission alone.
    QVERIFY2(ratio[16] / ratio[40] > 1.2, qPrintable(Show(ratio)));
}

// A zero gas (air), then a sample, then a malformed file: the sample takes effect while the board
// sweeps; the malformed file is reported with its line and the sample stays.
void TestSimulatorMixture::changedFileTakesEffectDuringRun() {
    QTemporaryDir dir;
    const QString mix = dir.filePath("mix.txt");
    const QString messages = dir.filePath("stderr.txt");
    QVERIFY(WriteFile(mix, "balance=air\n"));
    SimulatorRunner board({"--warm", "--seed", "5", "--ideal", "--mix", mix}, messages);
    QVERIFY2(board.Started(), qPrintable(board.ErrorText()));
    PeakScanner scanner(board.PortName());
    QVERIFY(scanner.Load({15, 16, 28, 32, 40}));

    // Air: oxygen's fragment on 16, nothing on methane's 15 but the background.
    const Composition air = InAir({});
    QMap<int, double> heights = scanner.Heights(2);
    QVERIFY2(heights.value(15) < 1e-3 * heights.value(16), qPrintable(Show(heights)));
    QVERIFY2(
        std::abs(heights.value(16) / heights.value(32) / (Expected(air, 16) / Expected(air, 32)) -
                 1.0) < 0.03,
        qPrintable(Show(heights)));

    // The sample, while the board sweeps: methane's 15 comes up in its proportion to 28.
    const Composition sample = InAir({{"C1", 20000}});
    const double wanted = Expected(sample, 15) / Expected(sample, 28);
    QVERIFY(WriteFile(mix, "C1=20000\nbalance=air\n"));
    const QDeadlineTimer deadline(30000);
    double got = 0.0;
    while (!deadline.hasExpired()) {
        heights = scanner.Heights(1);
        got = heights.value(15) / heights.value(28);
        if (std::abs(got / wanted - 1.0) < 0.02)
            break;
    }
    QVERIFY2(std::abs(got / wanted - 1.0) < 0.02,
             qPrintable(QStringLiteral("15/28 %1, wanted %2").arg(got).arg(wanted)));

    // Malformed on its second line: reported with the file and the line, and the first line's
    // methane is not taken either.
    QVERIFY(WriteFile(mix, "C1=50000\nC2 1000\nbalance=air\n"));
    const QByteArray fault = (mix + ":2:").toLocal8Bit();
    QTRY_VERIFY_WITH_TIMEOUT(ReadAll(messages).contains(fault), 30000);
    QVERIFY(ReadAll(messages).contains("expected GAS=PPM"));
    heights = scanner.Heights(2);
    got = heights.value(15) / heights.value(28);
    QVERIFY2(std::abs(got / wanted - 1.0) < 0.02,
             qPrintable(QStringLiteral("15/28 %1, wanted %2").arg(got).arg(wanted)));
}

// A mixture file at start: a good one is reported as the mixture measured, a malformed or
// missing one ends the simulator with its file and line.
void TestSimulatorMixture::mixtureFileAtStart_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("runs");
    QTest::addColumn<QByteArray>("message"); // after "FILE"

    QTest::newRow("sample in air, comments and blank lines")
        << QByteArray("# mud gas\nC1=10000\n  C2 = 1000 # ethane\n\nbalance=air\n") << true
        << QByteArray(": C1 10000 ppm, C2 1000 ppm, balance air\n");
    QTest::newRow("byte order mark, CRLF, letter case, % and ppm")
        << QByteArray("\xEF\xBB\xBF"
                      "c1=1.5%\r\nNC4=300 ppm\r\nbalance=N2\r\n")
        << true << QByteArray(": C1 15000 ppm, nC4 300 ppm, balance nitrogen\n");
    QTest::newRow("zero gas: comments only")
        << QByteArray("# nitrogen\n") << true << QByteArray(": balance nitrogen\n");
    QTest::newRow("the whole sample stated")
        << QByteArray("N2=999000\nAr=1000\n") << true
        << QByteArray(": N2 999000 ppm, Ar 1000 ppm, balance nitrogen\n");
    QTest::newRow("missing file") << QByteArray() << false << QByteArray(": cannot be read");

    QTest::newRow("no equals sign")
        << QByteArray("C1=10\nC2 1000\n") << false << QByteArray(":2: expected GAS=PPM");
    QTest::newRow("unknown gas") << QByteArray("C9=5\n") << false
                                 << QByteArray(":1: unknown gas 'C9'");
    QTest::newRow("not a number") << QByteArray("\nC1=ten\n") << false
                                  << QByteArray(":2: 'ten' is not an amount in ppm");
    QTest::newRow("number with junk")
        << QByteArray("C1=10x\n") << false << QByteArray(":1: '10x' is not an amount in ppm");
    QTest::newRow("negative") << QByteArray("C1=-5\n") << false
                              << QByteArray(":1: a negative amount of C1");
    QTest::newRow("gas twice") << QByteArray("C1=5\nc1=6\n") << false
                               << QByteArray(":2: C1 is given twice");
    QTest::newRow("unknown balance") << QByteArray("balance=argon\n") << false
                                     << QByteArray(":1: the balance is air or N2, not 'argon'");
    QTest::newRow("balance twice") << QByteArray("balance=air\nbalance=air\n") << false
                                   << QByteArray(":2: the balance is given twice");
    QTest::newRow("more than the whole sample")
        << QByteArray("C1=60%\nN2=500000\n") << false
        << QByteArray(":2: the gases add up to 1.1e+06 ppm, more than the whole sample");
}

void TestSimulatorMixture::mixtureFileAtStart() {
    QFETCH(QByteArray, text);
    QFETCH(bool, runs);
    QFETCH(QByteArray, message);

    QTemporaryDir dir;
    const QString mix = dir.filePath("mix.txt");
    if (!text.isNull())
        QVERIFY(WriteFile(mix, text));
    QProcess sim;
    sim.start(QStringLiteral(DIRON_SIM_PATH), {"--exit-with-parent", "--mix", mix});
    QVERIFY(sim.waitForStarted());
    QByteArray messages;
    const QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired() && !messages.contains('\n') && sim.state() == QProcess::Running) {
        sim.waitForReadyRead(100);
        messages += sim.readAllStandardError();
    }
    if (runs) {
        QCOMPARE(messages, "diron-sim: mixture from " + mix.toLocal8Bit() + message);
        QCOMPARE(sim.state(), QProcess::Running);
        sim.terminate();
        QVERIFY(sim.waitForFinished());
    } else {
        QVERIFY(sim.state() == QProcess::NotRunning || sim.waitForFinished());
        messages += sim.readAllStandardError();
        QCOMPARE(sim.exitCode(), 1);
        QVERIFY2(messages.startsWith("diron-sim: " + mix.toLocal8Bit() + message),
                 messages.constData());
    }
}

QTEST_GUILESS_MAIN(TestSimulatorMixture)
#include "tst_simulator_mixture.moc"
