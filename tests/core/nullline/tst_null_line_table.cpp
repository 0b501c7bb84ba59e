// The null-line table: codes from the calibration, the record's rules, NullLineData.dat byte for
// byte, its messages, and the table's index rules.
#include "BoxFields.h"
#include "FileBytes.h"
#include "ScopedWorkDir.h"
#include "core/calibration/CalibrTable.h"
#include "core/calibration/DemoCalibrTable.h"
#include "core/files/WorkDir.h"
#include "core/message/MessageService.h"
#include "core/nullline/DemoNullLineTable.h"
#include "core/nullline/NullLineTable.h"
#include "core/text/LittleEndian.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <memory>

namespace {

using Box = RecordingMessageService::Box;

const QString kTableEmpty = QStringLiteral("Таблица калибровки пуста!\n Проведите калибровку!");
const QString kNotCalibrated =
    QStringLiteral("Требуемый промежеток масс не откалиброван!\n Проведите калибровку!");
const QString kReadCaption = QStringLiteral("Чтение файла нулевой линии");

// A calibration range over the masses with the given scale.
void Calibrate(float startMass, float endMass, float massScale) {
    QVERIFY(InsertCalibr(int(CalibrCount()), startMass, 0.1f, endMass, 0.5f, 0.164f, 2.0f, 65535,
                         0.3f, massScale, 4096, 0, 0xFF));
}

QString FilePath() {
    return WorkFilePath(QStringLiteral("NullLineData.dat"));
}

QByteArray ReadFile() {
    // The scope prefix calls the FileBytes helper rather than this wrapper, which would otherwise
    // call itself.
    return ::ReadFile(FilePath());
}

void WriteFile(const QByteArray& bytes) {
    ::WriteFile(FilePath(), bytes);
}

// Builds one 17-byte record as the file stores it, via TNullLine::ToRecord, so load tests can
// assemble files without going through the table.
QByteArray RawRecord(float startMass, float endMass, quint8 subtract) {
    TNullLine d;
    // Stores codes 7 and 3333 whatever the masses are, so a test that sees the calibration's codes
    // after loading shows they were recomputed and not read from the file.
    d.Set(startMass, endMass, 7, 3333, subtract); // codes a reader must not trust
    const TNullLine::Record r = d.ToRecord();
    return QByteArray(reinterpret_cast<const char*>(r.data()), r.size());
}

// Writes the count header and then the given number of records, which may differ from it; record k
// gets start mass 1 + k, end mass 1.5 + k and a Subtract flag alternating 0, 1, 0, ...
QByteArray FileWith(qint32 count, int records) {
    QByteArray bytes;
    AppendLE<qint32>(bytes, count);
    for (int k = 0; k < records; ++k)
        bytes += RawRecord(1.0f + k, 1.5f + k, quint8(k % 2));
    return bytes;
}

QStringList Texts(const QList<Box>& boxes) {
    QStringList texts;
    for (const Box& box : boxes)
        texts.append(box.text);
    return texts;
}

// Three ranges over a calibration of 5 ... 50 a.m.u. at scale 1, as the file holds them: count 3,
// then per range StartMass, EndMass, StartCode, EndCode (floats) and the Subtract byte.
const QByteArray kThreeRangesFile = QByteArray::fromHex("03000000"
                                                        "00002041"
                                                        "00004041" // 10, 12
                                                        "00004c43"
                                                        "00007543" // 204, 245
                                                        "01"
                                                        "0000a041"
                                                        "0000f041" // 20, 30
                                                        "0080cc43"
                                                        "00801944" // 409, 614
                                                        "00"
                                                        "00003642"
                                                        "00004442" // 45.5, 49
                                                        "00c06844"
                                                        "00c07a44" // 931, 1003
                                                        "01");

} // namespace

class TestNullLineTable : public QObject {
    Q_OBJECT

    std::unique_ptr<ScopedWorkDir> dir_;

private slots:
    // Each test gets a fresh work directory, and both in-memory tables are emptied, so records and
    // calibration ranges from an earlier test cannot shift indices or codes.
    void init() {
        dir_ = std::make_unique<ScopedWorkDir>();
        QVERIFY(dir_->isValid());
        ClearCalibrTable();
        ClearNullLineTable();
    }

    void codesFromCalibration_data() {
        QTest::addColumn<bool>("calibrated");
        QTest::addColumn<float>("scale");
        QTest::addColumn<float>("startMass");
        QTest::addColumn<float>("endMass");
        QTest::addColumn<int>("startCode");
        QTest::addColumn<int>("endCode");
        QTest::addColumn<QStringList>("boxes");

        // At scale 1 the calibration of 5 ... 50 a.m.u. maps 10 ... 12 to codes 204 ... 245; at
        // scale 2 the same masses give 102 ... 122, half of them.
        QTest::newRow("covered") << true << 1.0f << 10.0f << 12.0f << 204 << 245 << QStringList();
        QTest::newRow("covered, scale 2")
            << true << 2.0f << 10.0f << 12.0f << 102 << 122 << QStringList();
        // When only the end mass lies outside the calibration, the test expects the start code
        // kept and the end code set to start + 1, here 205, with one error box.
        QTest::newRow("end uncovered: start + 1")
            << true << 1.0f << 10.0f << 60.0f << 204 << 205 << QStringList{kNotCalibrated};
        // The test expects codes 1 and 2 for an uncovered or empty calibration, with one box per
        // mass that could not be mapped.
        QTest::newRow("both uncovered") << true << 1.0f << 60.0f << 70.0f << 1 << 2
                                        << QStringList{kNotCalibrated, kNotCalibrated};
        QTest::newRow("empty calibration")
            << false << 1.0f << 10.0f << 12.0f << 1 << 2 << QStringList{kTableEmpty, kTableEmpty};
    }

    // Insert and change both take the codes from the calibration.
    void codesFromCalibration() {
        QFETCH(bool, calibrated);
        QFETCH(float, scale);
        QFETCH(float, startMass);
        QFETCH(float, endMass);
        QFETCH(int, startCode);
        QFETCH(int, endCode);
        QFETCH(QStringList, boxes);
        if (calibrated)
            Calibrate(5, 50, scale);

        // Each row runs twice on record 0, first inserting and then changing it; the count staying
        // at 1 shows that a change replaces the record instead of adding one.
        for (bool change : {false, true}) {
            // The recorder lives for one pass of the loop, so the boxes of the insert are not
            // counted again for the change.
            ScopedMessageRecorder messages;
            if (change) {
                QVERIFY(ChangeNullLine(0, startMass, endMass, 1));
            } else {
                QVERIFY(InsertNullLine(0, startMass, endMass, 1));
            }
            QCOMPARE(Texts(messages.recorder.boxes), boxes);
            for (const Box& box : messages.recorder.boxes) {
                QCOMPARE(box.caption, QStringLiteral("Калибровка"));
                QCOMPARE(box.kind, MessageKind::Error);
            }
            QCOMPARE(int(NullLineCount()), 1);
            QCOMPARE(NullLineStartCode(0), startCode);
            QCOMPARE(NullLineEndCode(0), endCode);
            QCOMPARE(NullLineAt(0).StartMass(), startMass);
            QCOMPARE(NullLineAt(0).EndMass(), endMass);
        }
    }

    void setterRules_data() {
        QTest::addColumn<QList<float>>("given");    // start mass, end mass, start code, end code
        QTest::addColumn<QList<float>>("expected"); // the same, as stored
        QTest::newRow("kept") << QList<float>{1, 2, 20, 40} << QList<float>{1, 2, 20, 40};
        // A start mass of 0 is stored as 0.05, and an end mass that is not above the start becomes
        // start + 0.05, e.g. 3 and 3 give 3 and 3.05.
        QTest::newRow("start mass 0")
            << QList<float>{0, 2, 20, 40} << QList<float>{0.05f, 2, 20, 40};
        QTest::newRow("end mass not above start")
            << QList<float>{3, 3, 20, 40} << QList<float>{3, 3.05f, 20, 40};
        QTest::newRow("end mass negative")
            << QList<float>{3, -1, 20, 40} << QList<float>{3, 3.05f, 20, 40};
        // Code 4096 is refused as a start code and becomes 1, but it is allowed as an end code; an
        // end code of 4097, or one not above the start, becomes start + 1, here 21.
        QTest::newRow("start code 4096")
            << QList<float>{1, 2, 4096, 40} << QList<float>{1, 2, 1, 40};
        QTest::newRow("end code 4096 kept")
            << QList<float>{1, 2, 20, 4096} << QList<float>{1, 2, 20, 4096};
        QTest::newRow("end code 4097")
            << QList<float>{1, 2, 20, 4097} << QList<float>{1, 2, 20, 21};
        QTest::newRow("end code not above start")
            << QList<float>{1, 2, 20, 20} << QList<float>{1, 2, 20, 21};
    }

    void setterRules() {
        QFETCH(QList<float>, given);
        QFETCH(QList<float>, expected);
        TNullLine d;
        d.Set(given[0], given[1], given[2], given[3], 0);
        QCOMPARE(d.StartMass(), expected[0]);
        QCOMPARE(d.EndMass(), expected[1]);
        QCOMPARE(d.StartCode(), expected[2]);
        QCOMPARE(d.EndCode(), expected[3]);
        QCOMPARE(d.Subtract(), quint8(0));
    }

    // The 17-byte records lie in the file without padding, byte for byte as the fixture.
    void fileMatchesFixture() {
        Calibrate(5, 50, 1);
        ScopedMessageRecorder messages;
        QVERIFY(InsertNullLine(0, 10, 12, 1));
        QVERIFY(InsertNullLine(1, 20, 30, 0));
        QVERIFY(InsertNullLine(2, 45.5f, 49, 1));
        QVERIFY(SaveNullLineTable());
        // 55 bytes are the 4-byte count plus three 17-byte records.
        QCOMPARE(ReadFile().size(), 55);
        QCOMPARE(ReadFile().toHex(), kThreeRangesFile.toHex());
        QVERIFY(messages.recorder.boxes.isEmpty());
    }

    // Reading takes the masses and the flag; the codes in the file are recomputed.
    void loadRecomputesCodes() {
        Calibrate(5, 50, 1);
        QByteArray file = kThreeRangesFile;
        for (int k = 0; k < 3; ++k)
            file.replace(4 + 17 * k + 8, 8, QByteArray(8, '\0'));
        WriteFile(file);
        ScopedMessageRecorder messages;
        QVERIFY(LoadNullLineTable());
        QVERIFY(messages.recorder.boxes.isEmpty());
        QCOMPARE(int(NullLineCount()), 3);
        const int codes[3][2] = {{204, 245}, {409, 614}, {931, 1003}};
        const quint8 flags[3] = {1, 0, 1};
        for (int k = 0; k < 3; ++k) {
            QCOMPARE(NullLineStartCode(k), codes[k][0]);
            QCOMPARE(NullLineEndCode(k), codes[k][1]);
            QCOMPARE(NullLineSubtract(k), flags[k]);
        }
        // Saving after the load writes the recomputed codes, so the output matches the original
        // fixture and not the zeroed file that was read.
        QVERIFY(SaveNullLineTable());
        QCOMPARE(ReadFile().toHex(), kThreeRangesFile.toHex());
    }

    void loadMessages_data() {
        // A row whose file is "(missing)" writes nothing, so the load finds no file at all.
        QTest::addColumn<QByteArray>("file"); // "(missing)": no file at all
        QTest::addColumn<int>("records");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QByteArray>("fileAfter");

        const QString cannotOpen =
            QStringLiteral("Не удается открыть файл нулевой линии!\n Файл будет создан заново.");
        const QString empty = QStringLiteral("Файл нулевой линии пуст!");
        const QString full = QStringLiteral("Превышен лимит записей!");
        QStringList twoFull{full, full};

        // The test expects a missing file to leave an empty file behind, as the message about
        // creating it again says; every other row leaves its bytes untouched.
        QTest::newRow("missing") << QByteArray("(missing)") << 0 << QStringList{cannotOpen}
                                 << QByteArray();
        QTest::newRow("no bytes") << QByteArray() << 0 << QStringList{empty} << QByteArray();
        QTest::newRow("short count")
            << QByteArray("\x01\x00", 2) << 0 << QStringList{empty} << QByteArray("\x01\x00", 2);
        QTest::newRow("count 0") << FileWith(0, 2) << 0 << QStringList{empty} << FileWith(0, 2);
        QTest::newRow("count -1") << FileWith(-1, 2) << 0 << QStringList{empty} << FileWith(-1, 2);
        // 4 + 34 + 9 = 47 bytes: count 5, two whole records and 9 bytes of a third; the test
        // expects the two whole records kept and no box.
        QTest::newRow("fewer records than counted, one cut short")
            << FileWith(5, 3).left(4 + 17 * 2 + 9) << 2 << QStringList()
            << FileWith(5, 3).left(4 + 17 * 2 + 9);
        // With 62 records the test expects the first 60 kept and two limit boxes, one for each
        // record beyond those 60.
        QTest::newRow("62 records") << FileWith(62, 62) << 60 << twoFull << FileWith(62, 62);
    }

    void loadMessages() {
        QFETCH(QByteArray, file);
        QFETCH(int, records);
        QFETCH(QStringList, boxes);
        QFETCH(QByteArray, fileAfter);
        // The calibration of 0.5 ... 200 a.m.u. covers every mass FileWith produces, so no
        // calibration box mixes into the expected list.
        Calibrate(0.5f, 200, 1);
        if (file != "(missing)")
            WriteFile(file);
        ScopedMessageRecorder messages;
        QVERIFY(LoadNullLineTable());
        QCOMPARE(Texts(messages.recorder.boxes), boxes);
        for (const Box& box : messages.recorder.boxes) {
            const bool full = box.text.startsWith(QStringLiteral("Превышен"));
            // The limit box has its own caption and Plain kind; every other box here is a Warning
            // under the read caption.
            QCOMPARE(box.caption, full ? QStringLiteral("Нулевая линия") : kReadCaption);
            QCOMPARE(box.kind, full ? MessageKind::Plain : MessageKind::Warning);
        }
        QCOMPARE(int(NullLineCount()), records);
        if (records > 0) // the records kept are the first ones, in file order
            QCOMPARE(NullLineAt(records - 1).StartMass(), float(records));
        QCOMPARE(ReadFile(), fileAfter); // loading never rewrites the file
    }

    void fileCannotBeCreated() {
        // Points the work directory at a subdirectory that does not exist, so the file can neither
        // be opened nor created there.
        SetWorkDir(QDir(dir_->path()).filePath(QStringLiteral("gone")));
        ScopedMessageRecorder messages;
        QVERIFY(!LoadNullLineTable());
        QCOMPARE(Texts(messages.recorder.boxes),
                 (QStringList{QStringLiteral("Не удается открыть файл нулевой линии!\n Файл будет "
                                             "создан заново."),
                              QStringLiteral("Не удается создать файл нулевой линии!")}));
        QCOMPARE(messages.recorder.boxes.at(1).caption, kReadCaption);

        // Clearing the recorded boxes leaves only what the save reports.
        messages.recorder.boxes.clear();
        QVERIFY(!SaveNullLineTable());
        QCOMPARE(messages.recorder.boxes.size(), 1);
        QCOMPARE(BoxFields(messages.recorder.boxes.at(0)),
                 (TBoxFields{MessageKind::Warning, QStringLiteral("Запись файла нулевой линии"),
                             QStringLiteral("Не удается создать файл нулевой линии!")}));
    }

    // Insert clamps its index, change and delete leave a missing record alone, move exchanges
    // two records and names the row the selection follows to.
    void indexRules() {
        Calibrate(0.5f, 200, 1);
        ScopedMessageRecorder messages;
        // An index of -5 inserts at the front, and 99 appends after the last record.
        QVERIFY(InsertNullLine(-5, 2, 3, 1));  // [2]
        QVERIFY(InsertNullLine(99, 4, 5, 1));  // [2, 4]
        QVERIFY(InsertNullLine(1, 6, 7, 0));   // [2, 6, 4]
        // Change with index -1 replaces row 0, while index 3 on three rows, like Delete(3),
        // changes nothing and still returns true.
        QVERIFY(ChangeNullLine(-1, 8, 9, 1));  // [8, 6, 4]
        QVERIFY(ChangeNullLine(3, 10, 11, 1)); // nothing
        QVERIFY(DeleteNullLine(3));            // nothing
        auto starts = [] {
            QList<float> out;
            for (int i = 0; i < int(NullLineCount()); ++i)
                out.append(NullLineAt(i).StartMass());
            return out;
        };
        QCOMPARE(starts(), (QList<float>{8, 6, 4}));

        int row = -1;
        // Moving the first row up or the last row down fails and leaves the row argument as it
        // was, -1.
        QVERIFY(!MoveNullLine(0, true, &row));
        QVERIFY(!MoveNullLine(2, false, &row));
        QCOMPARE(row, -1);
        // Moving row 0 down swaps it with row 1 and reports 1 as the row the selection follows to.
        QVERIFY(MoveNullLine(0, false, &row));
        QCOMPARE(row, 1);
        QCOMPARE(starts(), (QList<float>{6, 8, 4}));
        QVERIFY(DeleteNullLine(1));
        QCOMPARE(starts(), (QList<float>{6, 4}));
        // With two rows left, index 2 is past the end and gives code 0.
        QCOMPARE(NullLineStartCode(2), 0); // no such record
        QVERIFY(messages.recorder.boxes.isEmpty());
        // None of the table operations saves, so the helper still reports the file as absent.
        QCOMPARE(ReadFile(), QByteArray("(missing)")); // no operation writes the file itself
    }

    // The demonstration null line needs the demonstration calibration, loads without a box and
    // never replaces an operator's file.
    void demoTableOnlyWhereThereIsNone() {
        // Without the demonstration calibration, seeding the null line refuses and creates no
        // file.
        QVERIFY(!SeedDemoNullLineTable());
        QCOMPARE(ReadFile(), QByteArray("(missing)"));
        QVERIFY(SeedDemoCalibrTable());
        QVERIFY(SeedDemoNullLineTable());
        // Seeding writes only the file; the table stays empty until LoadNullLineTable reads it.
        QCOMPARE(NullLineCount(), 0u);
        ScopedMessageRecorder messages;
        // The calibration is loaded first, so the null line's codes can be computed without a
        // calibration box.
        QVERIFY(LoadCalibrTable());
        QVERIFY(LoadNullLineTable());
        QVERIFY(messages.recorder.boxes.isEmpty());
        QCOMPARE(NullLineCount(), 1u);
        QCOMPARE(NullLineSubtract(0), quint8(0));
        QVERIFY(NullLineEndCode(0) > NullLineStartCode(0));
        const QByteArray own = ReadFile();
        // Once a file exists, seeding refuses, and the file keeps its bytes.
        QVERIFY(!SeedDemoNullLineTable());
        QCOMPARE(ReadFile(), own);
    }
};

QTEST_GUILESS_MAIN(TestNullLineTable)
#include "tst_null_line_table.moc"
