// A finished run's data in the program: opened on the logging chart in the colours of the
// logging ranges, refused while a run is active, and exported as CSV.
#include "CalibrRanges.h"
#include "GazFixture.h"
#include "ScopedWorkDir.h"
#include "core/calibration/CalibrTable.h"
#include "core/files/WorkDir.h"
#include "core/gaz/GazRecord.h"
#include "core/logging/LoggingRun.h"
#include "core/logging/LoggingTable.h"
#include "core/message/MessageService.h"
#include "core/text/DayCount.h"
#include "ui/logging/KarotDataActions.h"
#include "ui/logging/LoggingChartWindow.h"
#include "ui/logging/LoggingRangesWindow.h"
#include "ui/shell/MainWindow.h"

#include <qcustomplot.h>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QTest>

#include <memory>

namespace {

// Tests of a finished run's gaz data in the program: opening a file onto the logging chart,
// refusing that while a run is active, and exporting CSV. Each test starts from a fresh working
// folder and from the calibration and logging tables that `init` fills with three ranges. A test
// writes record bytes with the helpers below, points the data actions' `AskGazFileName` or
// `AskCsvFileName` hooks at its paths in place of dialogs, and triggers the action. It then checks
// chart point counts, graph pens and the boxes caught by `ScopedMessageRecorder`.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Gives an empty array when the file cannot be opened, so a missing export shows up as a failed
// comparison with the expected text.
QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// TwoGazRecords() and a third record three seconds later.
QByteArray ThreeGazRecords() {
    const float percents[] = {1.5F, 2.5F, 3.5F};
    return TwoGazRecords() + EncodeGazRecord(MakeGazRecord(
                                 QDateTime(QDate(2010, 1, 1), QTime(0, 0, 4)), percents, 3));
}

// Expected chart keys in the same day-count unit the chart uses for its point times, built from
// local date and time parts.
double DayCount(int year, int month, int day, int h, int m, int s) {
    return DayCountFromDateTime(QDateTime(QDate(year, month, day), QTime(h, m, s)));
}

} // namespace

class TestGazInProgram : public QObject {
    Q_OBJECT
private slots:
    // A new folder for each test replaces the last, and both tables are cleared before inserting,
    // so rows from an earlier test cannot add ranges here.
    void init() {
        dir_ = std::make_unique<ScopedWorkDir>();
        QVERIFY(dir_->isValid());
        ClearCalibrTable();
        ClearKarotTable();
        QVERIFY(InsertWholeScaleCalibr());
        // Red and green are logged, the third range is not.
        QVERIFY(InsertKarotRecord(0, 16.0f, 17.0f, 4096, QStringLiteral("CH4"), 1, 0x0000FF, 0, 0,
                                  1, 1, 0));
        QVERIFY(InsertKarotRecord(1, 30.0f, 31.0f, 4096, QStringLiteral("C2H6"), 1, 0x008000, 0, 0,
                                  1, 1, 0));
        // Only the tenth argument differs in kind from the two calls above (0 instead of 1), and
        // this range is then left empty on the chart.
        QVERIFY(InsertKarotRecord(2, 44.0f, 45.0f, 4096, QStringLiteral("C3H8"), 1, 0xFF0000, 0, 0,
                                  0, 1, 0));
    }

    // Empties the tables again so no other test sees these three ranges.
    void cleanup() {
        ClearKarotTable();
        ClearCalibrTable();
    }

    // The run replaces what the chart showed: 3 points per logged range at the records' times,
    // in the ranges' colours; the unlogged range stays empty.
    void openDrawsRunOnChart() {
        ScopedMessageRecorder messages;
        const QString path = dir_->filePath(QStringLiteral("1-1-10_0_0_1.gaz"));
        WriteFile(path, ThreeGazRecords());
        TChartKarotMidiChildForm chart;
        // A point on series 5 before opening: after the open it has none, which shows the run
        // replaces the chart's content rather than adding to it.
        chart.AddRangePoint(5, 1.0, 1.0, 0xFF000000u);
        chart.KarotData()->AskGazFileName = [&] { return path; };
        chart.KarotData()->ActionOpenKarotData->trigger();

        QVERIFY(messages.recorder.boxes.isEmpty());
        QCOMPARE(chart.PointCount(0), 3);
        QCOMPARE(chart.PointCount(1), 3);
        QCOMPARE(chart.PointCount(2), 0);
        QCOMPARE(chart.PointCount(5), 0);
        // The time marker series gets one point per record, 3 here, independent of the ranges.
        QCOMPARE(chart.PointCount(TChartKarotMidiChildForm::kTimeMarkerSeries), 3);
        QCPGraph* red = chart.Chart()->graph(0);
        // The stored colour 0x0000FF comes back as red 255 and 0x008000 as green 128, so the low
        // byte of the stored value is the red channel.
        QCOMPARE(red->pen().color(), QColor(255, 0, 0));
        QCOMPARE(chart.Chart()->graph(1)->pen().color(), QColor(0, 128, 0));
        const double times[] = {DayCount(2009, 12, 31, 23, 59, 58), DayCount(2010, 1, 1, 0, 0, 1),
                                DayCount(2010, 1, 1, 0, 0, 4)};
        const float values[] = {12.34567F, 100.99999F, 1.5F};
        for (int k = 0; k < 3; ++k) {
            const auto point = red->data()->at(k);
            // Tolerance of a tenth of a second, expressed in days.
            QVERIFY(qAbs(point->key - times[k]) < 0.1 / kSecondsPerDay);
            QCOMPARE(float(point->value), values[k]);
        }
        QCOMPARE(chart.KarotData()->OpenedFileName(), path);
    }

    // Records that make no sense and a cut-off end: the rest is drawn, one box names both.
    void problemsInOneBox() {
        ScopedMessageRecorder messages;
        const QString path = dir_->filePath(QStringLiteral("bad.gaz"));
        // Two good records, then a third carrying only a date, a time and a range-2 value the box
        // reports as nan, then 40 bytes too few for a whole record.
        WriteFile(path, TwoGazRecords() +
                            GazRecordBytes({{0, gazbits::kDate20100101},
                                            {1, gazbits::kTime000001},
                                            {3, 0x7fc00000}}) +
                            QByteArray(40, '\x01'));
        TChartKarotMidiChildForm chart;
        chart.KarotData()->AskGazFileName = [&] { return path; };
        chart.KarotData()->ActionOpenKarotData->trigger();

        // Only the two good records are drawn: the bad one and the cut-off tail are both left out.
        QCOMPARE(chart.PointCount(0), 2);
        QCOMPARE(messages.recorder.boxes.size(), 1);
        const auto& box = messages.recorder.boxes.first();
        QCOMPARE(box.kind, MessageKind::Warning);
        QVERIFY2(box.text.contains(QStringLiteral("запись 3: диапазон 2 содержит nan")),
                 qPrintable(box.text));
        QVERIFY2(box.text.contains(QStringLiteral("Последние 40 байт")), qPrintable(box.text));
    }

    // A long run is drawn within the chart's point limit without losing a single-record peak.
    void longRunKeepsPeaks() {
        ScopedMessageRecorder messages;
        const QString path = dir_->filePath(QStringLiteral("long.gaz"));
        QByteArray bytes;
        const QDateTime start(QDate(2010, 1, 1), QTime(0, 0, 0));
        // 20001 records three seconds apart, range 0 at 1.0 except a single 99.0 at record 10000,
        // enough to pass the point limit.
        for (int k = 0; k < 20001; ++k) {
            const float percents[] = {k == 10000 ? 99.0F : 1.0F, 2.0F};
            bytes += EncodeGazRecord(MakeGazRecord(start.addSecs(3 * k), percents, 2));
        }
        WriteFile(path, bytes);
        TChartKarotMidiChildForm chart;
        chart.KarotData()->AskGazFileName = [&] { return path; };
        chart.KarotData()->ActionOpenKarotData->trigger();

        QVERIFY(messages.recorder.boxes.isEmpty());
        // Thinned to the limit but still over a thousand points, so the series is reduced, not cut
        // to a few samples.
        QVERIFY(chart.PointCount(0) <= kKarotSeriesPointLimit);
        QVERIFY(chart.PointCount(0) > 1000);
        bool found = false;
        const QCPRange values = chart.Chart()->graph(0)->getValueRange(found);
        QVERIFY(found);
        // Both the lone peak and the baseline survive the thinning.
        QCOMPARE(values.upper, 99.0);
        QCOMPARE(values.lower, 1.0);
        const QCPRange times = chart.Chart()->graph(1)->getKeyRange(found);
        // The earliest record's time is still the first key.
        QVERIFY(qAbs(times.lower - DayCountFromDateTime(start)) < 0.1 / kSecondsPerDay);
    }

    // An unreadable file leaves the chart as it was and says so.
    void missingFileKeepsChart() {
        ScopedMessageRecorder messages;
        TChartKarotMidiChildForm chart;
        chart.AddRangePoint(0, 1.0, 1.0, 0xFF000000u);
        chart.KarotData()->AskGazFileName = [&] { return dir_->filePath("none.gaz"); };
        chart.KarotData()->ActionOpenKarotData->trigger();
        // The failed open leaves the earlier single point and raises one error box that names the
        // file.
        QCOMPARE(chart.PointCount(0), 1);
        QCOMPARE(messages.recorder.boxes.size(), 1);
        QCOMPARE(messages.recorder.boxes.first().kind, MessageKind::Error);
        QVERIFY(messages.recorder.boxes.first().text.contains(QStringLiteral("none.gaz")));
    }

    // While a run is active the item is off and says why, on the chart's menu and in "Каротаж".
    void openRefusedDuringRun() {
        TMainMidiForm window;
        window.show();
        QVERIFY(window.StartupDone());
        TChartKarotMidiChildForm* chart = window.Child<TChartKarotMidiChildForm>();
        QVERIFY(chart);
        QAction* open = chart->KarotData()->ActionOpenKarotData;
        auto* karotMenu = window.menuBar()->findChild<QMenu*>(QStringLiteral("MenuKarot"));
        QVERIFY(karotMenu);
        QVERIFY(karotMenu->actions().contains(open));
        QVERIFY(karotMenu->actions().contains(chart->KarotData()->ActionExportKarotCsv));
        QVERIFY(chart->ContextMenu()->actions().contains(open));
        int asked = 0;
        chart->KarotData()->AskGazFileName = [&] {
            ++asked;
            return QString();
        };

        TKarotRun& run = window.Child<TKalibrMidiChildForm>()->Run();
        run.Start();
        // The enabled state and text are refreshed when a menu is about to show, so the checks
        // below come only after this signal.
        emit karotMenu->aboutToShow();
        QVERIFY(!open->isEnabled());
        QCOMPARE(open->text(), QStringLiteral("Открыть данные каротажа... (идет каротаж)"));
        QVERIFY(open->statusTip().contains(QStringLiteral("Идет каротаж")));
        // Calling the handler directly gets past the disabled action; `asked` staying 0 shows the
        // handler checks the run itself.
        chart->KarotData()->OpenKarotDataClick();
        QCOMPARE(asked, 0);

        run.Stop();
        // The context menu refreshes the same action, so either menu re-enables it once the run
        // stops.
        emit chart->ContextMenu()->aboutToShow();
        QVERIFY(open->isEnabled());
        QCOMPARE(open->text(), QStringLiteral("Открыть данные каротажа..."));
        open->trigger();
        QCOMPARE(asked, 1);
        // The hook returned an empty name, and the action stays enabled after that.
        QVERIFY(open->isEnabled());
    }

    // The opened file's CSV, named after the ranges; once a run has begun, the run's file.
    void exportWritesCsv() {
        ScopedMessageRecorder messages;
        const QString path = dir_->filePath(QStringLiteral("past.gaz"));
        WriteFile(path, TwoGazRecords());
        TChartKarotMidiChildForm chart;
        TKarotDataActions& data = *chart.KarotData();
        // Export stays off until a file has been opened.
        QVERIFY(!data.ActionExportKarotCsv->isEnabled());
        data.AskGazFileName = [&] { return path; };
        data.ActionOpenKarotData->trigger();
        QVERIFY(data.ActionExportKarotCsv->isEnabled());

        QString proposed;
        const QString csv = dir_->filePath(QStringLiteral("out.csv"));
        data.AskCsvFileName = [&](const QString& name) {
            proposed = name;
            return csv;
        };
        data.ActionExportKarotCsv->trigger();
        // The proposed name is the opened file's name with `.csv`, in the same folder.
        QCOMPARE(proposed, dir_->filePath(QStringLiteral("past.csv")));
        // The header lists every range, the unlogged C3H8 included; lines end in CRLF.
        QCOMPARE(ReadFile(csv), QByteArray("time,CH4,C2H6,C3H8\r\n"
                                           "2009-12-31T23:59:58,12.34567,87.65432,0\r\n"
                                           "2010-01-01T00:00:01,100.99999,0,0.5\r\n"));
        QVERIFY(messages.recorder.boxes.isEmpty());

        // A run begun after the file was opened: its own file is what is exported.
        TKarotRun run;
        data.SetRun(&run);
        // Declared after `run`, so the guard detaches the run from the actions before `run` itself
        // is destroyed.
        const auto noRun = qScopeGuard([&data] { data.SetRun(nullptr); });
        run.CreateDataFile(chart, QDateTime(QDate(2010, 1, 1), QTime(0, 0, 4)));
        // The run's file holds only the third record, which is why the export below has one row.
        WriteFile(WorkFilePath(run.FileName()), ThreeGazRecords().mid(2 * kGazRecordSize));
        data.ActionExportKarotCsv->trigger();
        QCOMPARE(ReadFile(csv), QByteArray("time,CH4,C2H6,C3H8\r\n"
                                           "2010-01-01T00:00:04,1.5,2.5,3.5\r\n"));

        // A CSV that cannot be written is not there at all, and the box says so.
        const QString nowhere = dir_->filePath(QStringLiteral("no/such/out.csv"));
        data.AskCsvFileName = [&](const QString&) { return nowhere; };
        data.ActionExportKarotCsv->trigger();
        QVERIFY(!QFile::exists(nowhere));
        // Earlier steps raised no box, so this one error box belongs to the failed write.
        QCOMPARE(messages.recorder.boxes.size(), 1);
        QCOMPARE(messages.recorder.boxes.first().kind, MessageKind::Error);
    }

private:
    // Recreated in `init`; assigning the new folder destroys the previous test's one.
    std::unique_ptr<ScopedWorkDir> dir_;
};

QTEST_MAIN(TestGazInProgram)
#include "tst_gaz_in_program.moc"
