// "Экспорт в LAS..." in the program: a logging run on the simulated board exported from the
// "Каротаж" menu with the well header the operator entered in the dialog, which the dialog
// offers again next time; the run's gas concentration records beside it as a second file.
#include "CalibrRanges.h"
#include "LasReader.h"
#include "ProgramOnBoard.h"
#include "ScopedWorkDir.h"
#include "core/calibration/CalibrTable.h"
#include "core/files/WorkDir.h"
#include "core/gaz/GazRecord.h"
#include "core/logging/LoggingRun.h"
#include "core/logging/LoggingTable.h"
#include "core/message/MessageService.h"
#include "core/session/LoggingSession.h"
#include "core/shell/Instrument.h"
#include "ui/logging/KarotDataActions.h"
#include "ui/logging/LasWellDialog.h"
#include "ui/logging/LoggingChartWindow.h"
#include "ui/logging/LoggingRangesWindow.h"
#include "ui/shell/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <functional>
#include <tuple>

namespace {

// Searches all descendants of the form for the object name; when none matches, it logs the name
// and returns null, so the log shows which control was looked for.
template <typename T> T* Control(QWidget* form, const char* name) {
    T* control = form->findChild<T*>(QLatin1String(name));
    if (!control)
        qWarning("no control %s", name);
    return control;
}

// A file that cannot be opened yields empty bytes, so a missing export reaches ReadLas as empty
// input rather than failing here.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// On failure, QVERIFY and QCOMPARE record it and return from this helper only; the calling test
// goes on to its next step.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Acts on the well header dialog once it is open (it runs modal).
void OnWellDialog(const std::function<void(TLasWellDialog&)>& act) {
    // A zero-delay timer runs only once the event loop turns, which happens inside the modal
    // dialog that the following trigger opens. So this must be called before the trigger. The
    // action is copied into the lambda.
    QTimer::singleShot(0, [act] {
        // Only the topmost modal widget is examined; if it is not the well dialog, nothing is
        // entered and the warning is logged.
        auto* dialog = qobject_cast<TLasWellDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            qWarning("the well header dialog is not open");
            return;
        }
        act(*dialog);
    });
}

} // namespace

class TestLasInProgram : public QObject {
    Q_OBJECT
private slots:
    void exportRunFromMenu() {
        ScopedWorkDir dir;
        ProgramOnBoard program(
            {QStringLiteral("--warm"), QStringLiteral("--seed"), QStringLiteral("5")});
        // The program's own failure text becomes the message of a failed start.
        QVERIFY2(program.Start(), qPrintable(program.Failure()));
        TMainMidiForm& main = program.main;
        ScopedMessageRecorder& boxes = program.boxes;

        // Methane and ethane logged on a calibration of their masses.
        QVERIFY(AppendBoardCalibr({{12.0f, 19.5f}, {26.0f, 33.0f}}));
        TKalibrMidiChildForm* karot = main.Child<TKalibrMidiChildForm>();
        for (const auto& [start, end, name] :
             {std::tuple{29.8, 30.2, "Этан"}, std::tuple{14.8, 15.2, "Метан: CH4"}}) {
            Control<QDoubleSpinBox>(karot, "RxSpinEdit8")->setValue(start);
            Control<QDoubleSpinBox>(karot, "RxSpinEdit9")->setValue(end);
            Control<QSpinBox>(karot, "RxSpinEdit7")->setValue(4096);
            // The colon in the methane name comes back as ";" in the LAS description, because a
            // colon separates a LAS header line's value from its description.
            Control<QLineEdit>(karot, "Edit1")->setText(QString::fromUtf8(name));
            karot->ActionNew->trigger();
        }
        // A period of a whole day keeps the timer from firing during the test. Cycles are instead
        // driven by the direct Timer1Timer calls below.
        karot->SetCyclePeriod(24 * 3600 * 1000); // cycles driven below, one per board pass
        karot->ActionRunAll->trigger();
        // The run actions are disabled while the run starts, so re-enabled ActionRunAll marks that
        // the start has ended.
        QTRY_VERIFY_WITH_TIMEOUT(karot->ActionRunAll->isEnabled(), 30000); // the start has ended
        QCOMPARE(boxes.recorder.boxes.size(), 0);
        const QString gaz = main.Session()->FilePath();
        TCodePackage& package = main.Instrument().Package;
        constexpr int kCycles = 3;
        // Each cycle waits for one more board pass than cycles already done (cycle 1 waits for 2
        // passes), then runs one cycle by hand.
        for (int cycle = 1; cycle <= kCycles; ++cycle) {
            QTRY_VERIFY_WITH_TIMEOUT(package.HistoryCount() >= cycle + 1, 60000);
            karot->Timer1Timer();
        }
        main.ActionTerminateAll->trigger();
        // Each driven cycle adds exactly one record to the gas file, so three cycles give three
        // records' worth of bytes.
        QCOMPARE(QFileInfo(gaz).size(), kCycles * kGazRecordSize);
        const QFileInfo gazInfo(gaz);
        // The concentration file must sit beside the gas file as NAME.ppm.csv; the export carries
        // it over as the second LAS file.
        WriteFile(gazInfo.dir().filePath(gazInfo.completeBaseName() + ".ppm.csv"),
                  "time,C1,C2,TG\n2026-12-16T20:50:27+03:00,900000.0,<2.5,90.0000\n");

        // The item of the menu "Каротаж", also on the chart's context menu.
        TKarotDataActions* data = main.Child<TChartKarotMidiChildForm>()->KarotData();
        auto* karotMenu = main.menuBar()->findChild<QMenu*>(QStringLiteral("MenuKarot"));
        QVERIFY(karotMenu);
        QAction* item = nullptr;
        // The item is found by its visible text; if several match, the last one is kept.
        for (QAction* action : karotMenu->actions()) {
            if (action->text() == QStringLiteral("Экспорт в LAS..."))
                item = action;
        }
        QVERIFY(item);
        // The chart's context menu must hold the very same QAction, not a copy.
        QVERIFY(main.Child<TChartKarotMidiChildForm>()->ContextMenu()->actions().contains(item));
        // Emitting aboutToShow lets the menu refresh its items' enabled state without being
        // opened.
        emit karotMenu->aboutToShow();
        QVERIFY(item->isEnabled());

        QString proposed;
        const QString target = dir.filePath(QStringLiteral("скважина.las"));
        data->AskLasFileName = [&](const QString& name) {
            proposed = name;
            return target;
        };
        OnWellDialog([](TLasWellDialog& dialog) {
            dialog.Editor("company")->setText(QStringLiteral("Нефтегаз"));
            dialog.Editor("well")->setText(QStringLiteral("Скв. 101: пилот"));
            dialog.Editor("country")->setText(QStringLiteral("Россия"));
            dialog.accept();
        });
        item->trigger();
        QVERIFY2(boxes.recorder.boxes.isEmpty(), qPrintable(boxes.recorder.boxes.value(0).text));
        // The proposed name takes its base from the run's gas file.
        QCOMPARE(QFileInfo(proposed).completeBaseName(), gazInfo.completeBaseName());

        const TLasFile las = ReadLas(ReadFile(target));
        QVERIFY2(las.Error.isEmpty(), qPrintable(las.Error));
        QCOMPARE(las.WellValue("COMP"), QStringLiteral("Нефтегаз"));
        QCOMPARE(las.WellValue("WELL"), QStringLiteral("Скв. 101: пилот"));
        QCOMPARE(las.CurveMnemonics(), (QStringList{"TIME", "R01", "R02"}));
        QCOMPARE(las.Curves[1].Description, QStringLiteral("Метан; CH4"));
        QCOMPARE(las.Curves[2].Description, QStringLiteral("Этан"));
        // One data row per driven cycle.
        QCOMPARE(las.Rows.size(), size_t(kCycles));
        // Rows from the second on must show R01 above R02. The failure message prints both values.
        for (int k = 1; k < kCycles; ++k) // the first cycle comes before a whole board pass
            QVERIFY2(las.Rows[k][1] > las.Rows[k][2],
                     qPrintable(QStringLiteral("%1 %2").arg(las.Rows[k][1]).arg(las.Rows[k][2])));

        // The concentration LAS takes the target's base name with ".ppm.las".
        const TLasFile ppm = ReadLas(ReadFile(dir.filePath(QStringLiteral("скважина.ppm.las"))));
        QVERIFY2(ppm.Error.isEmpty(), qPrintable(ppm.Error));
        // The CSV columns C1, C2 and TG appear after TIME, with TG renamed TGAS.
        QCOMPARE(ppm.CurveMnemonics(), (QStringList{"TIME", "C1", "C2", "TGAS"}));
        QCOMPARE(ppm.WellValue("WELL"), QStringLiteral("Скв. 101: пилот"));

        // The next time the dialog offers what was entered; cancelled, nothing is asked or
        // written.
        QFile::remove(target);
        int asked = 0;
        data->AskLasFileName = [&](const QString&) {
            ++asked;
            return target;
        };
        QString offered;
        // The dialog's fields are read before rejecting; they hold the well and company entered in
        // the first export, joined here with "|".
        OnWellDialog([&offered](TLasWellDialog& dialog) {
            offered = dialog.Editor("well")->text() + "|" + dialog.Editor("company")->text();
            dialog.reject();
        });
        data->ActionExportKarotLas->trigger();
        QCOMPARE(offered, QStringLiteral("Скв. 101: пилот|Нефтегаз"));
        // Rejecting the header dialog ends the export before a file name is asked for.
        QCOMPARE(asked, 0);
        QVERIFY(!QFile::exists(target));

        main.close();
        // Closing must complete the program's shutdown.
        QVERIFY(main.ShutdownDone());
    }

    // A run cut by a power loss ends in a torn record: the LAS holds the whole ones, and one
    // warning names the record left out.
    void tornRecordLeftOut() {
        ScopedWorkDir dir;
        ScopedMessageRecorder boxes;
        // The logging table is cleared so the chart opens with no ranges left over from earlier
        // slots.
        ClearKarotTable();
        TChartKarotMidiChildForm chart;
        const QString gaz = dir.filePath(QStringLiteral("old.gaz"));
        const float percents[] = {10.0F};
        const QDateTime at(QDate(2010, 1, 1), QTime(10, 0, 0));
        // One whole record followed by only the first 50 bytes of a second one, as a run cut short
        // leaves it.
        WriteFile(gaz, EncodeGazRecord(MakeGazRecord(at, percents, 1)) +
                           EncodeGazRecord(MakeGazRecord(at.addSecs(2), percents, 1)).left(50));
        TKarotDataActions& data = *chart.KarotData();
        data.AskGazFileName = [&] { return gaz; };
        data.ActionOpenKarotData->trigger();
        boxes.recorder.boxes.clear(); // the open warns of the cut record
        // The header dialog is replaced by a callback that accepts the header unchanged.
        data.AskLasWell = [](TLasWell&) { return true; };
        const QString target = dir.filePath(QStringLiteral("old.las"));
        data.AskLasFileName = [&](const QString&) { return target; };
        data.ActionExportKarotLas->trigger();
        // Exactly one warning, naming the left-out second record.
        QCOMPARE(boxes.recorder.boxes.size(), 1);
        QCOMPARE(boxes.recorder.boxes.first().kind, MessageKind::Warning);
        QVERIFY2(boxes.recorder.boxes.first().text.contains(QStringLiteral("запись 2")),
                 qPrintable(boxes.recorder.boxes.first().text));
        const TLasFile las = ReadLas(ReadFile(target));
        QVERIFY2(las.Error.isEmpty(), qPrintable(las.Error));
        // Only the whole record becomes a row.
        QCOMPARE(las.Rows.size(), size_t(1));
    }

    // A run logged with the rig's depth gives its mud log too, NAME.depth.las beside NAME.las;
    // one that drilled no new hole says so, and one without the rig gives none.
    void depthLogBeside_data() {
        // Each row gives the concentration CSV text, whether NAME.depth.las must appear, and how
        // many message boxes the export shows.
        QTest::addColumn<QByteArray>("ppm");
        QTest::addColumn<bool>("depthLog");
        QTest::addColumn<int>("boxes");
        const QByteArray header =
            "time,C1,TG,resid,h16,depth_lag,depth_hole,depth_bit,activity,rop\n";
        // Hole and bit depth are equal in this row, while in the circulating row the bit is at
        // 1510 below a 1520 hole. The activity and rop columns differ too.
        QTest::newRow("drilling")
            << header + "2010-01-01T10:00:00+03:00,10.0,,0.001,12,1500.00,1520,1520,2,12\n"
                        "2010-01-01T10:00:02+03:00,20.0,,0.001,12,1500.15,1520,1520,2,12\n"
            << true << 0;
        QTest::newRow("circulating")
            << header + "2010-01-01T10:00:00+03:00,10.0,,0.001,12,1500.00,1520,1510,7,0\n"
                        "2010-01-01T10:00:02+03:00,20.0,,0.001,12,1500.15,1520,1510,7,0\n"
            << false << 1;
        // Without any depth columns there is neither a depth log nor a message.
        QTest::newRow("no rig") << QByteArray("time,C1,TG,resid,h16\n"
                                              "2010-01-01T10:00:00+03:00,10.0,,0.001,12\n")
                                << false << 0;
    }
    void depthLogBeside() {
        QFETCH(QByteArray, ppm);
        QFETCH(bool, depthLog);
        QFETCH(int, boxes);
        ScopedWorkDir dir;
        ScopedMessageRecorder recorder;
        ClearKarotTable();
        TChartKarotMidiChildForm chart;
        const QString gaz = dir.filePath(QStringLiteral("run.gaz"));
        const float percents[] = {10.0F};
        const QDateTime at(QDate(2010, 1, 1), QTime(10, 0, 0));
        // A single gas record is enough; the depth log is built from the CSV rows.
        WriteFile(gaz, EncodeGazRecord(MakeGazRecord(at, percents, 1)));
        // The CSV is named after the gas file, run.ppm.csv.
        WriteFile(dir.filePath(QStringLiteral("run.ppm.csv")), ppm);
        TKarotDataActions& data = *chart.KarotData();
        data.AskGazFileName = [&] { return gaz; };
        data.ActionOpenKarotData->trigger();
        data.AskLasWell = [](TLasWell&) { return true; };
        data.AskLasFileName = [&](const QString&) {
            return dir.filePath(QStringLiteral("out.las"));
        };
        data.ActionExportKarotLas->trigger();
        // Only the circulating row expects a box, and it must be information saying no new hole
        // was drilled.
        QCOMPARE(recorder.recorder.boxes.size(), boxes);
        if (boxes > 0) {
            QCOMPARE(recorder.recorder.boxes.first().kind, MessageKind::Information);
            QVERIFY(recorder.recorder.boxes.first().text.contains(
                QStringLiteral("нет циклов бурения нового ствола")));
        }
        // The concentration LAS is written in all three rows; only the depth log depends on the
        // data.
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("out.ppm.las"))));
        const QString depth = dir.filePath(QStringLiteral("out.depth.las"));
        QCOMPARE(QFile::exists(depth), depthLog);
        if (!depthLog)
            return;
        const TLasFile las = ReadLas(ReadFile(depth));
        QVERIFY2(las.Error.isEmpty(), qPrintable(las.Error));
        QCOMPARE(las.CurveMnemonics().first(), QStringLiteral("DEPT"));
        // The two samples at lag depths 1500.00 and 1500.15 give a single row at depth 1500.1,
        // carrying the second sample's C1 of 20.0.
        QCOMPARE(las.Rows.size(), size_t(1));
        QCOMPARE(las.Rows[0][0], 1500.1);
        QCOMPARE(las.Rows[0][las.Curve(QStringLiteral("C1"))], 20.0);
    }
};

// QTEST_MAIN creates the application and runs every private slot in turn, running depthLogBeside
// once for each row of its data slot.
QTEST_MAIN(TestLasInProgram)
#include "tst_las_in_program.moc"
