// diron-analyse calibrate and the re-processing of a run with its calibration, as a user runs
// them. Prints the wall time of a calibration from three heights files of 1,000 lines each (a
// zero in nitrogen, the certified mixture A, a pure isobutane; the best of five runs), and of
// re-processing a run of 1,000,000 lines (or the number given) without and with that
// calibration, with the ratio of the two.

#include "SyntheticInstrument.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#ifdef Q_OS_UNIX
#include <sys/resource.h>
#endif

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

const TComposition kNitrogen = {{"N2", 1e6}};
const TComposition kMixtureA = {{"C1", 10000}, {"C2", 1000},   {"C3", 1000},
                                {"iC4", 500},  {"nC4", 500},   {"iC5", 500},
                                {"nC5", 500},  {"CO2", 10000}, {"N2", 967000}};
const TComposition kPure = {{"iC4", 10000}, {"N2", 990000}};
const TComposition kSample = {{"C1", 25000}, {"C2", 2400},  {"C3", 700},
                              {"iC4", 150},  {"nC4", 400},  {"iC5", 90},
                              {"nC5", 220},  {"CO2", 3000}, {"N2", 968040}};

// `lines` cycles of one mixture with 0.3 % noise, in the .ppm.csv's height format; a few
// thousand distinct cycles repeated.
bool WriteHeights(const QString& path, const TComposition& flowing, qint64 lines) {
    const TInstrument instrument = MakeInstrument(DefaultLibrary(), true);
    const std::map<int, double> heights = instrument.Heights(flowing);
    QByteArray header = "time";
    for (const auto& entry : heights)
        header += ",h" + QByteArray::number(entry.first);
    std::mt19937_64 random(11);
    std::normal_distribution<double> noise(0.0, 0.003);
    std::vector<QByteArray> cycles;
    for (int k = 0; k < 4096; ++k) {
        QByteArray line = "2026-12-17T10:00:00+03:00";
        for (const auto& entry : heights)
            line += ',' + QByteArray::number(entry.second * (1.0 + noise(random)), 'g', 6);
        cycles.push_back(line + '\n');
    }
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk = header + '\n';
    for (qint64 k = 0; k < lines; ++k) {
        chunk += cycles[size_t(k % 4096)];
        if (chunk.size() >= (1 << 20) || k + 1 == lines) {
            if (file.write(chunk) != chunk.size())
                return false;
            chunk.clear();
        }
    }
    return true;
}

// The processor time of the finished child processes so far, in seconds (all threads).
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

// The wall time of one run of the tool, in seconds (negative when it failed), and its processor
// time in *cpu.
double Run(const QStringList& arguments, double* cpu = nullptr) {
    const double cpuBefore = ChildrenCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    QProcess tool;
    tool.start(QStringLiteral(DIRON_ANALYSE_PATH), arguments);
    tool.waitForFinished(-1);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (cpu)
        *cpu = ChildrenCpuSeconds() - cpuBefore;
    if (tool.exitStatus() != QProcess::NormalExit || tool.exitCode() != 0) {
        std::printf("diron-analyse %s: exit %d\n%s\n", qPrintable(arguments.join(' ')),
                    tool.exitCode(), tool.readAllStandardError().constData());
        return -1.0;
    }
    return seconds;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const qint64 runLines = argc > 1 ? QByteArray(argv[1]).toLongLong() : 1000000;
    QTemporaryDir temporary;
    const QDir dir(temporary.path());
    const QString zero = dir.filePath("zero.csv"), span = dir.filePath("span.csv"),
                  pure = dir.filePath("pure.csv"), run = dir.filePath("run.ppm.csv"),
                  certificate = dir.filePath("mixA.txt"),
                  calibration = dir.filePath("GasCalibration.ini");
    QFile certificateFile(certificate);
    if (!WriteHeights(zero, kNitrogen, 1000) || !WriteHeights(span, kMixtureA, 1000) ||
        !WriteHeights(pure, kPure, 1000) || !WriteHeights(run, kSample, runLines) ||
        !certificateFile.open(QIODevice::WriteOnly) ||
        certificateFile.write("name=A\nbalance=N2\nC1=10000\nC2=1000\nC3=1000\niC4=500\n"
                              "nC4=500\niC5=500\nnC5=500\nCO2=10000\n") < 0) {
        std::printf("cannot write the input files in %s\n", qPrintable(dir.path()));
        return 1;
    }
    certificateFile.close();

    std::vector<double> times;
    for (int k = 0; k < 5; ++k) {
        QFile::remove(calibration);
        times.push_back(Run({"calibrate", "--zero", "N2", zero, "--span", certificate, span,
                             "--pure", "iC4=10000", pure, "-o", calibration}));
    }
    std::sort(times.begin(), times.end());
    std::printf("diron-analyse calibrate, three files of 1,000 lines: best %.3f s, median %.3f s"
                "   (target < 1 s)\n",
                times.front(), times[times.size() / 2]);

    double withoutCpu = 0.0, withCpu = 0.0;
    const double without = Run({run, "-o", dir.filePath("without.ppm.csv")}, &withoutCpu);
    const double with =
        Run({"--calibration", calibration, run, "-o", dir.filePath("with.ppm.csv")}, &withCpu);
    std::printf("diron-analyse, %lld lines: without a calibration %.2f s (processor %.2f s), with "
                "one %.2f s (processor %.2f s); ratio %.2f, of processor time %.2f   (target <= "
                "1.5)\n",
                runLines, without, withoutCpu, with, withCpu, with / without, withCpu / withoutCpu);
    return 0;
}
