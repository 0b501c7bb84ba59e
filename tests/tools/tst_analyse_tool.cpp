// diron-analyse as a user runs it: a hand-made heights file gives the expected concentrations,
// its own output recomputes to the same bytes, bad input ends with code 1 naming the file and
// line, and a wrong call with code 2.

#include "FileBytes.h"
#include "ToolRun.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <QTest>

namespace {

using TRun = TToolRun;

TRun RunTool(const QStringList& arguments) {
    return RunProgram(QStringLiteral(DIRON_ANALYSE_PATH), arguments);
}

// 99 % nitrogen and 1 % argon at 1 count per ppm, by hand: nitrogen (sensitivity 1) shares its
// 990000 counts out as 100 : 6 : 0.8 over 28, 14 and 29; argon (1.4) its 14000 as 100 : 10 over
// 40 and 20. Columns in no particular order, one the tool does not know, no time column.
const QByteArray kHandMade = "h40,depth,h28,h14,h29,h20\n"
                             "12727.2727,1500.0,926966.292,55617.9775,7415.73034,1272.72727\n"
                             "\n"
                             "12727.2727,1500.5,926966.292,55617.9775,,1272.72727";

} // namespace

class TestAnalyseTool : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(dir.isValid()); }
    void handMadeFile();
    void ownOutputRecomputesTheSame();
    void badInput_data();
    void badInput();
    void withCalibration();
    void usage();

private:
    QTemporaryDir dir;
};

void TestAnalyseTool::handMadeFile() {
    WriteFile(dir.filePath("hand.csv"), kHandMade);
    const TRun run = RunTool({dir.filePath("hand.csv")});
    QCOMPARE(run.ExitCode, 0);
    QVERIFY2(run.Err.isEmpty(), qPrintable(run.Err));
    const QList<QByteArray> lines = run.Out.split('\n');
    QCOMPARE(lines.size(), 4); // header, two lines, the final line end
    QCOMPARE(lines[0],
             QByteArray("time,C1,C2,C3,iC4,nC4,iC5,nC5,CO2,H2S,N2,O2,Ar,H2O,He,H2,C6H6,"
                        "C7H8,TG,resid,Wh,Bh,Ch,C1/C2,C1/C3,C1/C4,C1/C5,h14,h20,h28,h29,h40"));
    // Methane, CO2 and the rest are not measured (16, 44... not in the file): empty cells. Ethane
    // (28) and propane (29) are fitted and found below their limits. In the second line 29 is
    // empty: propane is not measured and nitrogen is fitted on 14 and 28.
    const QList<QByteArray> first = lines[1].split(',');
    const QList<QByteArray> second = lines[2].split(',');
    QCOMPARE(first.size(), 32);
    QCOMPARE(first[0], QByteArray());
    QCOMPARE(first[1], QByteArray());
    QVERIFY(first[2].startsWith('<'));
    QVERIFY(first[3].startsWith('<'));
    QCOMPARE(first[10], QByteArray("990000.0"));
    QCOMPARE(first[12], QByteArray("10000.0"));
    QCOMPARE(first[8], QByteArray());
    QCOMPARE(first[18], QByteArray("0.0000")); // total gas: hydrocarbons fitted, none found
    QVERIFY(first[19].toDouble() < 1e-8);
    // Methane not measured: no ratio has a value.
    QCOMPARE(first.mid(20, 7), QList<QByteArray>(7));
    QCOMPARE(first.mid(27),
             (QList<QByteArray>{"55618", "1272.73", "926966", "7415.73", "12727.3"}));
    QCOMPARE(second[3], QByteArray());
    QCOMPARE(second[10], QByteArray("990000.0"));
    QCOMPARE(second[30], QByteArray());
}

// A file in the tool's (and the program's) own format recomputes to the same bytes.
void TestAnalyseTool::ownOutputRecomputesTheSame() {
    WriteFile(dir.filePath("hand.csv"), kHandMade);
    const QString once = dir.filePath("once.ppm.csv");
    const QString twice = dir.filePath("twice.ppm.csv");
    QCOMPARE(RunTool({dir.filePath("hand.csv"), QStringLiteral("-o"), once}).ExitCode, 0);
    QCOMPARE(RunTool({once, QStringLiteral("-o"), twice}).ExitCode, 0);
    const TRun thrice = RunTool({twice});
    QCOMPARE(thrice.ExitCode, 0);
    QCOMPARE(thrice.Out, ReadFile(twice));
    QCOMPARE(ReadFile(twice).split('\n')[1].split(',')[10], QByteArray("990000.0"));
}

void TestAnalyseTool::badInput_data() {
    QTest::addColumn<QByteArray>("heights");
    QTest::addColumn<QByteArray>("library");
    QTest::addColumn<QString>("error");
    QTest::newRow("bad number in line 3")
        << QByteArray("time,h28,h14\nt,1,2\nt,1,x2\nt,1,2\n") << QByteArray()
        << "heights.csv, строка 3: неверное число «x2» в столбце h14";
    QTest::newRow("missing cell in line 2") << QByteArray("h28,h14\n1\n") << QByteArray()
                                            << "heights.csv, строка 2: 1 столбцов вместо 2";
    QTest::newRow("no height columns") << QByteArray("time,C1\n") << QByteArray()
                                       << "heights.csv, строка 1: нет ни одного столбца высот";
    QTest::newRow("empty file") << QByteArray() << QByteArray()
                                << "heights.csv, строка 1: файл пуст";
    QTest::newRow("bad library") << QByteArray("h28\n1\n")
                                 << QByteArray("[N2]\nsensitivity = 1\npattern = 28:100\nx\n")
                                 << "lib.ini, строка 4: нет знака «=»";
}

void TestAnalyseTool::badInput() {
    QFETCH(QByteArray, heights);
    QFETCH(QByteArray, library);
    QFETCH(QString, error);
    const QString input = dir.filePath("heights.csv");
    const QString output = dir.filePath("out.csv");
    QFile::remove(output);
    WriteFile(input, heights);
    QStringList arguments = {input, QStringLiteral("-o"), output};
    if (!library.isEmpty()) {
        WriteFile(dir.filePath("lib.ini"), library);
        arguments << QStringLiteral("--library") << dir.filePath("lib.ini");
    }
    const TRun run = RunTool(arguments);
    QCOMPARE(run.ExitCode, 1);
    QVERIFY2(run.Err.contains(error), qPrintable(run.Err));
    QVERIFY(!QFile::exists(output)); // no half file
}

// With a calibration the amounts are ppm as its responses give them, not normalised: 90 %
// nitrogen and 1 % argon stay 90 % and 1 % (the rest of the sample is something not fitted). The
// output names the calibration in a note the tool itself skips when it reads the file again.
void TestAnalyseTool::withCalibration() {
    WriteFile(dir.filePath("GasCalibration.ini"),
              "[calibration]\ntime = 2026-12-17T00:30:00\n"
              "[zero]\ntime = 2026-12-17T00:20:00\ngas = N2\nbackground = 40:5\n"
              "[response N2]\nsource = span\nperppm = 28:1, 14:0.06\n"
              "[response Ar]\nsource = library\nperppm = 40:2, 20:0.2\n");
    WriteFile(dir.filePath("heights.csv"), "time,h14,h20,h28,h40\nT1,54000,2000,900000,20005\n");
    const QString out = dir.filePath("calibrated.ppm.csv");
    const TRun run = RunTool({QStringLiteral("--calibration"), dir.filePath("GasCalibration.ini"),
                              dir.filePath("heights.csv"), QStringLiteral("-o"), out});
    QCOMPARE(run.ExitCode, 0);
    const QList<QByteArray> lines = ReadFile(out).split('\n');
    QCOMPARE(lines[0], QByteArray("# calibration: GasCalibration.ini 2026-12-17T00:30:00"));
    QVERIFY(lines[1].startsWith("time,"));
    const QList<QByteArray> names = lines[1].split(',');
    const QList<QByteArray> cells = lines[2].split(',');
    QCOMPARE(cells[names.indexOf("N2")], QByteArray("900000.0"));
    QCOMPARE(cells[names.indexOf("Ar")], QByteArray("10000.0"));
    QCOMPARE(cells[names.indexOf("C1")], QByteArray()); // no response: not measured
    // Read again: the note is skipped, the same lines come out.
    const TRun again =
        RunTool({QStringLiteral("--calibration"), dir.filePath("GasCalibration.ini"), out});
    QCOMPARE(again.ExitCode, 0);
    QCOMPARE(again.Out, ReadFile(out));

    WriteFile(dir.filePath("GasCalibration.ini"), "[calibration]\ntime = 2026-12-17T00:30:00\nx\n");
    const TRun bad = RunTool({QStringLiteral("--calibration"), dir.filePath("GasCalibration.ini"),
                              dir.filePath("heights.csv")});
    QCOMPARE(bad.ExitCode, 1);
    QVERIFY2(bad.Err.contains(QStringLiteral("GasCalibration.ini, строка 3")), qPrintable(bad.Err));
}

void TestAnalyseTool::usage() {
    WriteFile(dir.filePath("hand.csv"), kHandMade);
    const QString file = dir.filePath("hand.csv");
    for (const QStringList& arguments :
         {QStringList(), QStringList{file, file}, QStringList{QStringLiteral("--bogus"), file},
          QStringList{file, QStringLiteral("--library")}, QStringList{file, QStringLiteral("-o")},
          QStringList{file, QStringLiteral("--calibration")}}) {
        const TRun run = RunTool(arguments);
        QVERIFY2(run.ExitCode == 2, qPrintable(arguments.join(' ')));
        QVERIFY(run.Err.contains(QStringLiteral("HEIGHTS.csv")));
    }
    const TRun help = RunTool({QStringLiteral("--help")});
    QCOMPARE(help.ExitCode, 0);
    QVERIFY(help.Out.contains("--library"));
    QCOMPARE(RunTool({dir.filePath("missing.csv")}).ExitCode, 1);
}

QTEST_GUILESS_MAIN(TestAnalyseTool)
#include "tst_analyse_tool.moc"
