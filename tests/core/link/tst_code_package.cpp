/*
 * Checks the scan-point table's behaviour through its public calls. Points are made scanned with
 * SetPoint, the active range is refreshed with FindFirstActive and FindLastActive, and a pass is
 * walked with ResetPosition, StoreMeasurement and NextPosition. StoreCycle files each pass into a
 * history ring, which CaptureNullLine and DropNullLine read and clear. The null line is subtracted
 * from later measurements. The last test checks the 12-byte little-endian record sent to the
 * board.
 */
#include "core/link/CodePackage.h"

#include <QTest>

#include <memory>

namespace {

// Marks the given codes as scanned, the way point generation does.
void Scan(TCodePackage& package, std::initializer_list<int> codes) {
    package.ClearScanPoints();
    // ClearScanPoints runs first, so only the listed codes are scanned; the two Find calls are
    // needed because FirstActive and LastActive only return cached values, which stay 0 until a
    // Find runs.
    for (int code : codes)
        QVERIFY(package.SetPoint(code, 100, 200, 3, 65535, 4000, 0.0f, 1, quint16(code), 1.0f));
    package.FindFirstActive();
    package.FindLastActive();
}

// Stores one value per point of a pass the way the reply parser does: at the current position,
// then on to the next.
QList<unsigned> StorePass(TCodePackage& package, const QList<float>& values) {
    QList<unsigned> positions;
    // The position is read before NextPosition moves on, so each value is stored at, and reported
    // as, the point it was measured for.
    unsigned position = package.GetCurrentPosition();
    for (float v : values) {
        package.StoreMeasurement(position, v, 0);
        positions.append(position);
        position = package.NextPosition();
    }
    return positions;
}

} // namespace

class TestCodePackage : public QObject {
    Q_OBJECT
private slots:
    // A fresh package for every test function, so no scan flags, history or null line carry over
    // between tests.
    void init() { package_ = std::make_unique<TCodePackage>(); }
    void construction();
    void noScannedPoint();
    void setPointKeepsZeroFields();
    void walkUpAndDown();
    void singlePoint();
    void historyRing();
    void measurementBelowNullLine();
    void captureAfterDrop();
    void captureUsesOldSlotsAfterCounterReset();
    void replyFlagsLow15Bits();
    void boardRecord();

private:
    std::unique_ptr<TCodePackage> package_;
};

void TestCodePackage::construction() {
    TCodePackage& p = *package_;
    QCOMPARE(p.FirstActive(), 0u);
    QCOMPARE(p.LastActive(), 0u);
    QCOMPARE(p.GetCurrentPosition(), 0u);
    QCOMPARE(p.Direction(), quint8(0));
    QCOMPARE(p.HistoryIndex(), 0);
    QCOMPARE(p.HistoryCount(), 0);
    // Before anything is set, entry 4096 already reports mass code 1.
    QCOMPARE(p.ScanPoint(4096).MassCode(), quint16(1));
    QCOMPARE(p.NullPoint(100).Intensity(), 0.0f);
    QCOMPARE(p.HistoryValue(4095, 19), 0.0f);
}

void TestCodePackage::noScannedPoint() {
    TCodePackage& p = *package_;
    // With nothing scanned, the Find calls fall back to the range 1 to 4095, and ResetPosition
    // starts there going upwards.
    QCOMPARE(p.FindFirstActive(), 1u);
    QCOMPARE(p.FindLastActive(), 4095u);
    p.ResetPosition();
    QCOMPARE(p.GetCurrentPosition(), 1u);
    QCOMPARE(p.Direction(), quint8(1));
}

void TestCodePackage::setPointKeepsZeroFields() {
    TCodePackage& p = *package_;
    QVERIFY(p.SetPoint(50, 10, 20, 30, 40, 50, 9.0f, 1, 50, 2.0f));
    p.StoreMeasurement(50, 7.0f, 3);
    // Zero arguments leave Uo, Delay, IonSum, TimeTick, MassCode and MassFactor as they were; only
    // Um changes to 21. Intensity and reply flags are cleared, although StoreMeasurement set them
    // to 7 and 3.
    QVERIFY(p.SetPoint(50, 0, 21, 0, 0, 0, 0.0f, 0, 0, 0.0f));
    const TSpectrPoint& point = p.ScanPoint(50);
    QCOMPARE(point.Uo(), quint16(10));
    QCOMPARE(point.Um(), quint16(21));
    QCOMPARE(point.Delay(), quint16(30));
    QCOMPARE(point.IonSum(), quint16(40));
    QCOMPARE(point.TimeTick(), quint32(50));
    QCOMPARE(point.MassCode(), quint16(50));
    QCOMPARE(point.MassFactor(), 2.0f);
    QCOMPARE(point.ScanFlag(), quint8(0)); // always set
    QCOMPARE(point.Intensity(), 0.0f);
    QCOMPARE(point.ReplyFlags(), qint16(0));

    p.ClearScanPoints();
    QCOMPARE(p.ScanPoint(50).Um(), quint16(21)); // codes stay
    QCOMPARE(p.ScanPoint(77).MassCode(), quint16(77));
    QCOMPARE(p.ScanPoint(0).MassCode(), quint16(1));
    // Clearing drops only the scan flag; Um, mass codes and the factor flag survive.
    QCOMPARE(p.PointScanFlag(50), 0);
    QCOMPARE(p.PointHasFactor(50), 1);
}

void TestCodePackage::walkUpAndDown() {
    TCodePackage& p = *package_;
    Scan(p, {10, 20, 30});
    QCOMPARE(p.FirstActive(), 10u);
    QCOMPARE(p.LastActive(), 30u);
    p.ResetPosition();
    QCOMPARE(p.GetCurrentPosition(), 10u);

    // Up to the last scanned point, back down, then the rest of the pass stays on the first.
    // The direction turns downwards as the last point is reached.
    unsigned position = p.GetCurrentPosition();
    QList<unsigned> positions;
    QList<int> directions;
    for (int n = 0; n < 7; ++n) {
        p.StoreMeasurement(position, float(n + 1), 0);
        positions.append(position);
        position = p.NextPosition();
        directions.append(p.Direction());
    }
    QCOMPARE(positions, (QList<unsigned>{10, 20, 30, 20, 10, 10, 10}));
    QCOMPARE(directions, (QList<int>{1, 0, 0, 0, 0, 0, 0}));
    // The downward value replaces the upward one.
    QCOMPARE(p.PointIntensity(10), 7.0f);
    // Point 20 was last written on the way down by n = 3, so its value is 4, not the upward 2.
    QCOMPARE(p.PointIntensity(20), 4.0f);
    QCOMPARE(p.PointIntensity(30), 3.0f);
    QCOMPARE(p.PointIntensity(15), 0.0f);

    // A new pass starts upwards again.
    p.ResetPosition();
    QCOMPARE(StorePass(p, {1, 1, 1}), (QList<unsigned>{10, 20, 30}));
}

void TestCodePackage::singlePoint() {
    TCodePackage& p = *package_;
    Scan(p, {4095});
    p.ResetPosition();
    // With a single scanned point there is nowhere to move, so every value lands on 4095 and the
    // last one, 3, remains.
    QCOMPARE(StorePass(p, {1, 2, 3}), (QList<unsigned>{4095, 4095, 4095}));
    QCOMPARE(p.PointIntensity(4095), 3.0f);
}

void TestCodePackage::historyRing() {
    TCodePackage& p = *package_;
    Scan(p, {5});
    const struct {
        int index, count;
    } after[] = {{1, 1}, {2, 2}, {15, 15}, {0, 15}, {1, 15}, {4, 15}};
    const int calls[] = {1, 2, 15, 16, 17, 20};
    int done = 0;
    for (int k = 0; k < 6; ++k) {
        while (done < calls[k]) {
            p.StoreMeasurement(5, float(done + 1), 0);
            p.StoreCycle();
            ++done;
        }
        QCOMPARE(p.HistoryIndex(), after[k].index);
        QCOMPARE(p.HistoryCount(), after[k].count);
    }
    // Pass 16 went to slot 15, pass 17 back to slot 0.
    QCOMPARE(p.HistoryValue(5, 15), 16.0f);
    QCOMPARE(p.HistoryValue(5, 0), 17.0f);
    // Pass 20 lands in slot 3: 16 calls reach slot 0 again, and three more move it to 3.
    QCOMPARE(p.HistoryValue(5, 3), 20.0f);
}

void TestCodePackage::measurementBelowNullLine() {
    TCodePackage& p = *package_;
    p.NullPoint(42).SetIntensity(5.0f);
    QVERIFY(p.StoreMeasurement(42, 3.0f, 0));
    // Values are stored minus the null line and clipped at zero: 3 - 5 gives 0, and 8.5 - 5 gives
    // 3.5.
    QCOMPARE(p.PointIntensity(42), 0.0f);
    QVERIFY(p.StoreMeasurement(42, 8.5f, 0));
    QCOMPARE(p.PointIntensity(42), 3.5f);
    QVERIFY(!p.StoreMeasurement(4097, 1.0f, 0)); // past the table
}

void TestCodePackage::captureAfterDrop() {
    TCodePackage& p = *package_;
    Scan(p, {10, 20});
    for (int pass = 0; pass < 3; ++pass) { // an earlier, higher history
        p.StoreMeasurement(10, 100.0f, 0);
        p.StoreCycle();
    }
    // Dropping clears the old passes of 100, so the capture below sees only the new pass.
    p.DropNullLine();
    QCOMPARE(p.HistoryValue(10, 1), 0.0f);
    p.StoreMeasurement(10, 4.0f, 0);
    p.StoreMeasurement(20, 6.0f, 0);
    p.StoreCycle();
    p.CaptureNullLine();
    QCOMPARE(p.NullPoint(10).Intensity(), 4.0f);
    QCOMPARE(p.NullPoint(20).Intensity(), 6.0f);
    QCOMPARE(p.NullPoint(30).Intensity(), 0.0f);
    // Later values are measured above it.
    p.StoreMeasurement(10, 10.0f, 0);
    // 10 measured minus the captured 4 gives 6.
    QCOMPARE(p.PointIntensity(10), 6.0f);

    p.DropNullLine();
    QCOMPARE(p.NullPoint(10).Intensity(), 0.0f);
    QCOMPARE(p.HistoryCount(), 0);
}

void TestCodePackage::captureUsesOldSlotsAfterCounterReset() {
    TCodePackage& p = *package_;
    Scan(p, {10});
    p.StoreMeasurement(10, 1.0f, 0);
    p.StoreCycle(); // slot 0
    p.StoreMeasurement(10, 9.0f, 0);
    p.StoreCycle();           // slot 1
    p.ResetHistoryCounters(); // a new start: the counters only
    p.StoreMeasurement(10, 2.0f, 0);
    // ResetHistoryCounters keeps the slot contents. Capture still reads slot 1, so the null line
    // becomes 9 rather than the newer 2.
    p.StoreCycle(); // slot 0 again; slot 1 still holds 9
    p.CaptureNullLine();
    QCOMPARE(p.NullPoint(10).Intensity(), 9.0f);
}

void TestCodePackage::replyFlagsLow15Bits() {
    TCodePackage& p = *package_;
    QVERIFY(p.StoreMeasurement(7, 1.0f, 0xFFFF));
    // Only the low 15 bits are kept: 0xFFFF becomes 0x7FFF, and 0x8001 becomes 1.
    QCOMPARE(p.ScanPoint(7).ReplyFlags(), qint16(0x7FFF));
    QVERIFY(p.StoreMeasurement(7, 1.0f, 0x8001));
    QCOMPARE(p.ScanPoint(7).ReplyFlags(), qint16(1));
}

void TestCodePackage::boardRecord() {
    TCodePackage& p = *package_;
    QVERIFY(p.SetPoint(300, 0x1234, 0x5678, 1, 65535, 0x00010203, 0.0f, 1, 300, 1.0f));
    // BoardRecordSize is usable as an array size, so it is a compile-time constant.
    unsigned char bytes[TCodePackage::BoardRecordSize()] = {};
    QVERIFY(p.CopyBoardRecord(bytes, 300));
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes),
             QByteArray::fromHex("34 12 78 56 01 00 FF FF 03 02 01 00"));
    QVERIFY(!p.CopyBoardRecord(bytes, 4097));
}

// The moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestCodePackage)
#include "tst_code_package.moc"
