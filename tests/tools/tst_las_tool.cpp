// diron-gaz las as a user runs it: the LAS of a .gaz or a .ppm.csv with the well header from
// options and a header file, and the inputs that leave no file behind, with their exit codes.
#include "GazFixture.h"
#include "LasReader.h"

#include "FileBytes.h"
#include "ToolRun.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <QTest>

#include <cmath>

namespace {

using TRun = TToolRun;

TRun RunTool(const QStringList& arguments, const QString& workDir) {
    return RunProgram(QStringLiteral(DIRON_GAZ_PATH), arguments, workDir);
}

// ktd.dat of two ranges: "Метан" and "Этан".
QByteArray TwoRangeKtd() {
    return NamedRangesKtd({"\xcc\xe5\xf2\xe0\xed", "\xdd\xf2\xe0\xed"});
}

const QByteArray kPpmCsv = "time,C1,C2,TG,resid,h16\n"
                           "2026-12-16T20:50:27+03:00,10234.5,<3.2,1.0234,0.001,12\n"
                           "2026-12-16T20:50:30+03:00,10300.0,5.5,1.0306,0.001,13\n";

} // namespace

class TestLasTool : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        WriteFile(dir_.filePath("run.gaz"), TwoGazRecords());
        WriteFile(dir_.filePath("ktd.dat"), TwoRangeKtd());
        WriteFile(dir_.filePath("run.ppm.csv"), kPpmCsv);
        WriteFile(dir_.filePath("well.txt"), "company=Буровая компания\nwell=Скв. 1\n"
                                             "country=Россия\n");
    }

    // The ranges name the curves; the header file fills the well header and an option wins
    // over it.
    void gazWithRangesAndHeader() {
        const TRun run = RunTool({"las", "run.gaz", "--ranges", "ktd.dat", "--header", "well.txt",
                                  "--well", "Скв. 2: боковой ствол", "-o", "run.las"},
                                 dir_.path());
        QCOMPARE(run.ExitCode, 0);
        QVERIFY2(run.Err.isEmpty(), qPrintable(run.Err));
        QVERIFY(run.Out.isEmpty());
        const TLasFile las = ReadLas(ReadFile(dir_.filePath("run.las"), QByteArray()));
        QVERIFY2(las.Error.isEmpty(), qPrintable(las.Error));
        QCOMPARE(las.CurveMnemonics(), (QStringList{"TIME", "R01", "R02"}));
        QCOMPARE(las.Curves[1].Description, QStringLiteral("Метан"));
        QCOMPARE(las.Curves[2].Description, QStringLiteral("Этан"));
        QCOMPARE(las.WellValue("COMP"), QStringLiteral("Буровая компания"));
        QCOMPARE(las.WellValue("WELL"), QStringLiteral("Скв. 2: боковой ствол"));
        QCOMPARE(las.WellValue("CTRY"), QStringLiteral("Россия"));
        QCOMPARE(las.WellValue("DATE"), QStringLiteral("2009-12-31 23:59:58"));
        QCOMPARE(las.Rows.size(), size_t(2));
        QCOMPARE(las.Rows[1][0], 3.0);
        QCOMPARE(las.Rows[1][1], 100.99999);
    }

    // A .ppm.csv is told by its content as well as by its name; without -o the LAS goes to
    // standard output.
    void ppmCsvToStandardOutput() {
        WriteFile(dir_.filePath("renamed.dat"), kPpmCsv);
        for (const char* name : {"run.ppm.csv", "renamed.dat"}) {
            const TRun run = RunTool({"las", name, "--field", "Северное"}, dir_.path());
            QCOMPARE(run.ExitCode, 0);
            const TLasFile las = ReadLas(run.Out);
            QVERIFY2(las.Error.isEmpty(), qPrintable(las.Error));
            QCOMPARE(las.CurveMnemonics(), (QStringList{"TIME", "C1", "C2", "TGAS"}));
            QCOMPARE(las.WellValue("FLD"), QStringLiteral("Северное"));
            QVERIFY(std::isnan(las.Rows[0][2]));
            QCOMPARE(las.Rows[1][3], 1.0306);
        }
    }

    // Wrong input: a message naming the record or line, exit code 1 (2 for misuse), and no
    // output file, nor a temporary one.
    void badInputLeavesNoFile_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("says");
        QTest::newRow("torn record") << TwoGazRecords() + QByteArray(12, '\0') << "t.gaz"
                                     << QStringList() << 1 << "t.gaz, record 3: cut short";
        QTest::newRow("csv torn line") << kPpmCsv + "2026-12-16T20:50:33+03:00,1"
                                       << "t.ppm.csv" << QStringList() << 1 << "t.ppm.csv, line 4:";
        QTest::newRow("gaz named csv") << TwoGazRecords() << "t.csv" << QStringList() << 1
                                       << "t.csv, line 1: not a gas concentration record";
        QTest::newRow("ranges of a csv")
            << kPpmCsv << "t.ppm.csv" << QStringList{"--ranges", "ktd.dat"} << 2 << "--ranges";
        QTest::newRow("header key")
            << TwoGazRecords() << "t.gaz" << QStringList{"--header", "bad.txt"} << 1
            << "bad.txt, line 2: unknown key 'wel'";
    }
    void badInputLeavesNoFile() {
        QFETCH(QByteArray, input);
        QFETCH(QString, name);
        QFETCH(QStringList, extra);
        QFETCH(int, exitCode);
        QFETCH(QString, says);
        WriteFile(dir_.filePath(name), input);
        WriteFile(dir_.filePath("bad.txt"), "company=X\nwel=Y\n");
        const QString out = dir_.filePath("out.las");
        QFile::remove(out);
        const TRun run = RunTool(QStringList{"las", name, "-o", "out.las"} + extra, dir_.path());
        QCOMPARE(run.ExitCode, exitCode);
        QVERIFY2(run.Err.contains(says), qPrintable(run.Err));
        QVERIFY(!QFile::exists(out));
        const QStringList left = QDir(dir_.path()).entryList({"out.las*"}, QDir::Files);
        QVERIFY2(left.isEmpty(), qPrintable(left.join(' ')));
    }

    // Well header options are for las only.
    void wellOptionsOnlyForLas() {
        const TRun run = RunTool({"csv", "run.gaz", "--well", "x"}, dir_.path());
        QCOMPARE(run.ExitCode, 2);
        QVERIFY(run.Err.contains("las only"));
    }

private:
    QTemporaryDir dir_;
};

QTEST_GUILESS_MAIN(TestLasTool)
#include "tst_las_tool.moc"
