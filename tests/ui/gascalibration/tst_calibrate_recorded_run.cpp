// A run recorded on the realistic simulated board without a calibration (a zero with air, the
// certified mixture A, then sample B, all in one .ppm.csv), calibrated afterwards from its own
// heights with `diron-analyse calibrate`, the three parts cut out by line range, and the sample
// re-processed with the new calibration: it comes within the tolerances the calibration in the
// program reaches, and the output names the calibration.

#include "FileBytes.h"
#include "MixtureRunFixture.h"
#include "ToolRun.h"
#include "core/analysis/PpmCsvFile.h"

#include <QTest>

#include <cmath>

namespace {

constexpr int kStepCycles = 20;
constexpr int kSampleCycles = 24;
// Cycles after a change of gas that the cuts leave out: a composition whose sweep began before the
// change holds some of the gas before, as an operator's cut would not.
constexpr int kSettleCycles = 2;

const QByteArray kMixtureA = "C1=10000\nC2=1000\nC3=1000\niC4=500\nnC4=500\niC5=500\nnC5=500\n"
                             "CO2=10000\n";

struct TTruth {
    const char* Gas;
    double Ppm;
    double Tolerance; // relative
};
constexpr TTruth kSampleB[] = {{"C1", 25000, 0.05}, {"C2", 2400, 0.05}, {"C3", 700, 0.05},
                               {"iC4", 150, 0.15},  {"nC4", 400, 0.15}, {"iC5", 90, 0.15},
                               {"nC5", 220, 0.15},  {"CO2", 3000, 0.05}};

QByteArray SampleBText() {
    QByteArray text;
    for (const TTruth& t : kSampleB)
        text += QByteArray(t.Gas) + '=' + QByteArray::number(t.Ppm) + '\n';
    return text;
}

// The number of lines of a file (the last line ends with its LF).
int LineCount(const QString& path) {
    return int(ReadFile(path).count('\n'));
}

// The mean of one gas's column over the records of a .ppm.csv ("<limit" counts as the limit).
double ColumnMean(const QByteArray& text, const char* gas) {
    QList<QByteArray> names;
    double sum = 0.0;
    int count = 0;
    for (const QByteArray& line : text.split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        if (names.isEmpty()) {
            names = line.split(',');
            continue;
        }
        QByteArray cell = line.split(',').value(names.indexOf(QByteArray(gas)));
        if (cell.startsWith('<'))
            cell.remove(0, 1);
        bool ok = false;
        sum += cell.toDouble(&ok);
        count += 1;
        if (!ok)
            return std::nan("");
    }
    return count ? sum / count : std::nan("");
}

} // namespace

class TestCalibrateRecordedRun : public QObject {
    Q_OBJECT
private slots:
    void recalibratedSampleWithinItsTolerances();
};

void TestCalibrateRecordedRun::recalibratedSampleWithinItsTolerances() {
    MixtureRunFixture run({QStringLiteral("--speed"), QStringLiteral("3")});
    QVERIFY(run.WriteMixture("balance=air\n"));
    QVERIFY2(run.Start(), qPrintable(run.Failure()));
    const QString ppmFile = run.FilePath(PpmCsvFileName(run.Karot()->Run().FileName()));
    auto cycles = [&](int count) {
        for (int i = 0; i < count; ++i) {
            if (!run.Cycle())
                return false;
        }
        return true;
    };
    // The lines each part takes in the file.
    QVERIFY2(cycles(kStepCycles), qPrintable(run.Failure()));
    const int zeroLast = LineCount(ppmFile);
    QVERIFY2(run.SwitchMixture(kMixtureA), qPrintable(run.Failure()));
    QVERIFY2(cycles(kSettleCycles + kStepCycles), qPrintable(run.Failure()));
    const int spanLast = LineCount(ppmFile);
    QVERIFY2(run.SwitchMixture(SampleBText()), qPrintable(run.Failure()));
    QVERIFY2(cycles(kSettleCycles), qPrintable(run.Failure()));
    const int sampleFirst = LineCount(ppmFile) + 1;
    QVERIFY2(cycles(kSampleCycles), qPrintable(run.Failure()));
    const int sampleLast = LineCount(ppmFile);
    run.Main().ActionTerminateAll->trigger();
    QVERIFY(run.Close());
    QCOMPARE(sampleLast - sampleFirst + 1, kSampleCycles);

    const QString certificate = run.FilePath(QStringLiteral("mixA.txt"));
    WriteFile(certificate,
              "name=Смесь А\nnumber=12-345\ndate=2026-11-02\nbalance=N2\n" + kMixtureA);
    const QString calibration = run.FilePath(QStringLiteral("recalibrated.ini"));
    auto lines = [](int first, int last) { return QStringLiteral("%1-%2").arg(first).arg(last); };
    // The board's noise is above the window's default spread limit over 20 cycles, as in the
    // program's own test.
    const TToolRun calibrate =
        RunProgram(QStringLiteral(DIRON_ANALYSE_PATH),
                   {"calibrate", "--spread-limit", "100", "--zero", "air", ppmFile, "--lines",
                    lines(zeroLast - kStepCycles + 1, zeroLast), "--span", certificate, ppmFile,
                    "--lines", lines(spanLast - kStepCycles + 1, spanLast), "-o", calibration});
    qInfo("%s", calibrate.Out.constData());
    QVERIFY2(calibrate.ExitCode == 0, qPrintable(calibrate.Err));

    const QString sample = run.FilePath(QStringLiteral("sample.ppm.csv"));
    const TToolRun reprocess = RunProgram(QStringLiteral(DIRON_ANALYSE_PATH),
                                          {"--calibration", calibration, "--lines",
                                           lines(sampleFirst, sampleLast), ppmFile, "-o", sample});
    QVERIFY2(reprocess.ExitCode == 0, qPrintable(reprocess.Err));
    const QByteArray text = ReadFile(sample);
    QVERIFY2(text.startsWith("# calibration: recalibrated.ini "), text.left(80).constData());
    QCOMPARE(text.count('\n'), kSampleCycles + 2);
    // The same lines as the run wrote them, on the library alone.
    const TToolRun library = RunProgram(QStringLiteral(DIRON_ANALYSE_PATH),
                                        {"--lines", lines(sampleFirst, sampleLast), ppmFile});
    QCOMPARE(library.ExitCode, 0);
    qInfo("gas     truth   library           re-processed");
    for (const TTruth& t : kSampleB) {
        const double mean = ColumnMean(text, t.Gas);
        const double before = ColumnMean(library.Out, t.Gas);
        qInfo("%-4s %8.0f %8.0f %+6.1f%% %8.0f %+6.1f%%", t.Gas, t.Ppm, before,
              100 * (before - t.Ppm) / t.Ppm, mean, 100 * (mean - t.Ppm) / t.Ppm);
        QVERIFY2(std::abs(mean - t.Ppm) / t.Ppm <= t.Tolerance, t.Gas);
    }
}

QTEST_MAIN(TestCalibrateRecordedRun)
#include "tst_calibrate_recorded_run.moc"
