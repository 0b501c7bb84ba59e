// The logging run: the peak and smoothing arithmetic, the percentages, what reaches the logging
// chart and the grid, the points marked for a run, and a run over the simulated board.
#include "LoggingRunFixture.h"
#include "SimulatorRunner.h"
#include "core/calibration/CalibrAmplitude.h"
#include "core/message/MessageService.h"
#include "core/shell/Instrument.h"

#include <QTimer>

class TestLoggingRun : public QObject, private LoggingRunFixture {
    Q_OBJECT

private slots:
    void init() { Init(); }

    void cleanup() { Cleanup(); }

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
};

QTEST_GUILESS_MAIN(TestLoggingRun)
#include "tst_logging_run.moc"
