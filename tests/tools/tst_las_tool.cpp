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

// Cycles with the rig's depth: the first only marks where the lagged depth starts from, the
// connection's (activity 3) stay out.
const QByteArray kDepthCsv =
    "time,C1,TG,resid,h16,depth_lag,depth_hole,depth_bit,activity,rop\n"
    "2026-12-16T20:50:27+03:00,10.0,,0.001,12,1499.98,1520.00,1520.00,2,12\n"
    "2026-12-16T20:50:45+03:00,10.0,,0.001,12,1500.04,1520.06,1520.06,2,12\n"
    "2026-12-16T20:51:03+03:00,20.0,,0.001,12,1500.10,1520.12,1520.12,2,12\n"
    "2026-12-16T20:51:21+03:00,40.0,,0.001,12,1500.16,1520.18,1520.18,2,12\n"
    "2026-12-16T20:51:29+03:00,99.0,,0.001,12,1500.22,1520.18,1510.00,3,0\n";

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
        QTest::newRow("csv short line")
            << kPpmCsv + "2026-12-16T20:50:33+03:00,1\n" + kPpmCsv.mid(kPpmCsv.indexOf("\n") + 1)
            << "t.ppm.csv" << QStringList() << 1 << "t.ppm.csv, line 4:";
        QTest::newRow("depth of a gaz")
            << TwoGazRecords() << "t.gaz" << QStringList{"--depth"} << 2 << "not of a .gaz";
        QTest::newRow("depth without the rig")
            << kPpmCsv << "t.ppm.csv" << QStringList{"--depth"} << 1 << "no depth_lag column";
        QTest::newRow("depth step") << kDepthCsv << "t.ppm.csv" << QStringList{"--depth", "0"} << 2
                                    << "--depth needs a step";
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

    // A run cut by a power loss: its torn last record or line is named and left out, the rest
    // written, by time and by depth.
    void tornEndLeftOut_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("extra");
        QTest::addColumn<size_t>("rows");
        QTest::addColumn<QString>("says");
        QTest::newRow("gaz") << TwoGazRecords() + QByteArray(12, '\0') << "t.gaz" << QStringList()
                             << size_t(2) << "t.gaz, record 3: cut short (12 of 80 bytes)";
        QTest::newRow("csv") << kPpmCsv + "2026-12-16T20:50:33+03:00,1"
                             << "t.ppm.csv" << QStringList() << size_t(2)
                             << "t.ppm.csv, line 4: no line end";
        QTest::newRow("csv by depth") << kDepthCsv + "2026-12-16T20:51:33+03:00,1"
                                      << "t.ppm.csv" << QStringList{"--depth"} << size_t(2)
                                      << "t.ppm.csv, line 7: no line end";
    }
    void tornEndLeftOut() {
        QFETCH(QByteArray, input);
        QFETCH(QString, name);
        QFETCH(QStringList, extra);
        QFETCH(size_t, rows);
        QFETCH(QString, says);
        WriteFile(dir_.filePath(name), input);
        QFile::remove(dir_.filePath("out.las"));
        const TRun run = RunTool(QStringList{"las", name, "-o", "out.las"} + extra, dir_.path());
        QCOMPARE(run.ExitCode, 0);
        QVERIFY2(run.Err.contains(says), qPrintable(run.Err));
        const TLasFile las = ReadLas(ReadFile(dir_.filePath("out.las"), QByteArray()));
        QVERIFY2(las.Error.isEmpty(), qPrintable(las.Error));
        QCOMPARE(las.Rows.size(), rows);
    }

    // --depth alone takes 0.1 m, and the step that follows it otherwise; rows go by the
    // lagged depth of the cycles drilling, not by the hole depth.
    void byDepth_data() {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<double>("step");
        QTest::newRow("usual step") << QStringList{"--depth"} << 0.1;
        QTest::newRow("before the file") << QStringList{"las", "--depth", "t.ppm.csv"} << 0.1;
        QTest::newRow("a step") << QStringList{"--depth", "0.05"} << 0.05;
    }
    void byDepth() {
        QFETCH(QStringList, options);
        QFETCH(double, step);
        WriteFile(dir_.filePath("t.ppm.csv"), kDepthCsv);
        const QStringList arguments = options.first() == QLatin1String("las")
                                          ? options
                                          : QStringList{"las", "t.ppm.csv"} + options;
        const TRun run = RunTool(arguments, dir_.path());
        QCOMPARE(run.ExitCode, 0);
        const TLasFile las = ReadLas(run.Out);
        QVERIFY2(las.Error.isEmpty(), qPrintable(las.Error));
        QCOMPARE(las.CurveMnemonics(),
                 (QStringList{"DEPT", "ROP", "C1", "C1_MAX", "TGAS", "TGAS_MAX"}));
        QCOMPARE(las.WellValue("STEP").toDouble(), step);
        QCOMPARE(las.Rows.front()[0], 1500.0);
        QCOMPARE(las.Rows.back()[0], step == 0.1 ? 1500.1 : 1500.15);
        if (step == 0.1) {
            QCOMPARE(std::vector<double>(las.Rows[1].begin(), las.Rows[1].begin() + 4),
                     (std::vector<double>{1500.1, 12.0, 30.0, 40.0}));
            QVERIFY(std::isnan(las.Rows[1][4])); // TG never measured
        } else {
            QVERIFY(std::isnan(las.Rows[1][2])); // no cycle from 1,500.05 to 1,500.10 m
        }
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
