// The logging ranges table: the field rules of a range, the codes computed through the
// calibration, the table's edits and limit, the grid texts, and ktd.dat read from a hand-written
// record and written back.
#include "BoxFields.h"
#include "FileBytes.h"
#include "ScopedWorkDir.h"
#include "core/calibration/CalibrTable.h"
#include "core/calibration/DemoCalibrTable.h"
#include "core/files/WorkDir.h"
#include "core/logging/DemoKarotTable.h"
#include "core/logging/LoggingTable.h"
#include "core/message/MessageService.h"
#include "core/text/LittleEndian.h"

#include <QFile>
#include <QTest>

#include <memory>

namespace {

// Caption expected on the box for a file whose count is 0 or that was just created empty.
const QString kReadCaption = QStringLiteral("Чтение файла настройки каротажа");

// One record as it lies in ktd.dat, written from the record's layout: "Метан", 16 ... 17.5 a.m.u.
// with wrong codes (9999 and 1), resolution 2048, embedding 1.5, colour red, percent 12.5,
// intensity 2, InKarot 1, InSum 0, Reserved 7.
QByteArray MethaneRecord() {
    // Field offsets in this 59-byte record: masses and codes at 0 to 15, resolution at 16, the
    // 20-byte name at 20, embedding at 40, colour at 44, percent at 48, intensity at 52, and the
    // three one-byte flags at 56. The edge-case rows and the save check patch fields at these
    // offsets.
    return QByteArray::fromHex("00008041"   // StartMass 16.0
                               "0f270000"   // StartCode 9999
                               "00008c41"   // EndMass 17.5
                               "01000000"   // EndCode 1
                               "00080000"   // Resolution 2048
                               "cce5f2e0ed" // Name "Метан" in Windows-1251
                               "000000000000000000000000000000"
                               "0000c03f" // Embedding 1.5
                               "ff000000" // Color
                               "00004841" // Percent 12.5
                               "00000040" // Intensity 2.0
                               "010007"); // InKarot, InSum, Reserved
}

// Writes a little-endian 32-bit count, then the records as given. The count need not match the
// records, so a count larger or smaller than the data can be tested.
QByteArray FileOf(qint32 count, const QList<QByteArray>& records) {
    QByteArray bytes;
    AppendLE<qint32>(bytes, count);
    for (const QByteArray& r : records)
        bytes += r;
    return bytes;
}

QString FilePath() {
    return WorkFilePath("ktd.dat");
}

// The global-scope call reaches the shared helper rather than this function, which would otherwise
// call itself.
void WriteFile(const QByteArray& bytes) {
    ::WriteFile(FilePath(), bytes);
}

QByteArray ReadFile() {
    return ::ReadFile(FilePath(), QByteArray());
}

// Every insert gets the same extras: embedding 1, colour 0xFF, InKarot and InSum 1, reserved 0.
bool Insert(int position, float startMass, float endMass, const QString& name = "Метан",
            qint32 resolution = 4096, float percent = 0.0f, float intensity = 0.0f) {
    return InsertKarotRecord(position, startMass, endMass, resolution, name, 1.0f, 0xFF, percent,
                             intensity, 1, 1, 0);
}

QStringList Names() {
    QStringList names;
    for (int i = 0; i < KarotCount(); ++i)
        names << KarotName(i);
    return names;
}

} // namespace

class TestLoggingTable : public QObject {
    Q_OBJECT

private slots:
    // A new work directory per test means ktd.dat starts absent, which missingOrEmptyFile depends
    // on. Both tables are emptied so no test sees another's ranges.
    void init() {
        dir_ = std::make_unique<ScopedWorkDir>();
        QVERIFY(dir_->isValid());
        ClearKarotTable();
        ClearCalibrTable();
        // 0.1 ... 300 a.m.u. with mass scale 1: code = trunc(mass * 20.48).
        QVERIFY(
            InsertCalibr(0, 0.1f, 0.0f, 300.0f, 1.0f, 0.164f, 1.0f, 65535, 1.0f, 1.0f, 4096, 0, 0));
    }

    void cleanup() { ClearKarotTable(); }

    // Each field's rule as inserting a range applies it.
    void insertAppliesTheFieldRules() {
        QVERIFY(Insert(0, 30.0f, 20.0f));
        // An end mass not above the start is replaced by the start plus 1.
        QCOMPARE(KarotAt(0).EndMass(), 31.0f);
        QCOMPARE(KarotStartCode(0), 614u); // trunc(30 * 20.48)
        QCOMPARE(KarotEndCode(0), 634u);   // 409 is not above 614: 614 + 20

        // The start mass 0.5 is raised to 1 and the end 300 is held at 250, but the start code
        // still comes from 0.5 (0.5 × 20.48 = 10.24). Resolution 1500 is not one of the kept
        // values and becomes 4096.
        QVERIFY(Insert(1, 0.5f, 300.0f, "x", 1500));
        QCOMPARE(KarotAt(1).StartMass(), 1.0f);
        QCOMPARE(KarotStartCode(1), 10u); // from 0.5, before the mass was held
        QCOMPARE(KarotAt(1).EndMass(), 250.0f);
        QCOMPARE(KarotEndCode(1), 4095u);
        QCOMPARE(KarotAt(1).Resolution(), 4096);

        for (qint32 kept : {1024, 2048, 3072}) {
            QVERIFY(Insert(2, 10.0f, 11.0f, "r", kept));
            QCOMPARE(KarotAt(2).Resolution(), kept);
            QVERIFY(DeleteKarotRecord(2));
        }

        // A refused percent or intensity leaves nothing behind, silently.
        ScopedMessageRecorder messages;
        // Percents 101 and -0.5 and intensity -1 are refused while 100.99 passes, so the percent
        // bound lies between 100.99 and 101. The accepted row at 0 pushes the earlier ones down.
        QVERIFY(!Insert(0, 10.0f, 11.0f, "p", 4096, 101.0f));
        QVERIFY(!Insert(0, 10.0f, 11.0f, "p", 4096, -0.5f));
        QVERIFY(!Insert(0, 10.0f, 11.0f, "i", 4096, 5.0f, -1.0f));
        QVERIFY(Insert(0, 10.0f, 11.0f, "ok", 4096, 100.99f, 0.0f));
        QCOMPARE(Names(), (QStringList{"ok", "Метан", "x"}));
        QVERIFY(messages.recorder.boxes.isEmpty());

        // The setters' own refusals and corrections.
        TKarrotData d;
        // SetPercent refuses NaN and keeps the old value. SetEmbedding reports success for 0 and
        // -1 but keeps 2, and SetStartMass accepts NaN and stores 1.
        QVERIFY(d.SetPercent(50.0f));
        QVERIFY(!d.SetPercent(qQNaN()));
        QCOMPARE(d.Percent(), 50.0f);
        QVERIFY(d.SetEmbedding(2.0f) && d.SetEmbedding(0.0f) && d.SetEmbedding(-1.0f));
        QCOMPARE(d.Embedding(), 2.0f);
        QVERIFY(d.SetStartMass(qQNaN()));
        QCOMPARE(d.StartMass(), 1.0f);
    }

    // The end code from the StartCode + 20 rule stays on the scale.
    void endCodeNearTheTopIsHeldAt4095() {
        // Two calibration ranges meet just below 200 a.m.u., so 199.95 still converts on the
        // first: trunc(199.95 × 20.48) = 4094, and 4094 + 20 is held at 4095.
        ClearCalibrTable();
        QVERIFY(InsertCalibr(0, 0.1f, 0.0f, 199.97f, 1.0f, 0.164f, 1.0f, 65535, 1.0f, 1.0f, 4096, 0,
                             0));
        QVERIFY(InsertCalibr(1, 199.98f, 0.0f, 250.0f, 1.0f, 0.164f, 1.0f, 65535, 1.0f, 2.0f, 4096,
                             0, 0));
        QVERIFY(Insert(0, 199.95f, 201.0f));
        QCOMPARE(KarotStartCode(0), 4094u);
        QCOMPARE(KarotEndCode(0), 4095u);
    }

    // A mass outside the calibration keeps the range out, with the lookup's box only.
    void uncalibratedMassIsRefused() {
        ClearCalibrTable();
        QVERIFY(
            InsertCalibr(0, 10.0f, 0.0f, 20.0f, 1.0f, 0.164f, 1.0f, 65535, 1.0f, 1.0f, 4096, 0, 0));
        ScopedMessageRecorder messages;
        // An end mass past the calibration and a start mass below it are each refused, with one
        // box apiece from the mass lookup.
        QVERIFY(!Insert(0, 15.0f, 25.0f));
        QVERIFY(!Insert(0, 5.0f, 15.0f));
        QCOMPARE(KarotCount(), 0);
        QCOMPARE(messages.recorder.boxes.size(), 2);
        QVERIFY(Insert(0, 10.0f, 20.0f));
        // A change to an uncalibrated end mass is refused the same way and leaves the row as it
        // was.
        QVERIFY(!ChangeKarotRecord(0, 15.0f, 30.0f, 4096, "n", 0, 1.0f, 1, 1));
        QCOMPARE(KarotAt(0).EndMass(), 20.0f);
    }

    void fullTableRefusesAnInsert() {
        // Fills the table to its limit. The refused extra insert at position 0 must not shift the
        // rows, so row 0 keeps the name "0".
        for (int k = 0; k < kKarotTableLimit; ++k)
            QVERIFY(Insert(k, 10.0f + k, 10.5f + k, QString::number(k)));
        ScopedMessageRecorder messages;
        QVERIFY(!Insert(0, 5.0f, 6.0f, "extra"));
        QCOMPARE(KarotCount(), kKarotTableLimit);
        QCOMPARE(KarotName(0), QStringLiteral("0"));
        QCOMPARE(messages.recorder.boxes.size(), 1);
        QCOMPARE(BoxFields(messages.recorder.boxes[0]),
                 (TBoxFields{MessageKind::Plain, QStringLiteral("Каротаж"),
                             QStringLiteral("Превышен лимит записей!")}));
    }

    void editsKeepOrderAndUntouchedFields() {
        QVERIFY(Insert(0, 10.0f, 11.0f, "b"));
        QVERIFY(Insert(0, 12.0f, 13.0f, "a"));
        // A position past the end appends.
        QVERIFY(Insert(99, 14.0f, 15.0f, "c", 4096, 40.0f, 3.0f));
        QCOMPARE(Names(), (QStringList{"a", "b", "c"}));

        // A change keeps percent, intensity and reserved, and an embedding not above 0.
        QVERIFY(ChangeKarotRecord(2, 20.0f, 21.0f, 1024, "c2", 0x123456, 0.0f, 0, 5));
        const TKarrotData& c = KarotAt(2);
        QCOMPARE(c.Name(), QStringLiteral("c2"));
        // trunc(20 × 20.48) = 409 and trunc(21 × 20.48) = 430; the embedding passed as 0 keeps the
        // earlier 1.
        QCOMPARE(c.StartCode(), 409u);
        QCOMPARE(c.EndCode(), 430u);
        QCOMPARE(c.Resolution(), 1024);
        QCOMPARE(c.Color(), 0x123456);
        QCOMPARE(c.Embedding(), 1.0f);
        QCOMPARE(c.Percent(), 40.0f);
        QCOMPARE(c.Intensity(), 3.0f);
        QCOMPARE(int(c.InKarot()), 0);
        QCOMPARE(int(c.InSum()), 5);
        // Index 3 is one past the last row, so the change is refused.
        QVERIFY(!ChangeKarotRecord(3, 20.0f, 21.0f, 1024, "x", 0, 1.0f, 1, 1));

        // Moves: the selection follows; the ends and bad directions change nothing.
        int row = -1;
        // Moving row 0 down swaps it with row 1 and writes the new row into the pointer. Moves off
        // either end then return true while leaving the order unchanged and the pointer at -1, and
        // direction 2 is refused.
        QVERIFY(MoveKarotRecord(0, int(KarotMove::Down), &row));
        QCOMPARE(row, 1);
        QCOMPARE(Names(), (QStringList{"b", "a", "c2"}));
        row = -1;
        QVERIFY(MoveKarotRecord(0, int(KarotMove::Up), &row));
        QVERIFY(MoveKarotRecord(2, int(KarotMove::Down), &row));
        QCOMPARE(row, -1);
        QVERIFY(!MoveKarotRecord(1, 2, &row));
        QCOMPARE(Names(), (QStringList{"b", "a", "c2"}));

        // Deleting an index past the end reports success and removes nothing.
        QVERIFY(DeleteKarotRecord(5));
        QVERIFY(DeleteKarotRecord(0));
        QCOMPARE(Names(), (QStringList{"a", "c2"}));

        // Reading past the table.
        QCOMPARE(KarotName(7), QString());
        // Out-of-range reads return an empty name or code 0 rather than failing.
        QCOMPARE(KarotStartCode(-1), 0u);
        QVERIFY(!SetKarotPercent(7, 1.0f));
        ClearKarotTable();
        // On an empty table a move still returns true, and the row pointer may be left out.
        QVERIFY(MoveKarotRecord(0, int(KarotMove::Up)));
    }

    void gridTextsAndEditorValues() {
        QVERIFY(InsertKarotRecord(0, 28.05f, 30.1239f, 2048, "Этан", 0.25f, 0xFF, 0, 0, 1, 2, 0));
        const QStringList texts = KarotGridTexts(0, QLocale(QLocale::Russian));
        // Masses are cut, not rounded, to three decimals: 28.05f is stored just below 28.05 and
        // shows 28,049, and 30.1239 shows 30,123. The grid reads InSum 2 as "Нет", while the
        // editor below maps it to the same choice as InKarot 1.
        QCOMPARE(texts, (QStringList{"28,049", "30,123", "2048", "Этан", "", "0,25", "", "", "Да",
                                     "Нет"}));
        const TKarotEditorValues v = KarotEditorValues(0);
        QCOMPARE(v.StartMass, 28.05f);
        QCOMPARE(v.Name, QStringLiteral("Этан"));
        QCOMPARE(v.InKarotChoice, 0);
        QCOMPARE(v.InSumChoice, 0); // any flag but 0 shows "Да" in the editor
    }

    // The hand-written record loads with its fields, its codes recomputed.
    void loadsHandWrittenRecord() {
        // The stored codes 9999 and 1 are ignored, because the codes are recomputed: trunc(16 ×
        // 20.48) = 327 and trunc(17.5 × 20.48) = 358.
        WriteFile(FileOf(1, {MethaneRecord()}));
        ScopedMessageRecorder messages;
        QVERIFY(LoadKarotTable());
        QVERIFY(messages.recorder.boxes.isEmpty());
        QCOMPARE(KarotCount(), 1);
        const TKarrotData& d = KarotAt(0);
        QCOMPARE(d.StartMass(), 16.0f);
        QCOMPARE(d.StartCode(), 327u);
        QCOMPARE(d.EndMass(), 17.5f);
        QCOMPARE(d.EndCode(), 358u);
        QCOMPARE(d.Resolution(), 2048);
        QCOMPARE(d.Name(), QStringLiteral("Метан"));
        QCOMPARE(d.Embedding(), 1.5f);
        QCOMPARE(d.Color(), 0xFF);
        QCOMPARE(d.Percent(), 12.5f);
        QCOMPARE(d.Intensity(), 2.0f);
        QCOMPARE(int(d.InKarot()), 1);
        QCOMPARE(int(d.InSum()), 0);
        QCOMPARE(int(d.Reserved()), 7);

        // Written back: the same bytes with the codes of the calibration.
        QVERIFY(SaveKarotTable());
        QByteArray expected = FileOf(1, {MethaneRecord()});
        // Offsets count the 4-byte header first, then StartCode at 4 and EndCode at 12 within the
        // record.
        WriteLE<quint32>(expected.data() + 4 + 4, 327);
        WriteLE<quint32>(expected.data() + 4 + 12, 358);
        QCOMPARE(ReadFile(), expected);
    }

    void loadEdgeCases_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("names");

        const QByteArray good = MethaneRecord();
        QByteArray percent150 = good;
        // Each bad row also gets its name's first byte changed, so a row wrongly kept would show
        // up as a different name.
        WriteLE<float>(percent150.data() + 48, 150.0f);
        percent150[20] = 'P';
        QByteArray intensityNegative = good;
        WriteLE<float>(intensityNegative.data() + 52, -1.0f);
        intensityNegative[20] = 'I';

        // A count larger than the records loads only what is there, without a box. An out-of-range
        // percent or intensity drops only that row, and a cut-off last record is dropped.
        QTest::newRow("count 5, 3 records")
            << FileOf(5, {good, good, good}) << QStringList{"Метан", "Метан", "Метан"};
        QTest::newRow("percent 150 and intensity -1 dropped")
            << FileOf(3, {percent150, good, intensityNegative}) << QStringList{"Метан"};
        QTest::newRow("partial last record")
            << FileOf(2, {good, good.left(30)}) << QStringList{"Метан"};
    }

    void loadEdgeCases() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, names);
        WriteFile(file);
        ScopedMessageRecorder messages;
        QVERIFY(LoadKarotTable());
        QVERIFY(messages.recorder.boxes.isEmpty());
        QCOMPARE(Names(), names);
    }

    void missingOrEmptyFile() {
        ScopedMessageRecorder messages;
        // With no file the load still succeeds: it warns, creates an empty ktd.dat, then reports
        // that file as empty.
        QVERIFY(LoadKarotTable());
        QCOMPARE(KarotCount(), 0);
        QVERIFY(QFile::exists(FilePath()));
        QCOMPARE(ReadFile(), QByteArray());
        QCOMPARE(messages.recorder.boxes.size(), 2);
        QCOMPARE(BoxFields(messages.recorder.boxes[0]),
                 (TBoxFields{MessageKind::Warning, QStringLiteral("Чтение файла каротажа"),
                             QStringLiteral(
                                 "Не удается открыть файл настройки каротажа!\n Файл будет создан "
                                 "заново.")}));
        QCOMPARE(messages.recorder.boxes[1].caption, kReadCaption);
        QCOMPARE(messages.recorder.boxes[1].text, QStringLiteral("Файл настройки каротажа пуст!"));

        // A count of 0 is empty too.
        WriteFile(FileOf(0, {MethaneRecord()}));
        QVERIFY(LoadKarotTable());
        QCOMPARE(KarotCount(), 0);
        // Only the empty-file box is added, and the record after a count of 0 is not read.
        QCOMPARE(messages.recorder.boxes.size(), 3);
        QCOMPARE(messages.recorder.boxes[2].text, QStringLiteral("Файл настройки каротажа пуст!"));
    }

    // 20 characters are stored without a terminator and come back whole; longer names are cut.
    void twentyCharacterName() {
        // Each of the 20 characters fits one byte, so the name fills its whole field. The
        // 23-character name is cut to the same 20 characters and reloads equal to the first.
        const QString name = QStringLiteral("Изобутан-нормбутан12");
        QCOMPARE(name.size(), 20);
        QVERIFY(Insert(0, 10.0f, 11.0f, name));
        QVERIFY(Insert(1, 10.0f, 11.0f, name + "XYZ"));
        QVERIFY(SaveKarotTable());
        const QByteArray bytes = ReadFile();
        QCOMPARE(bytes.size(), 4 + 2 * TKarrotData::kRecordSize);
        // Bytes 24 to 43 are the first record's name field, after the 4-byte header.
        QVERIFY(!bytes.mid(4 + 20, 20).contains('\0'));
        QCOMPARE(bytes.at(4 + 40), '\0'); // the embedding's first byte follows at once

        ClearKarotTable();
        QVERIFY(LoadKarotTable());
        QCOMPARE(Names(), (QStringList{name, name}));
    }

    // The demonstration ranges need the demonstration calibration and never replace an
    // operator's ktd.dat.
    void demoRangesOnlyWhereThereAreNone() {
        ClearCalibrTable();
        QVERIFY(!SeedDemoKarotTable()); // no calibration to convert the masses with
        QVERIFY(!QFile::exists(WorkFilePath(QStringLiteral("ktd.dat"))));

        // Seeding writes files only: after it succeeds, both in-memory tables stay empty until
        // they are loaded.
        QVERIFY(SeedDemoCalibrTable());
        QVERIFY(SeedDemoKarotTable());
        QCOMPARE(KarotCount(), 0);
        QCOMPARE(CalibrCount(), 0u);
        ScopedMessageRecorder messages;
        QVERIFY(LoadCalibrTable());
        QVERIFY(LoadKarotTable());
        QVERIFY(messages.recorder.boxes.isEmpty());
        QCOMPARE(Names(), (QStringList{"Метан", "Этан", "Пропан"}));
        for (int i = 0; i < KarotCount(); ++i) {
            QVERIFY(KarotEndCode(i) > KarotStartCode(i));
            QCOMPARE(KarotInKarot(i), quint8(1));
            QCOMPARE(KarotInSum(i), quint8(1));
        }

        const QByteArray own = ReadFile();
        // A second seed finds ktd.dat present, refuses, and leaves its bytes unchanged.
        QVERIFY(!SeedDemoKarotTable());
        QCOMPARE(ReadFile(), own);
    }

private:
    // Replaced in each init; the previous ScopedWorkDir is destroyed when the pointer takes the
    // new one.
    std::unique_ptr<ScopedWorkDir> dir_;
};

QTEST_GUILESS_MAIN(TestLoggingTable)
#include "tst_logging_table.moc"
