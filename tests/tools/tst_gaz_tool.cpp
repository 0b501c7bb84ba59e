/*
 * Runs the diron-gaz binary on .gaz files built in initTestCase and checks its csv and info
 * commands: one file ends with a partial record, one holds a NaN value, one has a gap in its
 * times. Each slot runs the tool with the temporary directory as its working directory, so bare
 * file names in the arguments resolve there. Standard output, standard error, the written file and
 * the exit code are compared against exact text. exitCodes sorts outcomes into 0 for success, 2
 * for wrong arguments and 1 for files that cannot be opened, written or read.
 */
#include "GazFixture.h"

#include "FileBytes.h"
#include "ToolRun.h"
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <QTest>

#include <cstring>

namespace {

using TRun = TToolRun;

// The working directory lets the arguments name files in the temporary directory by bare name.
TRun RunTool(const QStringList& arguments, const QString& workDir) {
    return RunProgram(QStringLiteral(DIRON_GAZ_PATH), arguments, workDir);
}

// ktd.dat of three ranges: "Метан", "Этан", "Пропан".
QByteArray ThreeRangeKtd() {
    return NamedRangesKtd({"\xcc\xe5\xf2\xe0\xed", "\xdd\xf2\xe0\xed", "\xcf\xf0\xee\xef\xe0\xed"});
}

// Records every 3 s from 10:00:00 on 1 January 2010; `skip` leaves out the records between.
QByteArray EveryThreeSeconds(int count, int skipFrom, int skipTo) {
    QByteArray bytes;
    for (int k = 0; k < count; ++k) {
        // Records with skipFrom <= k < skipTo are omitted, so the times jump across them.
        if (k >= skipFrom && k < skipTo)
            continue;
        // Example: k = 19 gives second 57 and the time 10 + 0/100 + 57/10000 = 10.0057, hours with
        // minutes and seconds packed after the point.
        const int second = 3 * k;
        const float time = 10.0F + static_cast<float>(second / 60) / 100.0F +
                           static_cast<float>(second % 60) / 10000.0F;
        quint32 bits;
        // The float's bits fill slot 1 of the record, with slot 0 holding the date.
        std::memcpy(&bits, &time, 4);
        bytes += GazRecordBytes({{0, gazbits::kDate20100101}, {1, bits}});
    }
    return bytes;
}

} // namespace

// diron-gaz as a user runs it: what it writes, what it says on standard error, its exit code.
class TestGazTool : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(dir.isValid());
        // The 40 zero bytes are half of an 80-byte record, which csv reports on standard error and
        // does not read.
        WriteFile(dir.filePath("run.gaz"), TwoGazRecords() + QByteArray(40, '\0'));
        WriteFile(dir.filePath("ktd.dat"), ThreeRangeKtd());
        // A copy of the two records with one 32-bit word inside the second record, which starts at
        // byte 80, overwritten.
        QByteArray bad = TwoGazRecords();
        qToLittleEndian<quint32>(0x7fc00000u, bad.data() + 80 + 4 * 5); // NaN, record 2 slot 4
        WriteFile(dir.filePath("bad.gaz"), bad);
        // 20 records with 5 to 14 left out: 10 remain, and the time jumps from 12 s to 45 s, a 33
        // s gap against the 3 s median period.
        WriteFile(dir.filePath("gap.gaz"), EveryThreeSeconds(20, 5, 15));
    }

    void csvToStandardOutput() {
        const TRun run = RunTool({"csv", "run.gaz"}, dir.path());
        QCOMPARE(run.ExitCode, 0);
        QCOMPARE(run.Out, TwoGazRecordsCsv());
        QCOMPARE(run.Err, QStringLiteral("diron-gaz: run.gaz: the last 40 bytes are not a whole "
                                         "record (80 bytes) and were not read\n"));
    }

    void rangesNameTheColumnsAndDropEmptySlots() {
        const TRun run =
            RunTool({"csv", "run.gaz", "--ranges", "ktd.dat", "-o", "out.csv"}, dir.path());
        QCOMPARE(run.ExitCode, 0);
        QVERIFY(run.Out.isEmpty());
        // The three named ranges become the column names; lines of the written file end with CRLF.
        QCOMPARE(ReadFile(dir.filePath("out.csv")),
                 QStringLiteral("time,Метан,Этан,Пропан\r\n"
                                "2009-12-31T23:59:58,12.34567,87.65432,0\r\n"
                                "2010-01-01T00:00:01,100.99999,0,0.5\r\n")
                     .toUtf8());
    }

    void malformedRecordIsNamedAndTheRestWritten() {
        const TRun run = RunTool({"csv", "bad.gaz", "-o", "bad.csv"}, dir.path());
        QCOMPARE(run.ExitCode, 1);
        QCOMPARE(run.Err,
                 QStringLiteral("diron-gaz: bad.gaz, record 2: range 4 holds nan, not a number\n"));
        const QByteArray both = TwoGazRecordsCsv();
        // Only the rows before the faulty record are written: the full CSV up to the second
        // record's timestamp.
        QCOMPARE(ReadFile(dir.filePath("bad.csv")), both.left(both.indexOf("2010-01-01")));
    }

    void infoFindsTheGap() {
        const TRun run = RunTool({"info", "gap.gaz"}, dir.path());
        QCOMPARE(run.ExitCode, 0);
        QCOMPARE(
            QString::fromUtf8(run.Out),
            QStringLiteral("file:    gap.gaz\n"
                           "records: 10\n"
                           "first:   2010-01-01T10:00:00\n"
                           "last:    2010-01-01T10:00:57\n"
                           "period:  3 s (median)\n"
                           "gaps:    1 longer than 9 s\n"
                           "  2010-01-01T10:00:12 -> 2010-01-01T10:00:45  33 s  (records 5-6)\n"));
    }

    void exitCodes_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("said");
        // An empty message skips the standard-error check in exitCodes.
        QTest::newRow("help") << QStringList{"--help"} << 0 << "";
        QTest::newRow("no command") << QStringList{} << 2 << "a command is needed";
        QTest::newRow("unknown command") << QStringList{"pdf", "run.gaz"} << 2 << "unknown command";
        QTest::newRow("no file") << QStringList{"csv"} << 2 << "csv needs a .gaz file";
        QTest::newRow("two files") << QStringList{"info", "run.gaz", "x"} << 2 << "unexpected";
        QTest::newRow("info with -o")
            << QStringList{"info", "run.gaz", "-o", "x.csv"} << 2 << "info takes neither";
        QTest::newRow("unknown option") << QStringList{"csv", "run.gaz", "--tsv"} << 2 << "tsv";
        // Files that cannot be opened or written, and malformed records, end with 1 rather than
        // the 2 of wrong arguments.
        QTest::newRow("missing input")
            << QStringList{"csv", "none.gaz"} << 1 << "none.gaz: cannot be opened";
        QTest::newRow("missing ranges") << QStringList{"csv", "run.gaz", "--ranges", "none.dat"}
                                        << 1 << "none.dat: cannot be opened";
        QTest::newRow("unwritable output")
            << QStringList{"csv", "run.gaz", "-o", "no/such/dir/out.csv"} << 1
            << "out.csv: cannot be written";
        QTest::newRow("info of a malformed file")
            << QStringList{"info", "bad.gaz"} << 1 << "record 2: range 4 holds nan";
    }
    void exitCodes() {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, said);
        const TRun run = RunTool(arguments, dir.path());
        QCOMPARE(run.ExitCode, exitCode);
        if (!said.isEmpty())
            QVERIFY2(run.Err.contains(said), qPrintable(run.Err));
    }

private:
    QTemporaryDir dir;
};

QTEST_GUILESS_MAIN(TestGazTool)
#include "tst_gaz_tool.moc"
