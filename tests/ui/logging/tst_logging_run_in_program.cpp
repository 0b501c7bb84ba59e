// A logging run in the whole program over the simulated board: the records, the logging chart and
// the grid of a run of all ranges, and a run that goes on at its own pace while a box about its
// data file stands open.
#include "CalibrRanges.h"
#include "ProgramOnBoard.h"
#include "ScopedWorkDir.h"
#include "core/calibration/CalibrTable.h"
#include "core/cycle/CycleOutput.h"
#include "core/files/WorkDir.h"
#include "core/gaz/GazRecord.h"
#include "core/logging/LoggingRun.h"
#include "core/logging/LoggingTable.h"
#include "core/message/MessageService.h"
#include "core/shell/Instrument.h"
#include "ui/logging/LoggingChartWindow.h"
#include "ui/logging/LoggingRangesWindow.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/QtMessageService.h"
#include "ui/windowbase/StatusPanelBar.h"

#include <qcustomplot.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

const QString kCannotOpen = QStringLiteral("Невозможно создать файл");

// The message boxes on the screen with the given text.
QList<QMessageBox*> BoxesShowing(const QString& text) {
    QList<QMessageBox*> boxes;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(window);
        if (box && box->isVisible() && box->text() == text)
            boxes << box;
    }
    return boxes;
}

// An output of the run that only counts the results it gets.
class CountingOutput : public TCycleOutput {
public:
    explicit CountingOutput(QList<int>& ranges) : ranges_(ranges) {}
    void Take(const TCycleRecord& record) override { ranges_ << int(record.Ranges.size()); }

private:
    QList<int>& ranges_;
};

qint64 FileSize(const QString& path) {
    QFile file(path);
    return file.exists() ? file.size() : -1;
}

} // namespace

class TestLoggingRunInProgram : public QObject {
    Q_OBJECT

    std::unique_ptr<ScopedWorkDir> dir_;
    std::unique_ptr<ProgramOnBoard> program_;
    TMainMidiForm* main_ = nullptr;
    ScopedMessageRecorder* boxes_ = nullptr;

    // The program on the simulated board with three calibrated ranges and methane, ethane and
    // propane defined in the logging ranges window, as the operator does it.
    void OpenProgram() {
        dir_ = std::make_unique<ScopedWorkDir>();
        program_ = std::make_unique<ProgramOnBoard>(
            QStringList{QStringLiteral("--warm"), QStringLiteral("--seed"), QStringLiteral("11")});
        QVERIFY2(program_->Start(), qPrintable(program_->Failure()));
        main_ = &program_->main;
        boxes_ = &program_->boxes;

        QVERIFY(AppendBoardCalibr({{12.0f, 19.5f}, {26.0f, 33.0f}, {38.0f, 45.5f}}));
        TKalibrMidiChildForm* karot = main_->Child<TKalibrMidiChildForm>();
        struct Range {
            double start, end;
            const char* name;
        };
        // Each new range goes before the current row 0: propane first, methane last.
        for (const Range& r :
             {Range{38.8, 39.2, "Пропан"}, Range{29.8, 30.2, "Этан"}, Range{14.8, 15.2, "Метан"}}) {
            karot->findChild<QDoubleSpinBox*>(QStringLiteral("RxSpinEdit8"))->setValue(r.start);
            karot->findChild<QDoubleSpinBox*>(QStringLiteral("RxSpinEdit9"))->setValue(r.end);
            karot->findChild<QSpinBox*>(QStringLiteral("RxSpinEdit7"))->setValue(4096);
            karot->findChild<QLineEdit*>(QStringLiteral("Edit1"))
                ->setText(QString::fromUtf8(r.name));
            karot->ActionNew->trigger();
        }
        QCOMPARE(KarotCount(), 3);
        QCOMPARE(KarotName(0), QStringLiteral("Метан"));
        QCOMPARE(KarotName(2), QStringLiteral("Пропан"));
    }

    int ChartPoints() { return main_->Child<TChartKarotMidiChildForm>()->PointCount(0); }

private slots:
    void cleanup() {
        if (main_) {
            main_->close();
            QVERIFY(main_->ShutdownDone());
        }
        main_ = nullptr;
        boxes_ = nullptr;
        program_.reset();
        ClearKarotTable();
        ClearCalibrTable();
        dir_.reset();
    }

    // "Всем" started, the cycle driven once per complete pass of the board. The .gaz file holds
    // one record per cycle with methane the largest share, the logging chart and the grid follow,
    // and an output added to the run gets every cycle's record.
    void runAllInTheMainWindow() {
        OpenProgram();
        if (QTest::currentTestFailed())
            return;
        TMainMidiForm& main = *main_;
        TKalibrMidiChildForm* karot = main.Child<TKalibrMidiChildForm>();
        QList<int> results;
        karot->Run().AddOutput(std::make_unique<CountingOutput>(results));
        // The cycles are driven by hand below, one per complete pass of the board.
        karot->SetCyclePeriod(24 * 3600 * 1000);
        karot->ActionRunAll->trigger();
        // The board is loaded from the event loop; the run actions come back at the start's end.
        QTRY_VERIFY_WITH_TIMEOUT(karot->ActionRunAll->isEnabled(), 30000);
        QCOMPARE(boxes_->recorder.boxes.size(), 0);
        QVERIFY(main.DataLoaded);
        QVERIFY(main.ScanRunning);
        QVERIFY(karot->Timer1()->isActive());
        QVERIFY(karot->GrafUpdateTimer()->isActive());
        QCOMPARE(main.StatusBar2->PanelText(kScanTextPanel), QStringLiteral("Каротаж всех групп"));
        const QString dataFile = WorkFilePath(karot->Run().FileName());
        QVERIFY(QFile::exists(dataFile));

        TCodePackage& package = main.Instrument().Package;
        constexpr int kCycles = 4;
        for (int cycle = 1; cycle <= kCycles; ++cycle) {
            QTRY_VERIFY_WITH_TIMEOUT(package.HistoryCount() >= cycle + 1, 60000);
            karot->Timer1Timer();
        }
        main.ActionTerminateAll->trigger();
        QCOMPARE(results, QList<int>(kCycles, 3));
        QVERIFY(!karot->Timer1()->isActive());
        QVERIFY(!karot->GrafUpdateTimer()->isActive());
        QVERIFY(!main.Instrument().Scan.PollingActive());

        QFile file(dataFile);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray data = file.readAll();
        QCOMPARE(data.size(), kCycles * kGazRecordSize);
        for (int k = 1; k < kCycles; ++k) {
            const TGazRecord r = DecodeGazRecord(data.constData() + k * kGazRecordSize);
            QVERIFY2(r.Percent[0] > r.Percent[1] && r.Percent[0] > r.Percent[2],
                     qPrintable(QStringLiteral("%1 %2 %3")
                                    .arg(r.Percent[0])
                                    .arg(r.Percent[1])
                                    .arg(r.Percent[2])));
        }

        QCustomPlot* logging = main.Child<TChartKarotMidiChildForm>()->Chart();
        for (int s = 0; s < 3; ++s)
            QCOMPARE(logging->graph(s)->data()->size(), kCycles);
        bool number = false;
        const double shown = QLocale().toDouble(karot->GridKarot()->item(0, 7)->text(), &number);
        QVERIFY(number);
        QVERIFY(shown > 33.3 && shown <= 100.0);
        QVERIFY(!karot->GridKarot()->item(0, 10)->text().isEmpty());
    }

    // The data file cannot be opened during a run at its own timer period, with the program's
    // real boxes: the box "Невозможно создать файл" stands, one at a time, while the chart goes
    // on; once the file can be written again the records come, the box still open.
    void writeFailureBoxLetsTheRunGoOn() {
        OpenProgram();
        if (QTest::currentTestFailed())
            return;
        TKalibrMidiChildForm* karot = main_->Child<TKalibrMidiChildForm>();
        QtMessageService realBoxes;
        InstallMessageService(&realBoxes);
        const auto recorderBack = qScopeGuard([this] { InstallMessageService(&boxes_->recorder); });
        // A box that waited for its answer inside the cycle would hold the run and the test up:
        // it is answered soon, and the test fails.
        bool waited = false;
        QTimer answerModal;
        connect(&answerModal, &QTimer::timeout, [&waited] {
            for (QMessageBox* box : BoxesShowing(kCannotOpen)) {
                if (box->isModal()) {
                    waited = true;
                    box->done(QMessageBox::Ok);
                }
            }
        });
        answerModal.start(500);

        karot->SetCyclePeriod(150);
        karot->ActionRunAll->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(karot->ActionRunAll->isEnabled(), 30000);
        QVERIFY(karot->Timer1()->isActive());
        const QString name = karot->Run().FileName();
        const QString dataFile = WorkFilePath(name);
        QVERIFY(QFile::remove(dataFile));
        QVERIFY(QDir(dir_->path()).mkdir(name));

        QTRY_VERIFY(waited || BoxesShowing(kCannotOpen).size() == 1);
        QVERIFY2(!waited, "the box waited for its answer inside the cycle");
        const QPointer<QMessageBox> box = BoxesShowing(kCannotOpen).first();
        const int points = ChartPoints();
        QTRY_VERIFY(ChartPoints() >= points + 3);
        QVERIFY(box);
        QCOMPARE(BoxesShowing(kCannotOpen).size(), 1);

        QVERIFY(QDir(dir_->path()).rmdir(name));
        QTRY_VERIFY(FileSize(dataFile) >= 2 * kGazRecordSize);
        QVERIFY(box && box->isVisible());
        QCOMPARE(FileSize(dataFile) % kGazRecordSize, 0);

        box->button(QMessageBox::Ok)->click();
        QTRY_VERIFY(!box);
        main_->ActionTerminateAll->trigger();
    }
};

QTEST_MAIN(TestLoggingRunInProgram)
#include "tst_logging_run_in_program.moc"
