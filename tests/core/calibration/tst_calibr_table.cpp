/*
 * Checks the global calibration table and its file CalibrData.dat in the work directory: a
 * little-endian 32-bit count followed by 56-byte records. Loading recomputes start and end codes
 * from the masses and scale, drops records without a start code, corrects an end that is not above
 * the start and stops at 30 records. Inserting, changing, moving and deleting keep the same rules
 * and clamp or refuse indexes. A save that fails leaves the old file, and the demonstration table
 * is written only where no file exists. Every slot gets its own work directory and an emptied
 * table, and a recorder catches message boxes so their kind, caption and text can be compared.
 */
#include "BoxFields.h"
#include "FileBytes.h"
#include "ScopedWorkDir.h"
#include "core/calibration/CalibrTable.h"
#include "core/calibration/DemoCalibrTable.h"
#include "core/files/WorkDir.h"
#include "core/message/MessageService.h"
#include "core/text/LittleEndian.h"

#include <QDir>
#include <QFile>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {

// Captions and texts the table's message boxes must carry.
const QString kTableCaption = QStringLiteral("Калибровка");
const QString kReadCaption = QStringLiteral("Чтение файла калибровки");
const QString kWriteCaption = QStringLiteral("Запись файла калибровки");
const QString kFileEmpty = QStringLiteral("Файл калибровки пуст!");
const QString kCannotCreate = QStringLiteral("Не удается создать файл калибровки!");

// A range with the window's constants and the given masses.
bool Insert(int index, float startMass, float endMass, float massScale = 1.0f,
            quint32 color = 0xFF) {
    // The amplitudes are made proportional to the masses. Lambda, delay, reserved word, counting
    // time, resolution 1024 and base increment -100 are fixed.
    return InsertCalibr(index, startMass, startMass * 0.007237164f, endMass, endMass * 0.007237164f,
                        0.164f, 2.0f, 65535, 0.3f, massScale, 1024, -100, color);
}

// One raw record as it lies in the file; its codes are deliberately wrong, a reader must
// recompute them.
QByteArray RawRecord(float startMass, float endMass) {
    // Besides the masses only the amplitudes are set; every other field keeps TCalibrData's
    // default.
    TCalibrData d;
    d.SetStartMass(startMass);
    d.SetEndMass(endMass);
    d.SetStartAmplitude(1.0f);
    d.SetEndAmplitude(2.0f);
    TCalibrData::Record r = d.ToRecord();
    // Offset 4 is StartCode and offset 16 is EndCode in the 56-byte layout traced in
    // handWrittenFileLoadsToKnownFields.
    WriteLE<quint32>(r.data() + 4, 3333);
    WriteLE<quint32>(r.data() + 16, 7);
    return QByteArray(reinterpret_cast<const char*>(r.data()), r.size());
}

// The count written may differ from the records that follow. Record k has masses k + 1 ... k + 2,
// so its start mass tells its place.
QByteArray FileWith(qint32 count, int records) {
    QByteArray bytes;
    AppendLE<qint32>(bytes, count);
    for (int k = 0; k < records; ++k)
        bytes += RawRecord(1.0f + k, 2.0f + k);
    return bytes;
}

QString FilePath() {
    return WorkFilePath("CalibrData.dat");
}

// Delegates to the global helper of the same name with the work-directory path; the :: prefix
// keeps the call from reaching this function again.
void WriteFile(const QByteArray& bytes) {
    ::WriteFile(FilePath(), bytes);
}

// Reads through the global helper, qualified with :: for the same reason as WriteFile.
QByteArray ReadFile() {
    return ::ReadFile(FilePath(), QByteArray());
}

} // namespace

class TestCalibrTable : public QObject {
    Q_OBJECT

private slots:
    // The table is global and loads from the work directory, so each slot gets a fresh directory
    // and an emptied table.
    void init() {
        dir_ = std::make_unique<ScopedWorkDir>();
        QVERIFY(dir_->isValid());
        ClearCalibrTable();
    }

    void missingFileIsCreatedEmpty() {
        ScopedMessageRecorder messages;
        // A missing file is not a failure: load returns true, warns once and creates a zero-length
        // file.
        QVERIFY(LoadCalibrTable());
        QCOMPARE(messages.recorder.boxes.size(), 1);
        const auto box = messages.recorder.boxes.first();
        QCOMPARE(
            BoxFields(box),
            (TBoxFields{MessageKind::Warning, kReadCaption,
                        QStringLiteral(
                            "Не удается открыть файл калибровки!\n Файл будет создан заново.")}));
        QCOMPARE(CalibrCount(), 0u);
        QVERIFY(QFile::exists(FilePath()));
        QCOMPARE(QFileInfo(FilePath()).size(), 0);

        QVERIFY(SaveCalibrTable());
        // Even an empty table saves its count, as four zero bytes.
        QCOMPARE(ReadFile(), QByteArray("\0\0\0\0", 4));
    }

    // A file written by hand from the record layout (not by this program): one range, the stored
    // codes left at 0, which reading recomputes from the masses.
    void handWrittenFileLoadsToKnownFields() {
        // The length is passed explicitly because the bytes hold zeros that would end a C string.
        // Each field is little-endian, so the colour bytes 40 80 FF 00 read as 0x00FF8040.
        const QByteArray bytes("\x01\x00\x00\x00"  // count 1
                               "\x00\x00\x20\x41"  // StartMass 10.0
                               "\x00\x00\x00\x00"  // StartCode (recomputed)
                               "\x00\x00\x00\x3F"  // StartAmplitude 0.5
                               "\x00\x00\xA0\x41"  // EndMass 20.0
                               "\x00\x00\x00\x00"  // EndCode (recomputed)
                               "\x00\x00\x80\x3F"  // EndAmplitude 1.0
                               "\x00\x00\x80\x3E"  // Lambda 0.25
                               "\x00\x00\x00\x40"  // DelayTime 2.0
                               "\xFF\xFF\x00\x00"  // ReservedWord 65535
                               "\x00\x00\xC0\x3F"  // RegistrationTime 1.5
                               "\x00\x00\x80\x3F"  // MassScale 1.0
                               "\x00\x08\x00\x00"  // VisualResolution 2048
                               "\xFB\xFF\xFF\xFF"  // BaseIncrement -5
                               "\x40\x80\xFF\x00", // GroupColor: red 0x40, green 0x80, blue 0xFF
                               4 + 56);
        WriteFile(bytes);
        ScopedMessageRecorder messages;
        QVERIFY(LoadCalibrTable());
        QVERIFY(messages.recorder.boxes.isEmpty());
        QCOMPARE(CalibrCount(), 1u);
        const TCalibrData& r = CalibrAt(0);
        QCOMPARE(r.StartMass(), 10.0f);
        QCOMPARE(r.StartCode(), 204u); // trunc(10 * 20.48)
        QCOMPARE(r.StartAmplitude(), 0.5f);
        QCOMPARE(r.EndMass(), 20.0f);
        QCOMPARE(r.EndCode(), 409u); // trunc(20 * 20.48)
        QCOMPARE(r.EndAmplitude(), 1.0f);
        QCOMPARE(r.Lambda(), 0.25f);
        QCOMPARE(r.DelayTime(), 2.0f);
        QCOMPARE(r.ReservedWord(), 65535u);
        QCOMPARE(r.RegistrationTime(), 1.5f);
        QCOMPARE(r.MassScale(), 1.0f);
        QCOMPARE(r.VisualResolution(), 2048);
        QCOMPARE(r.BaseIncrement(), -5);
        QCOMPARE(r.GroupColor(), 0x00FF8040u);
    }

    // Fewer than four bytes, a zero count and a negative count all count as an empty file: zero
    // records, one warning, and load still returns true.
    void emptyFile_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("no bytes") << QByteArray();
        QTest::newRow("three bytes") << QByteArray("\5\0\0", 3);
        // The record after a zero count is not read.
        QTest::newRow("count 0 with a record") << FileWith(0, 1);
        QTest::newRow("negative count") << FileWith(-2, 2);
    }
    void emptyFile() {
        QFETCH(QByteArray, bytes);
        WriteFile(bytes);
        ScopedMessageRecorder messages;
        QVERIFY(LoadCalibrTable());
        QCOMPARE(CalibrCount(), 0u);
        QCOMPARE(messages.recorder.boxes.size(), 1);
        QCOMPARE(BoxFields(messages.recorder.boxes.first()),
                 (TBoxFields{MessageKind::Warning, kReadCaption, kFileEmpty}));
    }

    // A count larger than the records present takes the whole records and ignores a torn one.
    void shortFileTakesWholeRecords() {
        // A count of 5 with three whole records and a 20-byte fragment loads the three and shows
        // nothing.
        WriteFile(FileWith(5, 3) + QByteArray(20, '\1'));
        ScopedMessageRecorder messages;
        QVERIFY(LoadCalibrTable());
        QCOMPARE(CalibrCount(), 3u);
        QVERIFY(messages.recorder.boxes.isEmpty());
        QCOMPARE(CalibrAt(2).StartMass(), 3.0f);
    }

    void recordsPastTheLimitAreDropped() {
        // 32 records against the limit of 30: the first 30 are kept, and each of the two others
        // brings its own limit box.
        WriteFile(FileWith(32, 32));
        ScopedMessageRecorder messages;
        QVERIFY(LoadCalibrTable());
        QCOMPARE(CalibrCount(), 30u);
        QCOMPARE(CalibrAt(29).StartMass(), 30.0f);
        QCOMPARE(messages.recorder.boxes.size(), 2);
        for (const auto& box : messages.recorder.boxes) {
            QCOMPARE(BoxFields(box), (TBoxFields{MessageKind::Plain, kTableCaption,
                                                 QStringLiteral("Превышен лимит записей!")}));
        }
    }

    // Stored codes are ignored, records without a start mass vanish without a word, and the
    // end corrections apply to what the file holds.
    void readingRecomputesAndCorrects() {
        QByteArray bytes;
        AppendLE<qint32>(bytes, 3);
        bytes += RawRecord(10.0f, 20.0f);
        // Start mass 0 gives start code 0, so this record is dropped without a box.
        bytes += RawRecord(0.0f, 20.0f);
        QByteArray bad = RawRecord(50.0f, 20.0f); // end below start
        // Offset 40 is MassScale.
        WriteLE<float>(bad.data() + 40, 2.0f);    // mass scale 2
        bytes += bad;
        WriteFile(bytes);

        ScopedMessageRecorder messages;
        QVERIFY(LoadCalibrTable());
        QVERIFY(messages.recorder.boxes.isEmpty());
        QCOMPARE(CalibrCount(), 2u);
        QCOMPARE(CalibrStartCode(0), 204u); // trunc(10 * 20.48)
        QCOMPARE(CalibrEndCode(0), 409u);
        // After the drop the third file record is index 1. Its end lies below its start, so the
        // end mass becomes start + 0.05 and its end code 513 lies one above the start code.
        QCOMPARE(CalibrStartCode(1), 512u); // trunc(50 * 20.48 / 2)
        QCOMPARE(CalibrEndCode(1), 513u);
        QCOMPARE(CalibrAt(1).EndMass(), float(50.0f + 0.05));
    }

    // In every row the end code is at least one above the start code. Only the row whose start is
    // already 4095 gets an end above 4095, since 200 x 20.48 = 4096 is stored as 4095.
    void insertCorrectsTheEnd_data() {
        QTest::addColumn<float>("startMass");
        QTest::addColumn<float>("endMass");
        QTest::addColumn<unsigned>("startCode");
        QTest::addColumn<unsigned>("endCode");
        QTest::addColumn<float>("storedEnd");
        QTest::newRow("end equal to start") << 5.0f << 5.0f << 102u << 103u << float(5.0f + 0.05);
        QTest::newRow("end below start") << 5.0f << 1.0f << 102u << 103u << float(5.0f + 0.05);
        // 0.05 x 20.48 = 1.02, a start that still gets code 1.
        QTest::newRow("smallest start") << 0.05f << 2.0f << 1u << 40u << 2.0f;
        QTest::newRow("end at 200") << 100.0f << 200.0f << 2048u << 4095u << 200.0f;
        QTest::newRow("start at the last code") << 199.97f << 200.0f << 4095u << 4096u << 200.0f;
    }
    void insertCorrectsTheEnd() {
        QFETCH(float, startMass);
        QFETCH(float, endMass);
        QVERIFY(Insert(0, startMass, endMass));
        const TCalibrData& d = CalibrAt(0);
        QTEST(d.StartCode(), "startCode");
        QTEST(d.EndCode(), "endCode");
        QTEST(d.EndMass(), "storedEnd");
        QCOMPARE(d.StartMass(), startMass);
    }

    // Each row is refused: a start mass at or below 0, 0.04 x 20.48 = 0.82 truncated to code 0, or
    // scale 0.
    void insertRefusesWithoutAStartCode_data() {
        QTest::addColumn<float>("startMass");
        QTest::addColumn<float>("massScale");
        QTest::newRow("start mass 0") << 0.0f << 1.0f;
        QTest::newRow("negative start mass") << -3.0f << 1.0f;
        QTest::newRow("start code 0") << 0.04f << 1.0f;
        QTest::newRow("scale 0") << 5.0f << 0.0f;
    }
    void insertRefusesWithoutAStartCode() {
        QFETCH(float, startMass);
        QFETCH(float, massScale);
        ScopedMessageRecorder messages;
        QVERIFY(Insert(0, 1.0f, 2.0f));
        // The refusal is silent and leaves the existing record in place.
        QVERIFY(!Insert(0, startMass, 10.0f, massScale));
        QCOMPARE(CalibrCount(), 1u);
        QCOMPARE(CalibrAt(0).StartMass(), 1.0f);
        QVERIFY(messages.recorder.boxes.isEmpty());
    }

    void insertPositions() {
        for (int k = 0; k < 4; ++k)
            QVERIFY(Insert(int(CalibrCount()), 10.0f * (k + 1), 10.0f * (k + 1) + 5));
        // Index 2 inserts before the record that was there and shifts 30 and 40 along.
        QVERIFY(Insert(2, 100.0f, 105.0f));
        const float expected[] = {10, 20, 100, 30, 40};
        QCOMPARE(CalibrCount(), 5u);
        for (int i = 0; i < 5; ++i)
            QCOMPARE(CalibrAt(i).StartMass(), expected[i]);

        // A negative index inserts at the front, and an index past the end appends, here as index
        // 6.
        QVERIFY(Insert(-4, 1.0f, 2.0f));
        QCOMPARE(CalibrAt(0).StartMass(), 1.0f);
        QVERIFY(Insert(99, 150.0f, 160.0f));
        QCOMPARE(CalibrAt(6).StartMass(), 150.0f);
    }

    void fullTableRefusesAnInsert() {
        // kCalibrTableLimit is the 30 checked below.
        for (int k = 0; k < kCalibrTableLimit; ++k)
            QVERIFY(Insert(k, 1.0f + k, 1.5f + k));
        ScopedMessageRecorder messages;
        // A full table refuses even an insert at index 0 with one plain box and keeps its first
        // record.
        QVERIFY(!Insert(0, 100.0f, 101.0f));
        QCOMPARE(CalibrCount(), 30u);
        QCOMPARE(CalibrAt(0).StartMass(), 1.0f);
        QCOMPARE(messages.recorder.boxes.size(), 1);
        QCOMPARE(BoxFields(messages.recorder.boxes.first()),
                 (TBoxFields{MessageKind::Plain, kTableCaption,
                             QStringLiteral("Превышен лимит записей!")}));
    }

    void changeRewritesAndStopsAtARefusal() {
        QVERIFY(Insert(0, 10.0f, 20.0f));
        QVERIFY(Insert(1, 30.0f, 40.0f));

        // A negative index changes record 0. Start and end 12 give start code 245 = trunc(245.76)
        // and a corrected end with code 246.
        QVERIFY(ChangeCalibr(-3, 12.0f, 0.5f, 12.0f, 0.6f, 0.2f, 1.0f, 7, 0.4f, 1.0f, 2048, 3,
                             0x00FF00));
        const TCalibrData& first = CalibrAt(0);
        QCOMPARE(first.StartCode(), 245u);
        QCOMPARE(first.EndCode(), 246u);
        QCOMPARE(first.EndMass(), float(12.0f + 0.05));
        QCOMPARE(first.ReservedWord(), 7u);
        QCOMPARE(first.VisualResolution(), 2048);
        QCOMPARE(first.GroupColor(), 0x00FF00u);

        // A start mass too small for a code: the mass and amplitude are written, then the
        // refused start code stops the rest.
        QVERIFY(!ChangeCalibr(1, 0.04f, 0.9f, 50.0f, 3.0f, 0.3f, 1.0f, 1, 1.0f, 1.0f, 3072, 0, 1));
        const TCalibrData& second = CalibrAt(1);
        QCOMPARE(second.StartMass(), 0.04f);
        QCOMPARE(second.StartAmplitude(), 0.9f);
        // 614 = trunc(30 x 20.48) is the old start code; the fields after it, end mass and
        // resolution among them, keep their old values.
        QCOMPARE(second.StartCode(), 614u);
        QCOMPARE(second.EndMass(), 40.0f);
        QCOMPARE(second.VisualResolution(), 1024);

        // Index 2 equals the count: the call returns true but appends nothing.
        QVERIFY(ChangeCalibr(2, 1.0f, 1, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1));
        QCOMPARE(CalibrCount(), 2u);
    }

    void deleteAndMove() {
        for (int k = 0; k < 4; ++k)
            QVERIFY(Insert(k, 10.0f * (k + 1), 10.0f * (k + 1) + 5));
        int row = -7;
        // Moving the first row up, the last down, or an index outside 0 ... 3 fails and leaves row
        // untouched.
        QVERIFY(!MoveCalibr(0, true, &row));
        QVERIFY(!MoveCalibr(3, false, &row));
        QVERIFY(!MoveCalibr(-1, false, &row));
        QVERIFY(!MoveCalibr(4, true, &row));
        QCOMPARE(row, -7);

        // Moving row 1 down swaps it with row 2 and reports 2, giving 10, 30, 20, 40; moving row 3
        // up then gives 10, 30, 40, 20.
        QVERIFY(MoveCalibr(1, false, &row));
        QCOMPARE(row, 2);
        QVERIFY(MoveCalibr(3, true, &row));
        QCOMPARE(row, 2);
        const float moved[] = {10, 30, 40, 20};
        for (int i = 0; i < 4; ++i)
            QCOMPARE(CalibrAt(i).StartMass(), moved[i]);

        // Deleting row 1 leaves 10, 40, 20. The indexes -1 and 3 are out of range for three rows,
        // yet both deletes return true and remove nothing.
        QVERIFY(DeleteCalibr(1));
        QVERIFY(DeleteCalibr(-1));
        QVERIFY(DeleteCalibr(3));
        const float left[] = {10, 40, 20};
        QCOMPARE(CalibrCount(), 3u);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(CalibrAt(i).StartMass(), left[i]);

        ClearCalibrTable();
        // On an empty table delete still returns true, move fails and the start code of a missing
        // row reads 0.
        QVERIFY(DeleteCalibr(0));
        QVERIFY(!MoveCalibr(0, false, &row));
        QCOMPARE(CalibrStartCode(0), 0u);
    }

    void saveLoadRoundTrip() {
        // Values at the edges of their fields: counting time 255000, reserved word 12345, a colour
        // with every bit set.
        QVERIFY(InsertCalibr(0, 1.5f, 0.0108f, 8.25f, 0.0597f, 0.164f, 2.0f, 65535, 0.3f, 1.0f,
                             1024, -100, 0x123456));
        QVERIFY(InsertCalibr(1, 20.0f, 0.15f, 44.0f, 0.32f, 1.999f, 0.015f, 12345, 255000.0f, 2.0f,
                             3072, 100, 0xFFFFFFFF));
        QVERIFY(SaveCalibrTable());
        const QByteArray saved = ReadFile();
        // Four bytes of count and 56 per record.
        QCOMPARE(saved.size(), 4 + 2 * 56);
        QCOMPARE(ReadLE<qint32>(saved.constData()), 2);
        // The second record, field by field at its offsets.
        const char* r = saved.constData() + 4 + 56;
        QCOMPARE(ReadLE<float>(r + 0), 20.0f);
        // At mass scale 2, 204 = trunc(20 x 20.48 / 2) and 450 = trunc(44 x 20.48 / 2).
        QCOMPARE(ReadLE<quint32>(r + 4), 204u);
        QCOMPARE(ReadLE<quint32>(r + 16), 450u);
        QCOMPARE(ReadLE<quint32>(r + 32), 12345u);
        QCOMPARE(ReadLE<float>(r + 36), 255000.0f);
        QCOMPARE(ReadLE<float>(r + 40), 2.0f);
        QCOMPARE(ReadLE<qint32>(r + 44), 3072);
        QCOMPARE(ReadLE<qint32>(r + 48), 100);
        QCOMPARE(ReadLE<quint32>(r + 52), 0xFFFFFFFFu);

        ClearCalibrTable();
        ScopedMessageRecorder messages;
        QVERIFY(LoadCalibrTable());
        QVERIFY(messages.recorder.boxes.isEmpty());
        QCOMPARE(CalibrCount(), 2u);
        QCOMPARE(CalibrAt(1).MassScale(), 2.0f);
        QCOMPARE(CalibrAt(1).ReservedWord(), 12345u);
        QVERIFY(SaveCalibrTable());
        // Loading and saving again reproduces the first file byte for byte.
        QCOMPARE(ReadFile(), saved);
    }

    // A corrected end mass brings its own code, so the range reads back unchanged.
    void correctedEndKeepsItsCodesAcrossSaveAndLoad_data() {
        QTest::addColumn<float>("startMass");
        QTest::addColumn<float>("massScale");
        QTest::addColumn<unsigned>("endCode");
        // 4.930664 * 20.48 = 100.98: its end mass 4.980664 is code 102, two above the start.
        QTest::newRow("end code two above the start") << 4.930664f << 1.0f << 102u;
        // 1.05 * 20.48 / 0.1 = 215.04.
        QTest::newRow("scale 0.1") << 1.0f << 0.1f << 215u;
    }
    void correctedEndKeepsItsCodesAcrossSaveAndLoad() {
        QFETCH(float, startMass);
        QFETCH(float, massScale);
        // An end equal to the start forces the correction, whose code must come out the same when
        // load recomputes it.
        QVERIFY(Insert(0, startMass, startMass, massScale));
        QTEST(CalibrEndCode(0), "endCode");
        const TCalibrData::Record before = CalibrAt(0).ToRecord();
        QVERIFY(SaveCalibrTable());
        ClearCalibrTable();
        QVERIFY(LoadCalibrTable());
        QCOMPARE(CalibrCount(), 1u);
        // Whole 56-byte records are compared, so every field, codes included, must survive.
        QVERIFY(CalibrAt(0).ToRecord() == before);
    }

    // A save that cannot be completed leaves the previous file whole.
    void failedSaveKeepsTheOldFile() {
        QVERIFY(Insert(0, 10.0f, 20.0f));
        QVERIFY(Insert(1, 30.0f, 40.0f));
        QVERIFY(SaveCalibrTable());
        const QByteArray before = ReadFile();
        for (int k = 0; k < 4; ++k)
            QVERIFY(Insert(2 + k, 50.0f + k, 50.5f + k));

        // The disk fills up in the middle of the new file.
        ScopedMessageRecorder messages;
        rlimit old{};
        // The file-size limit drops to 200 bytes while the new file needs 4 + 6 x 56 = 340. The
        // old two-record file of 116 bytes was written before the limit.
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        // Ignoring SIGXFSZ makes the oversize write fail with an error instead of ending the
        // process.
        const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = old;
        small.rlim_cur = 200;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool saved = SaveCalibrTable();
        // The limit and the handler are restored before any check, so a failing check cannot leave
        // them in force.
        setrlimit(RLIMIT_FSIZE, &old);
        std::signal(SIGXFSZ, oldHandler);

        QVERIFY(!saved);
        QCOMPARE(ReadFile(), before);
        QCOMPARE(messages.recorder.boxes.size(), 1);
        QCOMPARE(BoxFields(messages.recorder.boxes.first()),
                 (TBoxFields{MessageKind::Warning, kWriteCaption, kCannotCreate}));
        // Only the table file remains: the failed save leaves no partial or extra file in the work
        // directory.
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{"CalibrData.dat"});

        // The file's place is taken by a folder: nothing can be created there.
        QVERIFY(QFile::remove(FilePath()));
        QVERIFY(QDir(dir_->path()).mkdir("CalibrData.dat"));
        // A folder in the file's place makes the save fail with a second write-caption box, and
        // the folder stays.
        QVERIFY(!SaveCalibrTable());
        QCOMPARE(messages.recorder.boxes.size(), 2);
        QCOMPARE(messages.recorder.boxes.last().caption, kWriteCaption);
        QVERIFY(QFileInfo(FilePath()).isDir());
    }

    // The demonstration table is written through the table's own save into a folder without a
    // table, and never over an operator's table.
    void demoTableOnlyWhereThereIsNone() {
        // Seeding writes the file without loading it, so the table stays empty until
        // LoadCalibrTable.
        QVERIFY(SeedDemoCalibrTable());
        QCOMPARE(CalibrCount(), 0u);
        ScopedMessageRecorder messages;
        QVERIFY(LoadCalibrTable());
        QVERIFY(messages.recorder.boxes.isEmpty());
        QCOMPARE(CalibrCount(), 5u);
        QCOMPARE(CalibrAt(0).StartMass(), 11.5f);
        QCOMPARE(CalibrAt(4).EndMass(), 72.5f);
        for (int i = 0; i < 5; ++i) {
            QCOMPARE(CalibrAt(i).ReservedWord(), 65535u);
            QVERIFY(CalibrAt(i).EndCode() > CalibrAt(i).StartCode());
        }
        // Every whole m/z of 12-19, 26-34, 38-46, 56-58 and 72 is scanned with its peak's flanks,
        // and nothing between those groups.
        auto covered = [](double mass) {
            // A mass counts as covered when one range holds it with 0.5 to spare on both sides.
            for (int i = 0; i < 5; ++i)
                if (CalibrAt(i).StartMass() <= mass - 0.5 && mass + 0.5 <= CalibrAt(i).EndMass())
                    return true;
            return false;
        };
        // Every m/z from 10 to 75 is checked, so the gaps between the groups are tested too.
        for (int mz = 10; mz <= 75; ++mz) {
            const bool wanted = (mz >= 12 && mz <= 19) || (mz >= 26 && mz <= 34) ||
                                (mz >= 38 && mz <= 46) || (mz >= 56 && mz <= 58) || mz == 72;
            QVERIFY2(covered(mz) == wanted, qPrintable(QStringLiteral("m/z %1").arg(mz)));
        }

        ClearCalibrTable();
        QVERIFY(Insert(0, 60.0f, 70.0f));
        QVERIFY(SaveCalibrTable());
        ClearCalibrTable();
        const QByteArray own = ReadFile();
        // With a table file already present, seeding refuses and leaves the file byte for byte.
        QVERIFY(!SeedDemoCalibrTable());
        QCOMPARE(ReadFile(), own);
    }

private:
    // Recreated in init, so each slot runs in its own directory.
    std::unique_ptr<ScopedWorkDir> dir_;
};

QTEST_GUILESS_MAIN(TestCalibrTable)
#include "tst_calibr_table.moc"
