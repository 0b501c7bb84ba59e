// The logging run's .gaz records as bytes on disk: the slots, the date and the file name, and
// what the operator sees when the file cannot be opened, synced or grown (the disk fills up).
#include "LoggingRunFixture.h"
#include "core/message/MessageService.h"

#include <QDir>

#include <csignal>
#include <sys/resource.h>

class TestLoggingRunFile : public QObject, private LoggingRunFixture {
    Q_OBJECT

private slots:
    void init() { Init(); }

    void cleanup() { Cleanup(); }

    void recordSlots_data() {
        QTest::addColumn<int>("ranges");
        QTest::newRow("20 ranges") << 20;
        QTest::newRow("3 ranges") << 3;
        QTest::newRow("empty table") << 0;
    }

    // Only the first 18 ranges are written; missing ones are 0. The percentages of ranges
    // outside the sum stay as set.
    void recordSlots() {
        QFETCH(int, ranges);
        for (int i = 0; i < ranges; ++i) {
            QVERIFY(AddRange(QString::number(i), 100 + 20 * unsigned(i), 1, 0));
            QVERIFY(SetKarotPercent(i, float(i + 1)));
        }
        run_->CreateDataFile(chart_, kNewYear);
        run_->Cycle(*package_, settings_, kNewYear);
        const QByteArray data = ReadData(*run_);
        QCOMPARE(data.size(), kGazRecordSize);
        const TGazRecord r = RecordAt(data, 0);
        for (int n = 0; n < kGazPercentSlots; ++n)
            QCOMPARE(r.Percent[size_t(n)], n < ranges ? float(n + 1) : 0.0f);
        QCOMPARE(chart_.markers, std::vector<double>{kNewYearDays});
    }

    // The moment of writing, as float32 bytes, and the file named after the run's start.
    void recordDateTimeAndFileName() {
        run_->CreateDataFile(chart_, kNewYear);
        QCOMPARE(run_->FileName(), QStringLiteral("1-1-10_10_0_0.gaz"));
        QVERIFY(QFile::exists(dir_->filePath("1-1-10_10_0_0.gaz")));
        QCOMPARE(chart_.clears, 1);
        run_->Cycle(*package_, settings_, QDateTime(QDate(2009, 12, 31), QTime(23, 59, 58)));
        const QByteArray data = ReadData(*run_);
        QCOMPARE(data.size(), kGazRecordSize);
        QCOMPARE(data.left(8).toHex(' '), QByteArray("80 2f b2 47 33 c4 bc 41")); // 91231, 23.5958
        QCOMPARE(data.mid(8), QByteArray(72, '\0'));

        // A new run's file starts the sample windows afresh.
        run_->Window(0).fill(3.0f);
        run_->CreateDataFile(chart_, kNewYear.addSecs(3600 * 24 * 68 + 7));
        QCOMPARE(run_->FileName(), QStringLiteral("10-3-10_10_0_7.gaz"));
        QCOMPARE(run_->Window(0)[0], 0.0f);
    }

    // A data file that cannot be opened: the status text at every cycle, one box that stands
    // without holding the cycles up, the chart and grid going on, the write tried again at every
    // cycle; once the box is closed, the next failure shows a box again.
    void unopenableFileShowsOneBoxAtATime() {
        QVERIFY(AddRange("a", 100));
        run_->CreateDataFile(chart_, kNewYear);
        const QString path = WorkFilePath(run_->FileName());
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir(dir_->path()).mkdir(run_->FileName()));

        ScopedMessageRecorder messages;
        for (int k = 0; k < 3; ++k)
            run_->Cycle(*package_, settings_, kNewYear);
        QCOMPARE(messages.recorder.boxes.size(), 1);
        QCOMPARE(messages.recorder.boxes[0].kind, MessageKind::Plain);
        QCOMPARE(messages.recorder.boxes[0].text, QStringLiteral("Невозможно создать файл"));
        QVERIFY(!messages.recorder.boxes[0].blocking);
        QCOMPARE(messages.recorder.OpenBoxCount(), 1);
        QCOMPARE(view_.statusTexts, QStringList(3, "Сбой записи данных в файл каротажа!"));
        QCOMPARE(chart_.series[0].size(), size_t(3));
        QCOMPARE(view_.cellWrites, 6);

        // Writable again while the box stands: the next cycle's record is written.
        QVERIFY(QDir(dir_->path()).rmdir(run_->FileName()));
        run_->Cycle(*package_, settings_, kNewYear);
        QCOMPARE(ReadData(*run_).size(), kGazRecordSize);
        QCOMPARE(view_.statusTexts.size(), 3);

        messages.recorder.CloseOpenBoxes();
        QVERIFY(QFile::remove(path));
        QVERIFY(QDir(dir_->path()).mkdir(run_->FileName()));
        run_->Cycle(*package_, settings_, kNewYear);
        QCOMPARE(messages.recorder.boxes.size(), 2);
    }

    // A record that was written whole stays when the disk does not confirm it; the status text
    // says so at every cycle.
    void failedSyncKeepsTheRecord() {
        QVERIFY(AddRange("a", 100));
        TKarotRun run;
        run.AddOutput(std::make_unique<TKarotFileOutput>(run, view_, [](QFile&) { return false; }));
        run.CreateDataFile(chart_, kNewYear);
        for (int k = 0; k < 2; ++k)
            run.Cycle(*package_, settings_, kNewYear);
        QCOMPARE(ReadData(run).size(), 2 * kGazRecordSize);
        QCOMPARE(RecordAt(ReadData(run), 1).Date, 100101.0f);
        QCOMPARE(view_.statusTexts, QStringList(2, "Сбой записи данных в файл каротажа!"));
    }

    void createFailureShowsBox() {
        QVERIFY(QDir(dir_->path()).mkdir("1-1-10_10_0_0.gaz"));
        ScopedMessageRecorder messages;
        run_->CreateDataFile(chart_, kNewYear);
        QCOMPARE(messages.recorder.boxes.size(), 1);
        QCOMPARE(messages.recorder.boxes[0].text,
                 QStringLiteral("Невозможно создать файл отчета!"));
    }

    // A write cut short by a full disk leaves whole records only; so does a file that a crash
    // left with part of a record at its end.
    void fileKeepsWholeRecords() {
        QVERIFY(AddRange("a", 100));
        run_->CreateDataFile(chart_, kNewYear);
        for (int k = 0; k < 2; ++k)
            run_->Cycle(*package_, settings_, kNewYear);
        QCOMPARE(ReadData(*run_).size(), 2 * kGazRecordSize);

        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        small.rlim_cur = 2 * kGazRecordSize + 40;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        run_->Cycle(*package_, settings_, kNewYear);
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);

        QCOMPARE(ReadData(*run_).size(), 2 * kGazRecordSize);
        QCOMPARE(view_.statusTexts, QStringList{"Сбой записи данных в файл каротажа!"});

        {
            QFile f(WorkFilePath(run_->FileName()));
            QVERIFY(f.open(QIODevice::Append));
            QCOMPARE(f.write(QByteArray(30, 'x')), 30);
        }
        run_->Cycle(*package_, settings_, kNewYear);
        const QByteArray data = ReadData(*run_);
        QCOMPARE(data.size(), 3 * kGazRecordSize);
        QCOMPARE(RecordAt(data, 2).Date, 100101.0f);
        QCOMPARE(chart_.series[0].size(), size_t(4));
    }
};

QTEST_GUILESS_MAIN(TestLoggingRunFile)
#include "tst_logging_run_file.moc"
