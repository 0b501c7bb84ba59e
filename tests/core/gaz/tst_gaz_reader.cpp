/*
 * Tests reading logging data files and their range-name table: each test writes bytes into a
 * temporary directory, runs the reader, CSV converter, table reader or summary builder on them,
 * and compares the output and reported notes with what is expected. The helpers build the files
 * byte by byte: whole 80-byte records come from the fixture, and table entries are laid out at
 * fixed offsets. The CSV for two good records is the reference output, so a bad or partial record
 * must leave that output unchanged and show up only in the conversion's counters and notes.
 */
#include "GazFixture.h"
#include "core/gaz/GazCsv.h"
#include "core/gaz/GazReader.h"
#include "core/gaz/GazSummary.h"
#include "core/logging/KarotNames.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>

namespace {

// Writes the bytes and returns the full path. A failed open or a short write stops the whole test
// run, so no test ever reads a partial file.
QString WriteFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Converts into an in-memory buffer and hands back the bytes written and, through the
// out-parameter, the conversion result; a conversion that fails still returns whatever reached the
// buffer.
QByteArray Csv(const QString& gazPath, const QStringList& slotNames, TGazConversion& result) {
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    result = ConvertGazToCsv(gazPath, out, slotNames);
    return out.data();
}

// A 59-byte range of ktd.dat with only the fields the names depend on; the name is given in
// its Windows-1251 bytes.
QByteArray KtdRecord(const QByteArray& name, quint32 percentBits = 0) {
    // The name sits at offset 20 and is cut to 20 bytes, so a 20-byte name fills the field with no
    // terminating zero; the percentage bits are stored little-endian at offset 48.
    QByteArray record(59, '\0');
    std::memcpy(record.data() + 20, name.constData(), std::min<qsizetype>(name.size(), 20));
    qToLittleEndian(percentBits, record.data() + 48);
    return record;
}

// A little-endian 32-bit count comes first, then the records. The count is written as given, so it
// can disagree with the number of records or be negative.
QByteArray KtdFile(qint32 count, const QByteArray& records) {
    QByteArray file(4, '\0');
    qToLittleEndian(count, file.data());
    return file + records;
}

} // namespace

// Logging data files read back record by record: times as written, percentages as stored, and
// every record that makes no sense named by its number while the rest still come through.
class TestGazReader : public QObject {
    Q_OBJECT
private slots:
    void twoRecordsGiveTheExpectedCsvLines() {
        QTemporaryDir dir;
        const QString path =
            WriteFile(dir, QStringLiteral("31-12-9_23_59_58.gaz"), TwoGazRecords());
        TGazConversion result;
        // The fixture CSV is the reference; the other conversion tests compare against it too.
        QCOMPARE(Csv(path, GazDefaultSlotNames(), result), TwoGazRecordsCsv());
        QVERIFY(result.Complete());
        QCOMPARE(result.Rows, 2);
        QVERIFY(result.Notes.isEmpty());
    }

    void localTimeComesBack() {
        QTemporaryDir dir;
        TGazReader reader(WriteFile(dir, QStringLiteral("run.gaz"), TwoGazRecords()));
        QVERIFY(reader.Open());
        QList<TGazSample> samples;
        // Samples are appended across calls, so after a one-record chunk and a larger one the list
        // holds both records and the reader is at its end.
        QVERIFY(reader.ReadChunk(1, samples)); // chunk by chunk, as a progress bar reads
        QVERIFY(reader.ReadChunk(100, samples));
        QVERIFY(reader.AtEnd());
        QCOMPARE(samples.size(), 2);
        QCOMPARE(samples[1].Number, 2);
        QCOMPARE(samples[1].At(), QDateTime(QDate(2010, 1, 1), QTime(0, 0, 1)));
        QCOMPARE(samples[1].At().timeSpec(), Qt::LocalTime);
    }

    void trailingFragmentIsReportedAndIgnored() {
        QTemporaryDir dir;
        const QString path =
            WriteFile(dir, QStringLiteral("cut.gaz"), TwoGazRecords() + QByteArray(40, '\x7f'));
        TGazConversion result;
        QCOMPARE(Csv(path, GazDefaultSlotNames(), result), TwoGazRecordsCsv());
        QCOMPARE(result.TrailingBytes, 40);
        QVERIFY(result.Complete()); // a record cut short by a stop is no fault of the others
        QCOMPARE(result.Notes,
                 QStringList{path + ": the last 40 bytes are not a whole record (80 bytes) and "
                                    "were not read"});
    }

    // Each row names a 4-byte word of the record and the bits to store there. As the messages
    // show, word 0 holds the date, word 1 the time, and word n from 2 on holds range n-1, for
    // example word 7 is range 6.
    void senselessRecordIsNamedAndTheOthersKept_data() {
        QTest::addColumn<int>("word");
        QTest::addColumn<quint32>("bits");
        QTest::addColumn<QString>("message");
        QTest::newRow("31 Feb") << 0 << 0x47b03b80u << "the date field 90231 is not a date";
        QTest::newRow("month 13") << 0 << 0x47b26180u << "the date field 91331 is not a date";
        QTest::newRow("zero date") << 0 << 0u << "the date field 0 is not a date";
        QTest::newRow("half a day") << 0 << 0x47b22fc0u << "the date field 91231.5 is not a date";
        QTest::newRow("hour 24") << 1 << 0x41c00000u << "the time field 24 is not a time of day";
        QTest::newRow("minute 61")
            << 1 << 0x4149c28fu << "the time field 12.6099997 is not a time of day";
        QTest::newRow("between seconds")
            << 1 << 0x406000d2u << "the time field 3.50005007 is not a time of day";
        QTest::newRow("NaN time") << 1 << 0x7fc00000u
                                  << "the date or time field holds nan, not a number";
        QTest::newRow("NaN percent") << 7 << 0x7fc00000u << "range 6 holds nan, not a number";
        QTest::newRow("infinite percent")
            << 19 << 0x7f800000u << "range 18 holds inf, not a number";
        QTest::newRow("negative percent")
            << 2 << 0xbf800000u << "range 1 holds -1, not a percentage";
        QTest::newRow("150 percent") << 3 << 0x43160000u << "range 2 holds 150, not a percentage";
    }
    void senselessRecordIsNamedAndTheOthersKept() {
        QFETCH(int, word);
        QFETCH(quint32, bits);
        QFETCH(QString, message);
        using namespace gazbits;
        // One valid record is built, then the chosen word is overwritten with the row's bits.
        QByteArray bad = GazRecordBytes({{0, kDate20091231}, {1, kTime235958}, {2, k12_34567}});
        qToLittleEndian(bits, bad.data() + 4 * word);
        const QByteArray two = TwoGazRecords();
        QTemporaryDir dir;
        // The bad record goes between the two good ones, so it is record 2. The good records must
        // still give exactly the reference CSV.
        const QString path =
            WriteFile(dir, QStringLiteral("bad.gaz"), two.left(80) + bad + two.mid(80));

        TGazConversion result;
        QCOMPARE(Csv(path, GazDefaultSlotNames(), result), TwoGazRecordsCsv());
        QVERIFY(!result.Complete());
        QCOMPARE(result.BadRecords, 1);
        QCOMPARE(result.Notes, QStringList{path + ", record 2: " + message});
    }

    void unreadableFileIsNamed() {
        TGazConversion result;
        // An unopenable file gives no CSV bytes at all, and the error begins with the path.
        QCOMPARE(Csv(QStringLiteral("/nonexistent/run.gaz"), GazDefaultSlotNames(), result),
                 QByteArray());
        QVERIFY(result.Error.startsWith("/nonexistent/run.gaz: cannot be opened"));
    }

    // ktd.dat of five ranges and a count of six: one refused by the table for its stored
    // percentage, one without a name, one name of exactly 20 bytes without a terminator.
    void rangeNamesOfTheLoggingTable() {
        // Five records against a count of six: the mismatch must not produce an error.
        const QByteArray records = KtdRecord("\xcc\xe5\xf2\xe0\xed") // Метан
                                   + KtdRecord("") + KtdRecord("C2H6, \"\xfd\xf2\xe0\xed\"") +
                                   KtdRecord("skipped", 0x43160000u) // 150 %
                                   + KtdRecord("ABCDEFGHIJKLMNOPQRST");
        QTemporaryDir dir;
        const QString path = WriteFile(dir, QStringLiteral("ktd.dat"), KtdFile(6, records));
        QString error;
        const QStringList names = KarotRangeNames(path, &error);
        QVERIFY(error.isEmpty());
        // The 150 % entry is dropped and the other four keep their order. The unnamed one stays as
        // an empty string, so it keeps its slot.
        QCOMPARE(names,
                 (QStringList{QStringLiteral("Метан"), QString(), QStringLiteral("C2H6, \"этан\""),
                              QStringLiteral("ABCDEFGHIJKLMNOPQRST")}));

        const TGazCsv csv(GazSlotNames(names));
        // The empty name becomes range2, named by its slot number, and a name with a comma or
        // quote is quoted, with each inner quote doubled.
        QCOMPARE(csv.Header(), QStringLiteral("time,Метан,range2,\"C2H6, \"\"этан\"\"\","
                                              "ABCDEFGHIJKLMNOPQRST\r\n")
                                   .toUtf8());
        QByteArray row;
        TGazSample sample;
        sample.Date = QDate(2010, 1, 1);
        sample.Time = QTime(10, 0, 0);
        sample.Percent[0] = 1.5F;
        sample.Percent[3] = 2.25F;
        sample.Percent[4] = 99.0F; // no range in slot 5: not written
        csv.AppendRow(row, sample);
        // There is one column per name: slots 2 and 3 were never set and are written as 0, and
        // slot 5 is left out.
        QCOMPARE(row, QByteArray("2010-01-01T10:00:00,1.5,0,0,2.25\r\n"));
    }

    void loggingTableFileTrouble() {
        QTemporaryDir dir;
        QString error;
        // A missing file gives an empty list and an error naming the file.
        QVERIFY(KarotRangeNames(dir.filePath(QStringLiteral("none.dat")), &error).isEmpty());
        QVERIFY(error.contains("none.dat: cannot be opened"));

        error.clear();
        const QString empty = WriteFile(dir, QStringLiteral("empty.dat"), QByteArray());
        QVERIFY(KarotRangeNames(empty, &error).isEmpty());
        // An empty file and a negative count both give an empty list without an error.
        QVERIFY(error.isEmpty());
        const QString negative = WriteFile(dir, QStringLiteral("neg.dat"),
                                           KtdFile(-1, KtdRecord("\xcc\xe5\xf2\xe0\xed")));
        QVERIFY(KarotRangeNames(negative, &error).isEmpty());
        QVERIFY(error.isEmpty());
    }

    void summaryFindsTheGap() {
        // Every 3 s, then 30 s missing between records 3 and 4, then 3 s again.
        QList<TGazSample> samples;
        // The 30 s step between 6 and 36 is the gap; every other step is 3 s, which becomes the
        // period.
        const QList<int> seconds = {0, 3, 6, 36, 39, 42};
        for (int k = 0; k < seconds.size(); ++k) {
            TGazSample sample;
            sample.Number = k + 1;
            sample.Date = QDate(2010, 1, 1);
            sample.Time = QTime(10, 0, 0).addSecs(seconds[k]);
            samples.append(sample);
        }
        TGazSummaryBuilder builder;
        // The builder keeps the last sample of one Add call, so the step from record 2 to record 3
        // is still measured.
        builder.Add(samples.mid(0, 2)); // chunks meet at no gap: steps across them still count
        builder.Add(samples.mid(2));
        const TGazSummary summary = builder.Finish();
        QCOMPARE(summary.Records, 6);
        QCOMPARE(summary.PeriodSeconds, 3);
        QCOMPARE(summary.Gaps.size(), 1);
        QCOMPARE(summary.Gaps[0].Before.Number, 3);
        QCOMPARE(summary.Gaps[0].After.Number, 4);
        QCOMPARE(summary.Last.Time, QTime(10, 0, 42));
    }

    // The clock goes forward an hour at 02:00 on 28 March 2010 in Central Europe: records at
    // 01:59:57 and 03:00:00 local time are 3 s apart, no gap.
    void summaryCountsRealTimeOverTheClockChange() {
        const QByteArray zone = qgetenv("TZ");
        // The zone must be set before the builder converts local times to seconds.
        qputenv("TZ", "Europe/Berlin");
        QList<TGazSample> samples;
        for (const QTime& time :
             {QTime(1, 59, 54), QTime(1, 59, 57), QTime(3, 0, 0), QTime(3, 0, 3)}) {
            TGazSample sample;
            sample.Number = samples.size() + 1;
            sample.Date = QDate(2010, 3, 28);
            sample.Time = time;
            samples.append(sample);
        }
        TGazSummaryBuilder builder;
        builder.Add(samples);
        const TGazSummary summary = builder.Finish();
        // TZ is restored before any QCOMPARE, because a failing comparison returns from the test
        // and would leave the zone changed for later tests.
        if (zone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", zone);
        QCOMPARE(summary.PeriodSeconds, 3);
        QVERIFY(summary.Gaps.isEmpty());
        // From 01:59:54 to 03:00:03 local time is 9 real seconds, because the clock hour skipped
        // by the change is not counted.
        QCOMPARE(summary.Last.Seconds - summary.First.Seconds, 9);
    }
};

// No application object is created, since none of these tests uses an event loop or widgets.
QTEST_APPLESS_MAIN(TestGazReader)
#include "tst_gaz_reader.moc"
