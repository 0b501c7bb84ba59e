// The gas analysis: one solve of 40 masses x 16 gases (cold, warm-started, and the whole cycle's
// analysis with detection limits and condition number), then diron-analyse on a heights file of
// 1,000,000 lines (shipped library, the demonstration masses, 1 % noise). Prints microseconds
// per solve and seconds and lines per second for the file; the file is written first, so it is
// read from the page cache.
#include "core/analysis/DefaultGasLibrary.h"
#include "core/analysis/GasAnalysis.h"
#include "core/analysis/Nnls.h"
#include "core/analysis/PpmCsv.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>
#include <random>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

namespace {

struct TTimes {
    double Cpu = 0.0;  // seconds of processor time
    double Wall = 0.0; // seconds
};

// The processor time of this process (the benchmark's timed parts run on one thread) and the
// wall time since it was made. On a shared machine the processor time is the figure to compare.
class TClock {
public:
    TClock() : cpu_(std::clock()) { wall_.start(); }
    TTimes Per(double count) const {
        return {double(std::clock() - cpu_) / CLOCKS_PER_SEC / count,
                double(wall_.nsecsElapsed()) / 1e9 / count};
    }

private:
    std::clock_t cpu_;
    QElapsedTimer wall_;
};

// 16 gases over 40 masses (m/z 10 ... 49): each gas a base peak of its own and five fragments.
TGasLibrary SixteenGases(std::mt19937_64& random) {
    TGasLibrary library;
    std::uniform_int_distribution<int> mass(10, 49);
    std::uniform_real_distribution<double> share(1.0, 60.0);
    for (int g = 0; g < 16; ++g) {
        TLibraryGas gas;
        gas.ShortName = QStringLiteral("G%1").arg(g);
        gas.Sensitivity = 1.0 + 0.2 * g;
        gas.Pattern.emplace_back(10 + 2 * g, 100.0);
        while (gas.Pattern.size() < 6) {
            const int m = mass(random);
            bool taken = false;
            for (const auto& peak : gas.Pattern)
                taken = taken || peak.first == m;
            if (!taken)
                gas.Pattern.emplace_back(m, share(random));
        }
        library.Gases.push_back(gas);
    }
    return library;
}

std::map<int, double> Heights(const TGasLibrary& library, const std::vector<double>& amounts,
                              const std::vector<int>& masses, std::mt19937_64& random) {
    std::normal_distribution<double> noise(0.0, 1.0);
    std::map<int, double> heights;
    for (int m : masses)
        heights[m] = 0.0;
    for (size_t g = 0; g < library.Gases.size(); ++g) {
        const TLibraryGas& gas = library.Gases[g];
        double sum = 0.0;
        for (const auto& peak : gas.Pattern)
            sum += peak.second;
        for (const auto& [m, intensity] : gas.Pattern)
            if (heights.count(m))
                heights[m] += amounts[g] * gas.Sensitivity * intensity / sum;
    }
    for (auto& entry : heights)
        entry.second += (0.01 * entry.second + 1.0) * noise(random);
    return heights;
}

void BenchSolve() {
    std::mt19937_64 random(42);
    const TGasLibrary library = SixteenGases(random);
    std::vector<int> masses;
    for (int m = 10; m < 50; ++m)
        masses.push_back(m);
    std::vector<double> amounts(16);
    std::uniform_real_distribution<double> amount(0.0, 1e5);
    for (size_t g = 0; g < amounts.size(); ++g)
        amounts[g] = g % 4 == 3 ? 0.0 : amount(random); // a quarter absent: active bounds
    constexpr int kSamples = 2000;
    std::vector<std::map<int, double>> samples;
    for (int k = 0; k < kSamples; ++k)
        samples.push_back(Heights(library, amounts, masses, random));

    // The weighted problems as the analysis builds them.
    std::vector<Eigen::MatrixXd> matrices;
    std::vector<Eigen::VectorXd> vectors;
    for (const auto& heights : samples) {
        Eigen::MatrixXd a = Eigen::MatrixXd::Zero(40, 16);
        Eigen::VectorXd b(40);
        for (int g = 0; g < 16; ++g) {
            const TLibraryGas& gas = library.Gases[size_t(g)];
            double sum = 0.0;
            for (const auto& peak : gas.Pattern)
                sum += peak.second;
            for (const auto& [m, intensity] : gas.Pattern)
                a(m - 10, g) = gas.Sensitivity * intensity / sum;
        }
        for (int i = 0; i < 40; ++i) {
            const double h = heights.at(10 + i);
            const double w = 1.0 / (0.01 * std::abs(h) + 1.0);
            a.row(i) *= w;
            b[i] = w * h;
        }
        matrices.push_back(a);
        vectors.push_back(b);
    }

    int free = 0;
    TClock clock;
    for (int k = 0; k < kSamples; ++k)
        free += int(SolveNnls(matrices[size_t(k)], vectors[size_t(k)]).Free.size());
    const TTimes cold = clock.Per(kSamples);

    TNnlsOptions options;
    clock = TClock();
    for (int k = 0; k < kSamples; ++k) {
        const TNnlsResult r = SolveNnls(matrices[size_t(k)], vectors[size_t(k)], options);
        options.WarmStart = r.Free;
    }
    const TTimes warm = clock.Per(kSamples);

    TGasAnalyser analyser(library);
    double sink = 0.0;
    clock = TClock();
    for (int k = 0; k < kSamples; ++k)
        sink += analyser.Analyse(samples[size_t(k)]).ConditionNumber;
    const TTimes whole = clock.Per(kSamples);

    // The same samples fitted with a calibration's responses (the same patterns per unit
    // amount): the robust reweighting solves again after the first fit.
    TCalibratedResponses calibration;
    calibration.Label = QStringLiteral("bench");
    for (const TLibraryGas& gas : library.Gases) {
        double sum = 0.0;
        for (const auto& peak : gas.Pattern)
            sum += peak.second;
        for (const auto& [m, intensity] : gas.Pattern)
            calibration.Responses[gas.ShortName][m] = gas.Sensitivity * intensity / sum;
    }
    TGasAnalyser calibrated(library);
    calibrated.SetCalibration(calibration);
    clock = TClock();
    for (int k = 0; k < kSamples; ++k)
        sink += calibrated.Analyse(samples[size_t(k)]).ConditionNumber;
    const TTimes withCalibration = clock.Per(kSamples);

    std::printf("solve 40 masses x 16 gases (%d free on average, %d samples), "
                "processor time / wall time per solve\n",
                free / kSamples, kSamples);
    std::printf("  nnls, cold start:                 %8.1f us  %8.1f us\n", cold.Cpu * 1e6,
                cold.Wall * 1e6);
    std::printf("  nnls, warm start:                 %8.1f us  %8.1f us\n", warm.Cpu * 1e6,
                warm.Wall * 1e6);
    std::printf("  analysis with limits, condition:  %8.1f us  %8.1f us   (target <= 100 us)\n",
                whole.Cpu * 1e6, whole.Wall * 1e6);
    std::printf("  the same with a calibration:      %8.1f us  %8.1f us   (target <= 100 us)\n",
                withCalibration.Cpu * 1e6, withCalibration.Wall * 1e6);
    if (sink < 0)
        std::printf("?\n");
}

// The processor time of the finished child processes, user and system; -1 where unknown.
double ChildrenCpuSeconds() {
#ifdef Q_OS_UNIX
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
#else
    return -1.0;
#endif
}

bool WriteHeightsFile(const QString& path, qint64 lines) {
    const TGasLibrary library =
        *ParseGasLibrary(DefaultGasLibraryText(), kGasLibraryFileName, nullptr);
    std::vector<int> masses;
    for (const auto& [first, last] :
         std::vector<std::pair<int, int>>{{12, 19}, {26, 34}, {38, 46}, {56, 58}, {72, 72}})
        for (int m = first; m <= last; ++m)
            masses.push_back(m);
    std::vector<QString> names;
    std::vector<double> amounts;
    const std::map<QString, double> mix = {
        {"C1", 10000}, {"C2", 1000},  {"C3", 500},    {"iC4", 200},   {"nC4", 300}, {"iC5", 100},
        {"nC5", 150},  {"CO2", 2000}, {"N2", 770000}, {"O2", 200000}, {"Ar", 9000}, {"H2O", 6750}};
    for (const TLibraryGas& gas : library.Gases) {
        names.push_back(gas.ShortName);
        amounts.push_back(mix.count(gas.ShortName) ? 10.0 * mix.at(gas.ShortName) : 0.0);
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    std::mt19937_64 random(7);
    // A few hundred distinct cycles repeated: the analysis does not know.
    std::vector<QByteArray> cycles;
    for (int k = 0; k < 512; ++k) {
        TGasComposition c;
        for (const QString& name : names) {
            TGasValue v;
            v.ShortName = name;
            c.Gases.push_back(v);
        }
        c.Heights = Heights(library, amounts, masses, random);
        c.Time = QDateTime(QDate(2026, 12, 16), QTime(0, 0), Qt::UTC).addSecs(k);
        cycles.push_back(PpmCsvLine(c, masses));
    }
    QByteArray chunk = PpmCsvHeader(names, masses);
    for (qint64 k = 0; k < lines; ++k) {
        chunk += cycles[size_t(k % 512)];
        if (chunk.size() >= (1 << 20) || k + 1 == lines) {
            if (file.write(chunk) != chunk.size())
                return false;
            chunk.clear();
        }
    }
    return true;
}

void BenchTool(qint64 kLines, const QString& folder) {
    QTemporaryDir temporary;
    const QDir dir(folder.isEmpty() ? temporary.path() : folder);
    const QString input = dir.filePath(QStringLiteral("run.ppm.csv"));
    const QString output = dir.filePath(QStringLiteral("out.ppm.csv"));
    if (!WriteHeightsFile(input, kLines)) {
        std::printf("cannot write %s\n", qPrintable(input));
        return;
    }
    const double childCpuBefore = ChildrenCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    QProcess tool;
    tool.start(QStringLiteral(DIRON_ANALYSE_PATH), {input, QStringLiteral("-o"), output});
    tool.waitForFinished(-1);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    const double cpu = ChildrenCpuSeconds() - childCpuBefore;
    std::printf("diron-analyse, %lld lines (%.0f MB): exit %d, processor %.2f s (all threads), "
                "wall %.2f s, %.0f lines/s   (target <= 10 s)\n",
                kLines, double(QFile(input).size()) / 1e6, tool.exitCode(), cpu, seconds,
                double(kLines) / seconds);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    BenchSolve();
    // The number of lines may be given, for a quicker look, and a folder that keeps the heights
    // file and the tool's output (to compare the output of two builds).
    BenchTool(argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000,
              argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
    return 0;
}
