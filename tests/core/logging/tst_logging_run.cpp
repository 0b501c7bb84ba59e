// The logging run: the peak and smoothing arithmetic, the percentages, what reaches the logging
// chart and the grid, the .gaz records as bytes on disk (also when the file cannot be opened or
// the disk fills up), the points marked for a run, and a run over the simulated board.
#include "CalibrRanges.h"
#include "ScopedWorkDir.h"
#include "SimulatorRunner.h"
#include "core/calibration/CalibrAmplitude.h"
#include "core/calibration/CalibrTable.h"
#include "core/files/WorkDir.h"
#include "core/gaz/GazAppend.h"
#include "core/gaz/GazRecord.h"
#include "core/link/CodePackage.h"
#include "core/logging/KarotOutputs.h"
#include "core/logging/LoggingRun.h"
#include "core/logging/LoggingTable.h"
#include "core/message/MessageService.h"
#include "core/shell/Instrument.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <map>
#include <memory>
#include <sys/resource.h>
#include <vector>

namespace {

struct ChartPoint {
    double X;
    double Time;
    quint32 Argb;
};

// The logging chart as a list of points per series.
class RecordingChart : public TKarotChartSink {
public:
    void AddRangePoint(int s, double x, double time, quint32 argb) override {
        series[s].push_back({x, time, argb});
    }
    void AddTimeMarker(double time) override { markers.push_back(time); }
    int PointCount(int s) const override { return int(series[s].size()); }
    void DeleteFirstPoint(int s) override { series[s].erase(series[s].begin()); }
    void ClearAllSeries() override {
        for (auto& points : series)
            points.clear();
        markers.clear();
        ++clears;
    }

    std::array<std::vector<ChartPoint>, kRangeSeries> series;
    std::vector<double> markers;
    int clears = 0;
};

class RecordingView : public TKarotRunView {
public:
    void SetGridCell(int row, int column, const QString& text) override {
        cells[{row, column}] = text;
        ++cellWrites;
    }
    void SetStatusText(const QString& text) override { statusTexts << text; }

    std::map<std::pair<int, int>, QString> cells;
    int cellWrites = 0;
    QStringList statusTexts;
};

const QDateTime kNewYear(QDate(2010, 1, 1), QTime(10, 0, 0));
constexpr double kNewYearDays = 40179.0 + 10.0 / 24.0;

// A range over codes start ... start + 10 (mass scale 1: code = trunc(mass * 20.48)).
bool AddRange(const QString& name, unsigned startCode, quint8 inKarot = 1, quint8 inSum = 1,
              float embedding = 1.0f, qint32 color = 0x0000FF) {
    const float start = (float(startCode) + 0.5f) / 20.48f;
    const float end = (float(startCode) + 10.5f) / 20.48f;
    return InsertKarotRecord(KarotCount(), start, end, 4096, name, embedding, color, 0.0f, 0.0f,
                             inKarot, inSum, 0);
}

// Codes from ... to scanned with the given intensity.
void Fill(TCodePackage& package, unsigned from, unsigned to, float intensity) {
    for (unsigned c = from; c <= to; ++c) {
        package.ScanPoint(int(c)).SetScanFlag(1);
        package.ScanPoint(int(c)).SetIntensity(intensity);
    }
}

QByteArray ReadData(const TKarotRun& run) {
    QFile f(WorkFilePath(run.FileName()));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TGazRecord RecordAt(const QByteArray& data, int k) {
    return DecodeGazRecord(data.constData() + k * kGazRecordSize);
}

} // namespace

class TestLoggingRun : public QObject {
    Q_OBJECT

private slots:
    void init() {
        dir_ = std::make_unique<ScopedWorkDir>();
        QVERIFY(dir_->isValid());
        ClearCalibrTable();
        ClearKarotTable();
        QVERIFY(InsertWholeScaleCalibr());
        package_ = std::make_unique<TCodePackage>();
        chart_ = RecordingChart();
        view_ = RecordingView();
        settings_ = TLoggingCycleSettings();
        run_ = std::make_unique<TKarotRun>();
        AddKarotOutputs(*run_, chartSink_, view_);
    }

    void cleanup() {
        ClearKarotTable();
        ClearCalibrTable();
    }

    void smoothing_data() {
        QTest::addColumn<bool>("dropExtremes");
        QTest::addColumn<QList<float>>("samples");
        QTest::addColumn<float>("intensity");
        QTest::newRow("5 with Обработка") << true << QList<float>{4, 9, 1, 6, 5} << 5.0f;
        QTest::newRow("3 without") << false << QList<float>{3, 0, 0} << 1.0f;
        QTest::newRow("5 without") << false << QList<float>{4, 9, 1, 6, 5} << 5.0f;
        QTest::newRow("3 with, middle kept") << true << QList<float>{8, 2, 5} << 5.0f;
        QTest::newRow("equal samples") << true << QList<float>{7, 7, 7, 7, 7} << 7.0f;
        QTest::newRow("negative keeps") << false << QList<float>{-3, -3, -3} << 2.5f;
        // Rows where dropping the extremes and the plain mean part: the switch must count.
        QTest::newRow("0 0 9 with") << true << QList<float>{0, 0, 9} << 0.0f;
        QTest::newRow("0 0 9 without") << false << QList<float>{0, 0, 9} << 3.0f;
        QTest::newRow("5 with, outliers dropped") << true << QList<float>{1, 2, 3, 10, 4} << 3.0f;
        QTest::newRow("5 without, outliers kept") << false << QList<float>{1, 2, 3, 10, 4} << 4.0f;
    }

    void smoothing() {
        QFETCH(bool, dropExtremes);
        QFETCH(QList<float>, samples);
        QFETCH(float, intensity);
        QVERIFY(AddRange("a", 100));
        QVERIFY(SetKarotIntensity(0, 2.5f));
        TKarotSamples window{};
        for (int k = 0; k < samples.size(); ++k)
            window[size_t(k)] = samples[k];
        SmoothKarotIntensity(0, window, int(samples.size()) - 1, dropExtremes);
        QCOMPARE(KarotIntensity(0), intensity);
    }

    // The peak inside the range, averaged with the scanned neighbours of the code past its end.
    void peakAndNeighbours() {
        QVERIFY(AddRange("a", 100)); // codes 100 ... 110
        QCOMPARE(KarotEndCode(0), 110u);
        TCodePackage& p = *package_;
        Fill(p, 100, 100, 500.0f); // the start code itself is not searched
        Fill(p, 103, 103, 30.0f);
        Fill(p, 110, 110, 9.0f);                 // last scanned below 111
        p.ScanPoint(112).SetIntensity(100.0f);   // not scanned: skipped
        Fill(p, 114, 114, 6.0f);                 // first scanned above 111
        QCOMPARE(MeasureKarotPeak(p, 0), 15.0f); // (9 + (30 + 6)) / 3
        QCOMPARE(KarotIntensity(0), 30.0f);

        // Nothing scanned around: the code past the end and its neighbours read as they are.
        QVERIFY(AddRange("b", 4080));
        QCOMPARE(KarotEndCode(1), 4090u);
        QCOMPARE(MeasureKarotPeak(p, 1), 0.0f);
    }

    // Three cycles with CarPoint 3 without "Обработка": the average rises over the first
    // cycles; the percentages of the included ranges; InKarot 0 gets no point and no cells;
    // InSum 0 keeps its percentage; the settings count from the cycle that reads them.
    void cycleComposition() {
        QVERIFY(AddRange("a", 100, 1, 1, 2.0f, 0x00FF8040));
        QVERIFY(AddRange("b", 300, 0, 1));
        QVERIFY(AddRange("c", 500, 1, 0));
        Fill(*package_, 100, 116, 15.0f); // peak 15, embedding 2: sample 30
        Fill(*package_, 300, 316, 10.0f);
        Fill(*package_, 500, 516, 50.0f);
        QVERIFY(SetKarotPercent(2, 7.0f));
        run_->CreateDataFile(chart_, kNewYear);
        settings_.CarPoint = 3;
        settings_.CarMajor = false;

        QList<float> rising;
        for (int cycle = 0; cycle < 3; ++cycle) {
            settings_.IntensityOnX = cycle == 2;
            run_->Cycle(*package_, settings_, kNewYear);
            rising << KarotIntensity(0);
        }
        QCOMPARE(rising, (QList<float>{10.0f, 20.0f, 30.0f}));
        QCOMPARE(KarotIntensity(1), 10.0f);
        QCOMPARE(run_->Total(), 40.0f);
        QCOMPARE(KarotPercent(0), 75.0f);
        QCOMPARE(KarotPercent(1), 25.0f);
        QCOMPARE(KarotPercent(2), 7.0f);

        QCOMPARE(chart_.series[0].size(), size_t(3));
        QCOMPARE(chart_.series[0][1].X, 75.0); // the percentage in the first two cycles
        QCOMPARE(chart_.series[0][2].X, 30.0); // intensity on x in the third cycle
        QCOMPARE(chart_.series[0][0].Time, kNewYearDays);
        QCOMPARE(chart_.series[0][0].Argb, 0xFF4080FFu);
        QVERIFY(chart_.series[1].empty());
        QCOMPARE(chart_.series[2].size(), size_t(3));
        QCOMPARE(chart_.markers.size(), size_t(3));
        QCOMPARE(view_.cells.count({1, kKarotColPercent}), size_t(0));
        QCOMPARE(view_.cells.at({0, kKarotColPercent}), QStringLiteral("75"));
        QCOMPARE(view_.cells.at({0, kKarotColIntensity}), QStringLiteral("30"));
        QCOMPARE(view_.cells.at({2, kKarotColPercent}), QStringLiteral("7"));

        const QByteArray data = ReadData(*run_);
        QCOMPARE(data.size(), 3 * kGazRecordSize);
        const TGazRecord last = RecordAt(data, 2);
        QCOMPARE(last.Percent[0], 75.0f);
        QCOMPARE(last.Percent[1], 25.0f);
        QCOMPARE(last.Percent[2], 7.0f);
        QCOMPARE(last.Percent[3], 0.0f);
        QVERIFY(view_.statusTexts.isEmpty());
    }

    void nothingMeasuredGivesTinyTotal() {
        QVERIFY(AddRange("a", 100));
        QVERIFY(AddRange("b", 300));
        QVERIFY(SetKarotPercent(0, 40.0f));
        run_->CreateDataFile(chart_, kNewYear);
        run_->Cycle(*package_, settings_, kNewYear);
        QCOMPARE(run_->Total(), 9.99999994e-09f);
        QCOMPARE(KarotPercent(0), 0.0f);
        QCOMPARE(KarotPercent(1), 0.0f);
        QCOMPARE(chart_.series[0].size(), size_t(1));
    }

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

    // From 15000 points on, each cycle drops the oldest point of a range series.
    void seriesTrimmedAt15000() {
        QVERIFY(AddRange("a", 100));
        QVERIFY(AddRange("b", 300, 0));
        run_->CreateDataFile(chart_, kNewYear);
        chart_.series[0].assign(kKarotSeriesPointLimit - 1, {1.0, 0.0, 0});
        chart_.series[0][0].X = -1.0;
        run_->Cycle(*package_, settings_, kNewYear);
        QCOMPARE(chart_.series[0].size(), size_t(kKarotSeriesPointLimit - 1));
        QCOMPARE(chart_.series[0].front().X, 1.0);
        QCOMPARE(chart_.series[0].back().Time, kNewYearDays);
        run_->Cycle(*package_, settings_, kNewYear);
        QCOMPARE(chart_.series[0].size(), size_t(kKarotSeriesPointLimit - 1));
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

    // A single-range run scans that range with the calibration that covers it (here the second
    // calibration range), and only that range.
    void pointsOfASingleRange() {
        ClearCalibrTable();
        QVERIFY(InsertCalibr(0, 10.0f, float(AmplitudeForMass(10)), 20.0f,
                             float(AmplitudeForMass(20)), 0.164f, 1.0f, 65535, 2.0f, 1.0f, 4096, 0,
                             0));
        QVERIFY(InsertCalibr(1, 30.0f, float(AmplitudeForMass(30)), 40.0f,
                             float(AmplitudeForMass(40)), 0.164f, 1.0f, 65535, 2.0f, 1.0f, 4096, 0,
                             0));
        QVERIFY(InsertKarotRecord(0, 32.0f, 33.0f, 1024, "in 2nd", 1, 0, 0, 0, 1, 1, 0));
        QVERIFY(InsertKarotRecord(1, 12.0f, 13.0f, 4096, "in 1st", 1, 0, 0, 0, 1, 1, 0));
        QVERIFY(SetKarotPercent(0, 50.0f));
        TCodePackage& p = *package_;
        ScopedMessageRecorder messages;
        QVERIFY(PrepareKarotPoints(p, 0));

        const unsigned start = KarotStartCode(0); // 655
        const unsigned end = KarotEndCode(0);     // 675
        QCOMPARE(start, 655u);
        QList<unsigned> scanned;
        for (unsigned c = 1; c <= 4095; ++c) {
            if (p.ScanPoint(int(c)).ScanFlag())
                scanned << c;
        }
        // The start point, then every fifth point of the range.
        QCOMPARE(scanned, (QList<unsigned>{655, 659, 664, 669, 674}));
        QCOMPARE(int(p.ScanPoint(int(start)).Delay()), 39452);
        QCOMPARE(int(p.ScanPoint(int(start)).IonSum()), 65000);
        QCOMPARE(p.ScanPoint(int(start)).TimeTick(), 5033557u);
        for (unsigned c = start; c <= end; ++c) // the amplitudes of masses 32 ... 33
            QVERIFY(qAbs(p.ScanPoint(int(c)).Um() * 0.0006 / 0.007237164 - c / 20.48) < 0.1);
        QVERIFY(messages.recorder.boxes.isEmpty());

        ZeroKarotPercents();
        QCOMPARE(KarotPercent(0), 0.0f);

        // Failures, each with its box.
        QVERIFY(!PrepareKarotPoints(p, 5));
        QCOMPARE(messages.recorder.boxes.last().caption, QStringLiteral("Каротаж"));
        QCOMPARE(messages.recorder.boxes.last().text,
                 QStringLiteral("Введены неверные начальные данные каротажа!\n     Запуск "
                                "развертки отменен! "));
        ClearCalibrTable();
        QVERIFY(!PrepareKarotPoints(p, -1));
        QCOMPARE(messages.recorder.boxes.last().kind, MessageKind::Error);
        QCOMPARE(messages.recorder.boxes.last().caption, QStringLiteral("Калибровка"));
        QCOMPARE(messages.recorder.boxes.size(), 2);
    }

    // Start and stop switch the cycle timer the run was given.
    void stopTurnsTheTimerOff() {
        QTimer timer;
        TKarotRun run(&timer);
        QVERIFY(run.Start());
        QVERIFY(run.Running());
        QVERIFY(timer.isActive());
        QVERIFY(run.Stop());
        QVERIFY(!run.Running());
        QVERIFY(!timer.isActive());
    }

    // A run of methane, ethane and propane over the simulated board: the records give methane
    // the largest share, as in the simulated mud gas.
    void runOverSimulatedBoard() {
        SimulatorRunner simulator({"--warm", "--seed", "11"});
        QVERIFY2(simulator.Started(), qPrintable(simulator.ErrorText()));
        ClearCalibrTable();
        QVERIFY(AppendBoardCalibr({{12.0f, 19.5f}, {26.0f, 33.0f}, {38.0f, 45.5f}}));
        QVERIFY(InsertKarotRecord(0, 14.8f, 15.2f, 4096, "Метан", 1, 0xFF, 0, 0, 1, 1, 0));
        QVERIFY(InsertKarotRecord(1, 29.8f, 30.2f, 4096, "Этан", 1, 0xFF00, 0, 0, 1, 1, 0));
        QVERIFY(InsertKarotRecord(2, 38.8f, 39.2f, 4096, "Пропан", 1, 0xFF0000, 0, 0, 1, 1, 0));

        TInstrument instrument;
        instrument.Link.SetPortName(simulator.PortName());
        TCodePackage& package = instrument.Package;
        TSilentLoadProgress progress;
        QVERIFY(PrepareKarotPoints(package, -1));
        QVERIFY(instrument.Scan.InitBoard());
        QVERIFY(instrument.Scan.LoadPointsIntoBoard(progress));
        QVERIFY(run_->Start());
        ZeroKarotPercents();
        run_->CreateDataFile(chart_, kNewYear);
        QVERIFY(instrument.Scan.StartScan());

        // One cycle after each complete pass of the board.
        for (int cycle = 1; cycle <= 4; ++cycle) {
            QTRY_VERIFY_WITH_TIMEOUT(package.HistoryCount() >= cycle + 1, 60000);
            run_->Cycle(package, settings_, kNewYear);
        }
        QVERIFY(instrument.Scan.StopScan());
        QVERIFY(run_->Stop());

        const QByteArray data = ReadData(*run_);
        QCOMPARE(data.size(), 4 * kGazRecordSize);
        for (int k = 1; k < 4; ++k) {
            const TGazRecord r = RecordAt(data, k);
            QVERIFY2(
                r.Percent[0] > r.Percent[1] && r.Percent[0] > r.Percent[2],
                qPrintable(
                    QString("%1 %2 %3").arg(r.Percent[0]).arg(r.Percent[1]).arg(r.Percent[2])));
            QVERIFY(r.Percent[1] > 0.0f);
            QVERIFY(qAbs(r.Percent[0] + r.Percent[1] + r.Percent[2] - 100.0f) < 0.01f);
        }
    }

private:
    std::unique_ptr<ScopedWorkDir> dir_;
    std::unique_ptr<TCodePackage> package_;
    RecordingChart chart_;
    TKarotChartSink* chartSink_ = &chart_;
    std::unique_ptr<TKarotRun> run_;
    RecordingView view_;
    TLoggingCycleSettings settings_;
};

QTEST_GUILESS_MAIN(TestLoggingRun)
#include "tst_logging_run.moc"
