/*
 * Checks how calibration ranges become flags and values in a TCodePackage scan table.
 * FillRangePoints writes one range's codes. It steps the amplitude in single precision and derives
 * DC, delay and counting time from it, and ThinScanPoints then clears scan flags according to the
 * visual resolution. PrepareCalibrPoints clears every flag and refills one range or all of them in
 * table order, reading the global calibration table. FindMassScale looks a mass up in the same
 * table and reports misses through the message service. Each slot starts from an emptied table and
 * a new package.
 */
#include "BoxFields.h"
#include "core/calibration/CalibrPoints.h"
#include "core/calibration/CalibrTable.h"
#include "core/message/MessageService.h"

#include <QTest>

#include <memory>

namespace {

const QString kCaption = QStringLiteral("Калибровка");

// Appends at the table's end with a fixed lambda, delay, reserved word and counting time, base
// increment 0 and colour 0; only masses, amplitudes, scale and resolution vary between calls.
bool Insert(float startMass, float endMass, int resolution = 4096, float startAmplitude = 1.0f,
            float endAmplitude = 2.0f, float massScale = 1.0f) {
    return InsertCalibr(int(CalibrCount()), startMass, startAmplitude, endMass, endAmplitude,
                        0.164f, 2.0f, 65535, 0.3f, massScale, resolution, 0, 0);
}

// Walks every code of the package and keeps those with the scan flag set, so a test compares the
// whole set of scanned codes and sees stray flags outside the range it aimed at.
QList<int> ScannedPoints(TCodePackage& package) {
    QList<int> scanned;
    for (int c = 0; c < TCodePackage::kTableSize; ++c)
        if (package.ScanPoint(c).ScanFlag())
            scanned.append(c);
    return scanned;
}

// Both ends are included, so Codes(10, 19) gives ten codes.
QList<int> Codes(int first, int last) {
    QList<int> codes;
    for (int c = first; c <= last; ++c)
        codes.append(c);
    return codes;
}

} // namespace

class TestCalibrPoints : public QObject {
    Q_OBJECT

private slots:
    // The calibration table is global, so it is emptied before each slot; the package is replaced
    // so flags and values from one slot never reach the next.
    void init() {
        ClearCalibrTable();
        package_ = std::make_unique<TCodePackage>();
    }

    void fillArithmetic() {
        TCodePackage& p = *package_;
        p.ScanPoint(105).SetIntensity(7.0f);
        p.ScanPoint(105).SetReplyFlags(3);
        // The return is one past the last filled code. The preset intensity and reply flags of
        // point 105 must come back zeroed by the fill.
        QCOMPARE(FillRangePoints(p, 100, 109, 1.0f, 2.0f, 0.164f, -5, 2.0f, 0.3f), 110u);

        // step 0.1 over ten points: the last point gets 1.9000002 after nine single-precision
        // additions, never 2.0
        QCOMPARE(p.ScanPoint(100).Um(), quint16(1666));
        // 1.0 V gives 1666 and 1.9000002 V gives 3166: about 1666.67 codes per volt, truncated.
        QCOMPARE(p.ScanPoint(109).Um(), quint16(3166));
        QCOMPARE(p.ScanPoint(100).Uo(), quint16(268)); // trunc(273.33) - 5
        for (int c = 100; c <= 109; ++c) {
            const TSpectrPoint& point = p.ScanPoint(c);
            // Delay, time tick, ion sum and mass factor do not depend on the amplitude, so every
            // point of the range carries the same values.
            QCOMPARE(point.Delay(), quint16(33557));
            QCOMPARE(point.TimeTick(), 5033u);
            QCOMPARE(point.IonSum(), quint16(65535));
            QCOMPARE(point.MassCode(), quint16(c));
            QCOMPARE(point.MassFactor(), 1.0f);
            QCOMPARE(point.ScanFlag(), quint8(1));
            QCOMPARE(point.Intensity(), 0.0f);
            QCOMPARE(point.ReplyFlags(), qint16(0));
        }
        // The codes just outside 100 ... 109 stay unflagged.
        QCOMPARE(p.ScanPoint(99).ScanFlag(), quint8(0));
        QCOMPARE(p.ScanPoint(110).ScanFlag(), quint8(0));

        // Over the whole scale the single-precision sum drifts below start + k * step: point
        // 1160 gets 0.7079978 V (1179.996 codes), where a recomputed amplitude would give 1180.
        FillRangePoints(p, 1, 4095, 0.0006f, 2.5f, 0.164f, 0, 2.0f, 0.3f);
        QCOMPARE(p.ScanPoint(1160).Um(), quint16(1179));
        // Um is not limited to the code range: near the top of the scale it reaches 4127.
        QCOMPARE(p.ScanPoint(4058).Um(), quint16(4127));

        // The longest counting time still fits its 32 bits.
        FillRangePoints(p, 5, 5, 1.0f, 1.0f, 0.164f, 0, 2.0f, 255000.0f);
        // 4278523489 is just below 2^32 = 4294967296.
        QCOMPARE(p.ScanPoint(5).TimeTick(), 4278523489u);
    }

    // The DC sum and the delay are held at the ends of their 16 bits instead of wrapping.
    void sixteenBitFieldsSaturate_data() {
        QTest::addColumn<float>("amplitude");
        QTest::addColumn<int>("baseIncrement");
        QTest::addColumn<float>("delayTime");
        QTest::addColumn<quint16>("uo");
        QTest::addColumn<quint16>("delay");
        // 0.001 V gives trunc(1.67 x 0.164) = 0 codes of DC, and the base increment of -5 would
        // take it below zero, so it is held at 0.
        QTest::newRow("DC below zero") << 0.001f << -5 << 2.0f << quint16(0) << quint16(33557);
        // 0.01 V gives trunc(16.67 x 0.164) = 2, and the increment of -2 lands exactly on 0.
        QTest::newRow("DC exactly zero") << 0.01f << -2 << 2.0f << quint16(0) << quint16(33557);
        // A delay of 3.9 gives 65436, just under 65535. The 5 and 50 ms rows are held at 65535 and
        // a negative delay at 0, while the base increment of 100 lifts the DC from 273 to 373.
        QTest::newRow("longest delay that fits")
            << 1.0f << 0 << 3.9f << quint16(273) << quint16(65436);
        QTest::newRow("5 ms delay") << 1.0f << 0 << 5.0f << quint16(273) << quint16(65535);
        QTest::newRow("50 ms delay") << 1.0f << 100 << 50.0f << quint16(373) << quint16(65535);
        QTest::newRow("negative delay") << 1.0f << 0 << -1.0f << quint16(273) << quint16(0);
    }
    void sixteenBitFieldsSaturate() {
        QFETCH(float, amplitude);
        QFETCH(int, baseIncrement);
        QFETCH(float, delayTime);
        TCodePackage& p = *package_;
        FillRangePoints(p, 300, 300, amplitude, amplitude, 0.164f, baseIncrement, delayTime, 0.3f);
        QTEST(p.ScanPoint(300).Uo(), "uo");
        QTEST(p.ScanPoint(300).Delay(), "delay");
    }

    // Within 10 ... 19, 4096 keeps every code and 2048 every second one. 1024 keeps two codes five
    // apart, and 3072 drops exactly the two codes 1024 keeps. A resolution outside the list is
    // thinned as 2048.
    void thinning_data() {
        QTest::addColumn<int>("resolution");
        QTest::addColumn<QList<int>>("scanned");
        QTest::newRow("1024") << 1024 << QList<int>{14, 19};
        QTest::newRow("2048") << 2048 << QList<int>{11, 13, 15, 17, 19};
        QTest::newRow("3072") << 3072 << QList<int>{10, 11, 12, 13, 15, 16, 17, 18};
        QTest::newRow("4096") << 4096 << Codes(10, 19);
        QTest::newRow("unexpected value") << 1000 << QList<int>{11, 13, 15, 17, 19};
    }
    void thinning() {
        QFETCH(int, resolution);
        TCodePackage& p = *package_;
        // Filling 5 ... 25 around the thinned 10 ... 19 shows that codes outside the range keep
        // their flags.
        FillRangePoints(p, 5, 25, 1.0f, 2.0f, 0.164f, 0, 2.0f, 0.3f);
        QVERIFY(ThinScanPoints(p, resolution, 10, 19));
        QList<int> expected = Codes(5, 9);
        QFETCH(QList<int>, scanned);
        expected += scanned;
        expected += Codes(20, 25);
        QCOMPARE(ScannedPoints(p), expected);
    }

    // No row touches a single flag: the four true rows are ranges the thinning skips, and the
    // start-at-0 row is refused with false.
    void thinningLeavesBadRangesAlone_data() {
        QTest::addColumn<unsigned>("start");
        QTest::addColumn<unsigned>("end");
        QTest::addColumn<bool>("result");
        QTest::newRow("end past the last code") << 4095u << 4096u << true;
        QTest::newRow("end at 0") << 0u << 0u << true;
        QTest::newRow("start equal to end") << 20u << 20u << true;
        QTest::newRow("start above end") << 30u << 20u << true;
        QTest::newRow("start at 0") << 0u << 20u << false;
    }
    void thinningLeavesBadRangesAlone() {
        QFETCH(unsigned, start);
        QFETCH(unsigned, end);
        TCodePackage& p = *package_;
        // Flags on the low codes and on the top codes up to 4096 make any thinning visible,
        // wherever the bad range points.
        FillRangePoints(p, 0, 40, 1.0f, 2.0f, 0.164f, 0, 2.0f, 0.3f);
        FillRangePoints(p, 4090, 4096, 1.0f, 2.0f, 0.164f, 0, 2.0f, 0.3f);
        const QList<int> before = ScannedPoints(p);
        QTEST(ThinScanPoints(p, 1024, start, end), "result");
        QCOMPARE(ScannedPoints(p), before);
    }

    void prepareWithoutRanges() {
        TCodePackage& p = *package_;
        FillRangePoints(p, 100, 120, 1.0f, 2.0f, 0.164f, 0, 2.0f, 0.3f);
        // With no ranges the call fails, but only after clearing every scan flag.
        QVERIFY(!PrepareCalibrPoints(p, -1));
        QVERIFY(ScannedPoints(p).isEmpty());
        // trunc((1 + 10 / 21) x 1666.67) = 2460: the step is the amplitude span over the 21 codes
        // of 100 ... 120, so no point reaches 2.0 V.
        QCOMPARE(p.ScanPoint(110).Um(), quint16(2460)); // codes stay, only the flags clear

        QVERIFY(Insert(5.0f, 6.0f));
        QVERIFY(Insert(10.0f, 11.0f));
        QVERIFY(Insert(20.0f, 21.0f));
        // Index 0 prepares that range alone. 7 lies past the three ranges and -2 is negative; both
        // return true yet leave nothing scanned, while -1 means all ranges.
        QVERIFY(PrepareCalibrPoints(p, 0));
        QVERIFY(!ScannedPoints(p).isEmpty());
        QVERIFY(PrepareCalibrPoints(p, 7));
        QVERIFY(ScannedPoints(p).isEmpty());
        QVERIFY(PrepareCalibrPoints(p, -2));
        QVERIFY(ScannedPoints(p).isEmpty());
    }

    // One range alone, then all ranges in table order: where two overlap, the later one wins.
    void prepareOneOrAll() {
        TCodePackage& p = *package_;
        QVERIFY(Insert(5.0f, 10.0f, 4096, 1.0f, 2.0f));  // codes 102 ... 204
        QVERIFY(Insert(8.0f, 12.0f, 2048, 0.5f, 0.6f));  // codes 163 ... 245
        QVERIFY(Insert(50.0f, 51.0f, 1024, 1.0f, 2.0f)); // codes 1024 ... 1044

        // Range 1 alone at resolution 2048: the first active code is 164 and the last 244, since
        // both end codes 163 and 245 are thinned away.
        QVERIFY(PrepareCalibrPoints(p, 1));
        QCOMPARE(p.FindFirstActive(), 164u);
        QCOMPARE(p.FindLastActive(), 244u);

        // With all ranges, the second range overwrites the first's points from 163 to 204, while
        // 162 keeps the first range's amplitude.
        QVERIFY(PrepareCalibrPoints(p, -1));
        const QList<int> scanned = ScannedPoints(p);
        QCOMPARE(scanned.first(), 102);
        QVERIFY(scanned.contains(162));
        QVERIFY(!scanned.contains(163)); // first point of the second range, thinned away
        QVERIFY(scanned.contains(164));
        QVERIFY(p.ScanPoint(162).Um() > 2600);         // still the first range's amplitude
        QCOMPARE(p.ScanPoint(163).Um(), quint16(833)); // the second range's 0.5 V
        QCOMPARE(p.ScanPoint(204).Um(), quint16(915)); // trunc((0.5 + 41 * 0.1 / 83) * 1666.67)
        // The third range at 1024 keeps every fifth code, and 1028 ... 1043 are the last codes
        // scanned at all.
        QCOMPARE(scanned.mid(scanned.indexOf(1028)), (QList<int>{1028, 1033, 1038, 1043}));
    }

    // A range that starts at the last usable code ends at 4096 and skips the thinning.
    void rangeEndingAt4096() {
        TCodePackage& p = *package_;
        // 199.97 x 20.48 = 4095.4, so the start code is 4095 and the end is pushed to 4096.
        QVERIFY(Insert(199.97f, 200.0f, 1024));
        QCOMPARE(CalibrEndCode(0), 4096u);
        QVERIFY(PrepareCalibrPoints(p, -1));
        QCOMPARE(ScannedPoints(p), (QList<int>{4095, 4096}));
        // The point's stored mass code stays 4095 although its code is 4096.
        QCOMPARE(p.ScanPoint(4096).MassCode(), quint16(4095));
    }

    void findMassScale() {
        {
            ScopedMessageRecorder messages;
            // With an empty table the lookup returns 0 and shows one error box.
            QCOMPARE(FindMassScale(10.0f), 0.0f);
            QCOMPARE(messages.recorder.boxes.size(), 1);
            QCOMPARE(
                BoxFields(messages.recorder.boxes.first()),
                (TBoxFields{MessageKind::Error, kCaption,
                            QStringLiteral("Таблица калибровки пуста!\n Проведите калибровку!")}));
        }
        QVERIFY(Insert(5.0f, 10.0f, 4096, 1.0f, 2.0f, 1.0f));
        QVERIFY(Insert(8.0f, 12.0f, 4096, 1.0f, 2.0f, 2.0f));
        // Ranges 5 ... 10 at scale 1, 8 ... 12 at scale 2 and 20 ... 30 at scale 1.5; the first
        // two overlap on 8 ... 10.
        QVERIFY(Insert(20.0f, 30.0f, 4096, 1.0f, 2.0f, 1.5f));

        ScopedMessageRecorder messages;
        QCOMPARE(FindMassScale(5.0f), 1.0f);
        QCOMPARE(FindMassScale(10.0f), 1.0f); // the first covering range wins
        // 11 is held only by the second range.
        QCOMPARE(FindMassScale(11.0f), 2.0f);
        QCOMPARE(FindMassScale(30.0f), 1.5f); // exactly the end mass
        QVERIFY(messages.recorder.boxes.isEmpty());

        // 15 lies in the gap between 12 and 20, and 30.01 lies past the last end: each miss
        // returns 0 and adds its own box.
        QCOMPARE(FindMassScale(15.0f), 0.0f);
        QCOMPARE(FindMassScale(30.01f), 0.0f);
        QCOMPARE(messages.recorder.boxes.size(), 2);
        for (const auto& box : messages.recorder.boxes) {
            QCOMPARE(BoxFields(box),
                     (TBoxFields{MessageKind::Error, kCaption,
                                 QStringLiteral("Требуемый промежеток масс не откалиброван!\n "
                                                "Проведите калибровку!")}));
        }
    }

private:
    // Recreated in init for every slot.
    std::unique_ptr<TCodePackage> package_;
};

QTEST_GUILESS_MAIN(TestCalibrPoints)
#include "tst_calibr_points.moc"
