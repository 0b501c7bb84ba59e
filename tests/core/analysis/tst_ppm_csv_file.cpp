#include "core/analysis/PpmCsvFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The concentration file keeps whole lines only: what a crash left half written is cut off before
// the next line goes in, and the header heads every file.
class TestPpmCsvFile : public QObject {
    Q_OBJECT

private slots:
    void appendKeepsWholeLines_data();
    void appendKeepsWholeLines();
    void unopenableFileIsReported();
    void fileNameFollowsTheRun();
};

void TestPpmCsvFile::appendKeepsWholeLines_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("new file") << QByteArray() << QByteArray("time,C1\nT3,3\n");
    QTest::newRow("whole lines") << QByteArray("time,C1\nT1,1\nT2,2\n")
                                 << QByteArray("time,C1\nT1,1\nT2,2\nT3,3\n");
    QTest::newRow("torn last line")
        << QByteArray("time,C1\nT1,1\nT2,2.5") << QByteArray("time,C1\nT1,1\nT3,3\n");
    QTest::newRow("torn header") << QByteArray("time,C") << QByteArray("time,C1\nT3,3\n");
}

void TestPpmCsvFile::appendKeepsWholeLines() {
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("run.ppm.csv"));
    if (!before.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(before);
    }

    QCOMPARE(AppendPpmCsvLine(path, "time,C1", "T3,3"), TPpmAppendResult::Written);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), after);
}

void TestPpmCsvFile::unopenableFileIsReported() {
    QTemporaryDir dir;
    // A folder where the file should be: no user, root included, can open it for writing.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("run.ppm.csv")));
    QCOMPARE(AppendPpmCsvLine(dir.filePath(QStringLiteral("run.ppm.csv")), "time", "T"),
             TPpmAppendResult::CannotOpen);
}

void TestPpmCsvFile::fileNameFollowsTheRun() {
    QCOMPARE(PpmCsvFileName(QStringLiteral("1-1-10_10_0_0.gaz")),
             QStringLiteral("1-1-10_10_0_0.ppm.csv"));
}

QTEST_GUILESS_MAIN(TestPpmCsvFile)
#include "tst_ppm_csv_file.moc"
