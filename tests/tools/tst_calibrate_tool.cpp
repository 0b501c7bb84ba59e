// `diron-analyse calibrate` as a user runs it on hand-made heights of a synthetic instrument: the
// steps in order with their line ranges, the calibration written, and every kind of bad input
// ending with code 1, naming the file, the line and the fault, with nothing written; and the
// re-processing of part of a run cut by lines or by time.

#include "FileBytes.h"
#include "SyntheticInstrument.h"
#include "ToolRun.h"
#include "core/gascalibration/GasCalibrationFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

namespace {

// Runs the built diron-analyse binary, whose path comes from the DIRON_ANALYSE_PATH macro, and
// returns its exit code and its captured standard output and standard error for the checks below.
TToolRun RunTool(const QStringList& arguments) {
    return RunProgram(QStringLiteral(DIRON_ANALYSE_PATH), arguments);
}

// The start time of every heights file here, with a fixed offset of 10800 s (three hours) so its
// ISO strings carry the offset; tests derive a line's time as kStart plus 5 (line - 2) seconds.
const QDateTime kStart(QDate(2026, 12, 17), QTime(10, 0), Qt::OffsetFromUTC, 10800);

// A heights file: the header, then `cycles` lines of each mixture in turn, each cycle 0.3 % off
// the one before, five seconds apart. Line k (from 2) is at kStart + 5 (k - 2) s.
QByteArray HeightsFile(const std::vector<TComposition>& parts, int cycles,
                       const std::vector<int>& leaveOut = {}) {
    // Heights come from the synthetic instrument on the default gas library, so the columns are
    // whatever masses it reports.
    const TInstrument instrument = MakeInstrument(DefaultLibrary(), false);
    QByteArray text = "time";
    // An empty composition is asked only for the set of masses, which fixes the header; std::map
    // keeps the masses in ascending order, the order the row loop below also walks.
    const std::map<int, double> masses = instrument.Heights({});
    for (const auto& entry : masses) {
        // Masses listed in leaveOut are dropped from the header here and from every row below, so
        // a file can lack columns a step needs.
        if (std::find(leaveOut.begin(), leaveOut.end(), entry.first) == leaveOut.end())
            text += ",h" + QByteArray::number(entry.first);
    }
    text += '\n';
    int line = 2;
    for (const TComposition& part : parts) {
        for (int k = 0; k < cycles; ++k, ++line) {
            text += kStart.addSecs(5 * (line - 2)).toString(Qt::ISODate).toLatin1();
            for (const auto& [mass, height] : instrument.Heights(part)) {
                if (std::find(leaveOut.begin(), leaveOut.end(), mass) == leaveOut.end())
                    text += ',' + QByteArray::number(height * (1.0 + 0.003 * (k % 3 - 1)), 'g', 6);
            }
            text += '\n';
        }
    }
    return text;
}

// Pure nitrogen at 1e6 ppm, used as the zero gas.
const TComposition kNitrogen = {{"N2", 1e6}};
// Composition in ppm from which the mixture's heights are computed; kCertificateA states the same
// non-balance values with N2 as balance.
const TComposition kMixtureA = {{"C1", 10000}, {"C2", 1000},   {"C3", 1000},
                                {"iC4", 500},  {"nC4", 500},   {"iC5", 500},
                                {"nC5", 500},  {"CO2", 10000}, {"N2", 967000}};
// Certificate as key=value lines after a # line; its name and number are what the saved
// calibration is later checked for.
const QByteArray kCertificateA = "# Смесь А, паспорт 12-345\nname=Смесь А\nnumber=12-345\n"
                                 "date=2026-11-02\nbalance=N2\nC1=10000\nC2=1000\nC3=1000\n"
                                 "iC4=500\nnC4=500\niC5=500\nnC5=500\nCO2=10000\n";

} // namespace

class TestCalibrateTool : public QObject {
    Q_OBJECT
private slots:
    // The temporary directory is shared by every test function, so each test removes the outputs
    // it checks before running the tool.
    void initTestCase() { QVERIFY(dir.isValid()); }
    void stepsInOrderFromOneFile();
    void badInput_data();
    void badInput();
    void wrongCall_data();
    void wrongCall();
    void reprocessPartOfARun();

private:
    // Resolves a file name inside the shared temporary directory.
    QString Path(const char* name) const { return dir.filePath(QString::fromUtf8(name)); }
    QTemporaryDir dir;
};

// Zero, span and verification cut out of one file by lines and by time.
void TestCalibrateTool::stepsInOrderFromOneFile() {
    WriteFile(Path("run.ppm.csv"), HeightsFile({kNitrogen, kMixtureA, kMixtureA}, 10));
    WriteFile(Path("mixA.txt"), kCertificateA);
    const QString out = Path("GasCalibration.ini");
    // Removed first so that the load below can only read what this run wrote.
    QFile::remove(out);
    const TToolRun run = RunTool(
        {"calibrate", "--zero", "N2", Path("run.ppm.csv"), "--lines", "2-11", "--span",
         Path("mixA.txt"), Path("run.ppm.csv"), "--lines", "12-21", "--verify", Path("mixA.txt"),
         Path("run.ppm.csv"), "--from", kStart.addSecs(5 * 20).toString(Qt::ISODate), "-o", out});
    QVERIFY2(run.ExitCode == 0, qPrintable(run.Err));
    QVERIFY2(run.Out.contains("Проверка пройдена."), run.Out.constData());
    QVERIFY2(run.Out.contains("строки 22-31"), run.Out.constData());
    QString error;
    const std::optional<TGasCalibration> calibration = LoadGasCalibrationFile(out, &error);
    QVERIFY2(calibration, qPrintable(error));
    QCOMPARE(calibration->Zero->Gas, kBalanceNitrogen);
    QCOMPARE(calibration->Span->Cylinder, QStringLiteral("Смесь А"));
    QCOMPARE(calibration->Time, kStart.addSecs(5 * 19)); // the span's last line
    QVERIFY(calibration->LastVerification->Passed());
    QCOMPARE(calibration->FindCylinder(QStringLiteral("Смесь А"))->Number,
             QStringLiteral("12-345"));

    // Again from it, with --cycles: the earlier file is kept beside the new one.
    const TToolRun again =
        RunTool({"calibrate", "--calibration", out, "--cycles", "4", "--span", Path("mixA.txt"),
                 Path("run.ppm.csv"), "--lines", "12-21", "-o", out});
    QVERIFY2(again.ExitCode == 0, qPrintable(again.Err));
    QVERIFY2(again.Out.contains("4 циклов (" + Path("run.ppm.csv").toUtf8() + ", строки 18-21)"),
             again.Out.constData());
    // Writing over an existing calibration leaves exactly one renamed copy matching
    // GasCalibration-*.ini beside the new file.
    QCOMPARE(QDir(dir.path()).entryList({"GasCalibration-*.ini"}).size(), 1);
}

void TestCalibrateTool::badInput_data() {
    QTest::addColumn<QByteArray>("heights");
    QTest::addColumn<QByteArray>("certificate");
    QTest::addColumn<QStringList>("step"); // {FILE} stands for heights.csv, {CERT} for cert.txt
    QTest::addColumn<QString>("error");
    const QByteArray nitrogen = HeightsFile({kNitrogen}, 5);
    const QByteArray mixture = HeightsFile({kMixtureA}, 5);
    const QStringList span = {"--span", "{CERT}", "{FILE}"};
    // Each row gives the heights text (empty means no heights.csv is written), the certificate
    // text, the step's arguments and a fragment the standard error must contain.
    QTest::newRow("no heights file")
        << QByteArray() << kCertificateA << QStringList{"--zero", "N2", "{NONE}"}
        << "none.csv: файл не открывается";
    QTest::newRow("bad number") << QByteArray("time,h28,h14\nt,1,2\nt,1,x2\n") << kCertificateA
                                << QStringList{"--zero", "N2", "{FILE}"}
                                << "heights.csv, строка 3: неверное число «x2» в столбце h14";
    QTest::newRow("no line in the range")
        << nitrogen << kCertificateA << QStringList{"--zero", "N2", "{FILE}", "--lines", "40-50"}
        << "heights.csv: нет строк высот для шага (строки 40-50)";
    // Columns h16 and h44 are dropped, and the message names both with the gases that need them.
    QTest::newRow("masses the step needs") << HeightsFile({kMixtureA}, 5, {16, 44}) << kCertificateA
                                           << span << "нет высот, нужных шагу: h16 (C1), h44 (CO2)";
    QTest::newRow("unknown gas in the certificate")
        << mixture << QByteArray("name=A\nbalance=N2\nC1=10000\nXe=5\n") << span
        << "cert.txt, строка 4: газа «Xe» нет в библиотеке газов";
    QTest::newRow("certificate without balance")
        << mixture << QByteArray("name=A\nC1=10000\n") << span << "cert.txt: нет газа-разбавителя";
    // 600000 + 500000 ppm is 1.1e6 ppm, printed as 110.000 %.
    QTest::newRow("certificate over 100 %")
        << mixture << QByteArray("name=A\nbalance=N2\nC1=600000\nCO2=500000\n") << span
        << "cert.txt: сумма газов паспорта 110.000 % больше 100 %";
    QTest::newRow("ppm not a number")
        << mixture << QByteArray("name=A\nbalance=N2\nC1=1e4x\n") << span
        << "cert.txt, строка 3: концентрация газа C1 не число";
    QTest::newRow("gas twice") << mixture << QByteArray("name=A\nbalance=N2\nC1=1\nC2=1\nC1=2\n")
                               << span << "cert.txt, строка 5: газ C1 указан дважды";
    QTest::newRow("certificate line without =")
        << mixture << QByteArray("name=A\nbalance N2\n") << span << "cert.txt, строка 2: нет знака";
    QTest::newRow("certificate not UTF-8")
        << mixture << QByteArray("name=\xcf\xf0\xee\xe1\xe0\nbalance=N2\n") << span
        << "cert.txt, строка 1: текст не в кодировке UTF-8";
    QTest::newRow("certificate missing")
        << mixture << QByteArray() << QStringList{"--span", "{NONE}", "{FILE}"}
        << "none.csv: файл не открывается";
    QTest::newRow("pure gas unknown")
        << mixture << kCertificateA << QStringList{"--pure", "Xe=100", "{FILE}"}
        << "газа «Xe» нет в библиотеке газов";
    QTest::newRow("pure ppm not a number")
        << mixture << kCertificateA << QStringList{"--pure", "C1=много", "{FILE}"}
        << "нужно ГАЗ=ppm";
    // The certificate's C1 is ten times the 10000 ppm the heights were made from, which the span's
    // plausibility check refuses.
    QTest::newRow("span a power of ten off")
        << mixture << QByteArray("name=A\nbalance=N2\nC1=100000\nC2=1000\nC3=1000\nCO2=10000\n")
        << span << "C1: чувствительность в";
    // Nitrogen with 500 ppm of C1 added, a zero gas the zero step refuses.
    TComposition dirty = kNitrogen;
    dirty["C1"] = 500;
    QTest::newRow("methane in the zero gas")
        << HeightsFile({dirty}, 5) << kCertificateA << QStringList{"--zero", "N2", "{FILE}"}
        << "в нулевом газе видны другие газы: C1 (m/z 13";
    // Three cycles of nitrogen followed by three of nitrogen with argon, so the N2 height changes
    // within the zero step.
    QTest::newRow("signal not settled")
        << HeightsFile({{{"N2", 1e6}}, {{"N2", 8e5}, {"Ar", 2e5}}}, 3) << kCertificateA
        << QStringList{"--zero", "N2", "{FILE}"} << "сигнал не установился: разброс N2";
    // The verification certificate keeps the span cylinder's name but states C1 at 12000 ppm, so
    // the tool sets the new value against the stored one.
    QTest::newRow("verification under a stored name, other values")
        << mixture << QByteArray(kCertificateA).replace("C1=10000", "C1=12000")
        << QStringList{"--zero", "N2",       "{ZERO}", "--span", "{CERTA}",
                       "{FILE}", "--verify", "{CERT}", "{FILE}"}
        << "C1 12000 ppm вместо 10000 ppm";
}

void TestCalibrateTool::badInput() {
    QFETCH(QByteArray, heights);
    QFETCH(QByteArray, certificate);
    QFETCH(QStringList, step);
    QFETCH(QString, error);
    // The empty heights row writes no heights.csv, and its step points to none.csv instead.
    if (!heights.isEmpty())
        WriteFile(Path("heights.csv"), heights);
    WriteFile(Path("cert.txt"), certificate);
    // certA.txt and zero.csv are written for every row, though only the verification row uses
    // them.
    WriteFile(Path("certA.txt"), kCertificateA);
    WriteFile(Path("zero.csv"), HeightsFile({kNitrogen}, 5));
    // none.csv must not exist for the rows that name a missing file.
    QFile::remove(Path("none.csv"));
    const QString out = Path("bad.ini");
    QFile::remove(out);
    QStringList arguments = {"calibrate"};
    // argument is a copy, so the placeholders are replaced without changing the fetched list.
    for (QString argument : step) {
        argument.replace("{FILE}", Path("heights.csv"))
            .replace("{CERTA}", Path("certA.txt"))
            .replace("{CERT}", Path("cert.txt"))
            .replace("{ZERO}", Path("zero.csv"))
            .replace("{NONE}", Path("none.csv"));
        arguments << argument;
    }
    // -o is appended after the step, so every row names an output file.
    const TToolRun run = RunTool(arguments + QStringList{"-o", out});
    QCOMPARE(run.ExitCode, 1);
    QVERIFY2(run.Err.contains(error), qPrintable(run.Err));
    // A refused run must leave no calibration behind.
    QVERIFY(!QFile::exists(out));
    // --force takes what only the checks of a step's plausibility refuse.
    if (QTest::currentDataTag() == QLatin1String("methane in the zero gas") ||
        QTest::currentDataTag() == QLatin1String("span a power of ten off") ||
        QTest::currentDataTag() == QLatin1String("signal not settled")) {
        // The same arguments with --force must exit 0, mark the forced acceptance on standard
        // error and write the output.
        const TToolRun forced = RunTool(arguments + QStringList{"--force", "-o", out});
        QVERIFY2(forced.ExitCode == 0, qPrintable(forced.Err));
        QVERIFY2(forced.Err.contains("(--force)"), qPrintable(forced.Err));
        QVERIFY(QFile::exists(out));
    }
}

void TestCalibrateTool::wrongCall_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("error");
    // Rows of command-line misuse; wrongCall expects exit code 2 for each, against the 1 of bad
    // input.
    QTest::newRow("no step") << QStringList{"-o", "x.ini"} << "нужен хотя бы один шаг";
    QTest::newRow("no output") << QStringList{"--zero", "N2", "h.csv"} << "-o GasCalibration.ini";
    QTest::newRow("step without its file") << QStringList{"--zero", "N2"} << "не хватает";
    QTest::newRow("unknown zero gas")
        << QStringList{"--zero", "He", "h.csv", "-o", "x.ini"} << "air или N2";
    // --lines given before any step has no step to cut.
    QTest::newRow("cut before a step")
        << QStringList{"--lines", "1-2", "--zero", "N2", "h.csv"} << "после шага";
    // 20-10 ends below its start.
    QTest::newRow("bad line range")
        << QStringList{"--zero", "N2", "h.csv", "--lines", "20-10", "-o", "x.ini"}
        << "неверный диапазон строк";
    QTest::newRow("unknown option") << QStringList{"--zeros", "N2", "h.csv"} << "«--zeros»";
}

void TestCalibrateTool::wrongCall() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, error);
    const TToolRun run = RunTool(QStringList{"calibrate"} + arguments);
    // Exit code 2 tells a wrong call apart from bad input, which ends with 1.
    QCOMPARE(run.ExitCode, 2);
    QVERIFY2(run.Err.contains(error), qPrintable(run.Err));
}

// The sample of a run re-processed alone: by its lines or by its times, the same lines.
void TestCalibrateTool::reprocessPartOfARun() {
    WriteFile(Path("run.ppm.csv"), HeightsFile({kNitrogen, kMixtureA, kNitrogen}, 4));
    // Called without calibrate, the tool prints the header and the chosen lines to standard
    // output.
    const TToolRun byLines = RunTool({"--lines", "6-9", Path("run.ppm.csv")});
    QVERIFY2(byLines.ExitCode == 0, qPrintable(byLines.Err));
    const QList<QByteArray> lines = byLines.Out.split('\n');
    QCOMPARE(lines.size(), 6); // the header, four lines, the last line end
    QVERIFY(lines[1].startsWith(kStart.addSecs(5 * 4).toString(Qt::ISODate).toLatin1()));
    QVERIFY(lines[4].startsWith(kStart.addSecs(5 * 7).toString(Qt::ISODate).toLatin1()));
    // The same span given as times, both ends included, must give identical bytes.
    const TToolRun byTime =
        RunTool({"--from", kStart.addSecs(5 * 4).toString(Qt::ISODate), "--to",
                 kStart.addSecs(5 * 7).toString(Qt::ISODate), Path("run.ppm.csv")});
    QVERIFY2(byTime.ExitCode == 0, qPrintable(byTime.Err));
    QCOMPARE(byTime.Out, byLines.Out);
}

QTEST_GUILESS_MAIN(TestCalibrateTool)
#include "tst_calibrate_tool.moc"
