// The logging cycle's cost with the gas concentrations off and on. The demonstration calibration
// and logging ranges, and in the code package a spectrum of the demonstration mixture (a peak at
// every whole m/z of the shipped library, 1 % noise drawn afresh before every cycle, each cycle a
// new pass of the board, so that every cycle makes a composition). Three runs
// take turns cycle by cycle, so the load of a shared machine falls on all three alike:
//   off:             the run's own outputs (chart, grid, the .gaz record synced to the disk);
//   on, analysis:    the same plus the gas analysis stage (peak heights, the fit, limits);
//   on, .ppm.csv:    the same plus the concentration file's line, synced to the disk.
// Prints mean and worst per cycle in processor time of this thread and in wall time, and the
// differences of the means.
// Usage: bench_logging_concentrations [cycles] [folder]  (the data files go to the folder, a
// fresh temporary folder when none is given).
#include "CountingKarotOutputs.h"
#include "core/analysis/DefaultGasLibrary.h"
#include "core/analysis/GasAnalysisStage.h"
#include "core/analysis/PpmCsvOutput.h"
#include "core/calibration/CalibrTable.h"
#include "core/calibration/DemoCalibrTable.h"
#include "core/files/WorkDir.h"
#include "core/link/CodePackage.h"
#include "core/link/MassCodes.h"
#include "core/logging/DemoKarotTable.h"
#include "core/logging/KarotOutputs.h"
#include "core/logging/LoggingRun.h"
#include "core/logging/LoggingTable.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <array>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <map>
#include <random>

#ifdef Q_OS_UNIX
#include <time.h>
#endif

namespace {

// Seconds of processor time of this thread (of the process where the system has no such clock).
double ThreadCpuSeconds() {
#ifdef Q_OS_UNIX
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
#else
    return double(std::clock()) / CLOCKS_PER_SEC;
#endif
}

struct TCycleCost {
    const char* Name = "";
    double CpuSum = 0.0;
    double CpuWorst = 0.0;
    double WallSum = 0.0;
    double WallWorst = 0.0;
    int Cycles = 0;

    void Add(double cpu, double wall) {
        CpuSum += cpu;
        WallSum += wall;
        CpuWorst = std::max(CpuWorst, cpu);
        WallWorst = std::max(WallWorst, wall);
        ++Cycles;
    }
    double CpuMean() const { return Cycles > 0 ? CpuSum / Cycles : 0.0; }
    double WallMean() const { return Cycles > 0 ? WallSum / Cycles : 0.0; }
};

// Peak heights of the demonstration mixture (ppm, 1 count per ppm) at every whole m/z.
std::map<int, double> MixtureHeights(const TGasLibrary& library) {
    const std::map<QString, double> mix = {
        {"C1", 10000}, {"C2", 1000},  {"C3", 500},    {"iC4", 200},   {"nC4", 300}, {"iC5", 100},
        {"nC5", 150},  {"CO2", 2000}, {"N2", 770000}, {"O2", 200000}, {"Ar", 9000}, {"H2O", 6750}};
    std::map<int, double> heights;
    for (const TLibraryGas& gas : library.Gases) {
        const auto amount = mix.find(gas.ShortName);
        if (amount == mix.end())
            continue;
        double sum = 0.0;
        for (const auto& peak : gas.Pattern)
            sum += peak.second;
        for (const auto& [mass, intensity] : gas.Pattern)
            heights[mass] += amount->second * gas.Sensitivity * intensity / sum;
    }
    return heights;
}

// The clean spectrum over the calibrated ranges: a Gaussian peak 0.15 a.m.u. wide at each m/z.
std::vector<std::pair<unsigned, double>> Spectrum(const std::map<int, double>& heights) {
    std::vector<std::pair<unsigned, double>> points;
    for (unsigned i = 0; i < CalibrCount(); ++i) {
        const TCalibrData& range = CalibrAt(int(i));
        for (unsigned code = range.StartCode(); code <= range.EndCode(); ++code) {
            const double mass = double(CodeToMass(code, range.MassScale()));
            double value = 5.0;
            for (int m = int(std::floor(mass)); m <= int(std::ceil(mass)); ++m) {
                const auto height = heights.find(m);
                if (height != heights.end())
                    value += height->second * std::exp(-0.5 * std::pow((mass - m) / 0.15, 2));
            }
            points.emplace_back(code, value);
        }
    }
    return points;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int cycles = argc > 1 ? QByteArray(argv[1]).toInt() : 2000;
    QTemporaryDir temporary;
    SetWorkDir(argc > 2 ? QString::fromLocal8Bit(argv[2]) : temporary.path());
    SeedDemoCalibrTable();
    SeedDemoKarotTable();
    if (!LoadCalibrTable() || !LoadKarotTable()) {
        std::printf("the demonstration tables do not load\n");
        return 1;
    }
    const TGasLibrary library =
        *ParseGasLibrary(DefaultGasLibraryText(), kGasLibraryFileName, nullptr);
    const std::vector<std::pair<unsigned, double>> spectrum = Spectrum(MixtureHeights(library));

    auto package = std::make_unique<TCodePackage>();
    for (const auto& point : spectrum)
        package->ScanPoint(point.first).SetScanFlag(1);
    TLoggingCycleSettings settings;
    CountingKarotView view;
    CountingKarotChart chart;
    TKarotChartSink* chartSink = &chart;
    const QDateTime start(QDate(2010, 1, 1), QTime(0, 0, 0));

    std::array<TKarotRun, 3> runs;
    std::array<TCycleCost, 3> costs;
    costs[0].Name = "off";
    costs[1].Name = "on, analysis";
    costs[2].Name = "on, analysis and .ppm.csv";
    for (size_t r = 0; r < runs.size(); ++r)
        AddKarotOutputs(runs[r], chartSink, view);
    auto analysis = std::make_unique<TGasAnalysisStage>(library);
    const TGasAnalysisStage& analysed = *analysis;
    runs[1].AddStage(std::move(analysis));
    TKarotRun& fileRun = runs[2];
    fileRun.AddStage(std::make_unique<TGasAnalysisStage>(library));
    fileRun.AddOutput(std::make_unique<TPpmCsvOutput>([&fileRun] { return fileRun.FilePath(); },
                                                      [](const QString&) {}));
    for (size_t r = 0; r < runs.size(); ++r)
        runs[r].CreateDataFile(chart, start.addDays(int(r)));

    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 0.01);
    for (int cycle = 0; cycle < cycles; ++cycle) {
        for (const auto& [code, value] : spectrum)
            package->StoreMeasurement(code, float(value * (1.0 + noise(random))), 0);
        package->StoreCycle();
        for (size_t r = 0; r < runs.size(); ++r) {
            const QDateTime now = start.addDays(int(r)).addSecs(cycle + 1);
            QElapsedTimer wall;
            const double cpu = ThreadCpuSeconds();
            wall.start();
            runs[r].Cycle(*package, settings, now);
            costs[r].Add(ThreadCpuSeconds() - cpu, double(wall.nsecsElapsed()) / 1e9);
        }
    }

    std::printf("logging cycle, demonstration tables, %d cycles each; processor time of this "
                "thread / wall time, per cycle\n",
                cycles);
    for (const TCycleCost& cost : costs)
        std::printf("  %-27s mean %8.3f ms / %8.3f ms   worst %8.3f ms / %8.3f ms\n", cost.Name,
                    cost.CpuMean() * 1e3, cost.WallMean() * 1e3, cost.CpuWorst * 1e3,
                    cost.WallWorst * 1e3);
    // What the analysis made of the last cycle, to show it worked (the mixture has 10000 ppm C1).
    const TGasValue* methane = analysed.Last().Find(QStringLiteral("C1"));
    std::printf("  last cycle: C1 %.0f ppm, total gas %.4f %%, residual %.3g\n",
                methane ? methane->Ppm : -1.0, analysed.Last().TotalGasPercent,
                analysed.Last().RelativeResidual);
    for (size_t r = 1; r < costs.size(); ++r)
        std::printf("  %-27s %+8.3f ms / %+8.3f ms against off   (target within 1 ms)\n",
                    costs[r].Name, (costs[r].CpuMean() - costs[0].CpuMean()) * 1e3,
                    (costs[r].WallMean() - costs[0].WallMean()) * 1e3);
    return 0;
}
