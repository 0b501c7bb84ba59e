/*
 * Checks the mass-code conversions, the clamping done by the spectrum point's setters, the byte
 * layout of its board record and the volt and millisecond conversions. Each check is a table of
 * given inputs and expected outputs: the data slots feed rows to their twins through QFETCH, and
 * the other slots assert directly.
 */
#include "core/link/MassCodes.h"
#include "core/link/SpectrumPoint.h"

#include <QTest>

#include <limits>

class TestSpectrPoint : public QObject {
    Q_OBJECT
private slots:
    void massToCode_data();
    void massToCode();
    void codeToMass_data();
    void codeToMass();
    void conversionsMeet();
    void construction();
    void setters();
    void boardRecordBytes();
    void codeUnits();
};

// Rows follow code = trunc(mass * 20.48 / scale): 100 at scale 1 gives 2048, at scale 2 gives
// 1024, and 44 gives 901.12, kept as 901.
void TestSpectrPoint::massToCode_data() {
    QTest::addColumn<float>("mass");
    QTest::addColumn<float>("scale");
    QTest::addColumn<unsigned>("code");
    // Masses at or below 0.1, and NaN, all give code 2, which is 0.1 * 20.48 = 2.048 truncated.
    QTest::newRow("mass 0 taken as 0.1") << 0.0f << 1.0f << 2u;
    QTest::newRow("mass 0.1") << 0.1f << 1.0f << 2u;
    QTest::newRow("negative mass") << -5.0f << 1.0f << 2u;
    // Results above 4095 clamp to it; 150 at scale 0.5 would otherwise be 6144.
    QTest::newRow("above the scale") << 250.0f << 1.0f << 4095u;
    QTest::newRow("200 clamps to 4095") << 200.0f << 1.0f << 4095u;
    // A scale of zero or below gives code 0 instead of a division.
    QTest::newRow("scale 0") << 100.0f << 0.0f << 0u;
    QTest::newRow("negative scale") << 100.0f << -1.0f << 0u;
    QTest::newRow("scale 2") << 100.0f << 2.0f << 1024u;
    QTest::newRow("100") << 100.0f << 1.0f << 2048u;
    QTest::newRow("truncated") << 44.0f << 1.0f << 901u; // 901.12
    QTest::newRow("small scale clamps") << 150.0f << 0.5f << 4095u;
    QTest::newRow("NaN mass") << std::numeric_limits<float>::quiet_NaN() << 1.0f << 2u;
}

void TestSpectrPoint::massToCode() {
    QFETCH(float, mass);
    QFETCH(float, scale);
    QFETCH(unsigned, code);
    QCOMPARE(MassToCode(mass, scale), code);
}

// The inverse is mass = code / 20.48 * factor: 2048 gives 100, and 100 at factor 2 gives 9.765625.
// Code 0 counts as 1, and 5000 gives 200.
void TestSpectrPoint::codeToMass_data() {
    QTest::addColumn<unsigned>("code");
    QTest::addColumn<float>("factor");
    QTest::addColumn<double>("mass");
    QTest::newRow("0 taken as 1") << 0u << 1.0f << 0.048828125;
    QTest::newRow("1") << 1u << 1.0f << 0.048828125;
    QTest::newRow("above 4095") << 5000u << 1.0f << 200.0;
    QTest::newRow("2048") << 2048u << 1.0f << 100.0;
    QTest::newRow("4095") << 4095u << 1.0f << 199.951171875;
    QTest::newRow("factor 0") << 2048u << 0.0f << 0.0;
    QTest::newRow("factor 2") << 100u << 2.0f << 9.765625;
}

void TestSpectrPoint::codeToMass() {
    QFETCH(unsigned, code);
    QFETCH(float, factor);
    QFETCH(double, mass);
    QCOMPARE(CodeToMass(code, factor), static_cast<long double>(mass));
}

void TestSpectrPoint::conversionsMeet() {
    // With scale 1 every code's own mass maps back to that code.
    for (unsigned code = 1; code <= 4095; ++code)
        QCOMPARE(MassToCode(float(CodeToMass(code, 1.0f)), 1.0f), code);
}

// A default point holds 1 for Uo, Um, Delay and the mass code, zero for the other fields, and a
// mass factor of 1.
void TestSpectrPoint::construction() {
    const TSpectrPoint p;
    QCOMPARE(p.Uo(), quint16(1));
    QCOMPARE(p.Um(), quint16(1));
    QCOMPARE(p.Delay(), quint16(1));
    QCOMPARE(p.IonSum(), quint16(0));
    QCOMPARE(p.TimeTick(), quint32(0));
    QCOMPARE(p.MassCode(), quint16(1));
    QCOMPARE(p.Intensity(), 0.0f);
    QCOMPARE(p.ReplyFlags(), qint16(0));
    QCOMPARE(p.ScanFlag(), quint8(0));
    QCOMPARE(p.MassFactor(), 1.0f);
}

void TestSpectrPoint::setters() {
    TSpectrPoint p;
    // Mass codes stay within 1 ... 4095 whatever is given.
    const struct {
        quint16 given, stored;
    } massCodes[] = {{0, 1}, {1, 1}, {4094, 4094}, {4095, 4095}, {4096, 4095}, {65535, 4095}};
    for (const auto& m : massCodes) {
        p.SetMassCode(m.given);
        QCOMPARE(p.MassCode(), m.stored);
    }

    p.SetIntensity(12.5f);
    QCOMPARE(p.Intensity(), 12.5f);
    p.SetIntensity(-3.5f);
    QCOMPARE(p.Intensity(), 0.0f);
    p.SetIntensity(7.0f);
    p.SetIntensity(std::numeric_limits<float>::quiet_NaN());
    QCOMPARE(p.Intensity(), 0.0f);

    // A mass factor of zero, below zero or NaN falls back to 0.01. A negative or NaN intensity,
    // checked above, becomes 0.
    p.SetMassFactor(0.0f);
    QCOMPARE(p.MassFactor(), 0.01f);
    p.SetMassFactor(-2.0f);
    QCOMPARE(p.MassFactor(), 0.01f);
    p.SetMassFactor(std::numeric_limits<float>::quiet_NaN());
    QCOMPARE(p.MassFactor(), 0.01f);
    p.SetMassFactor(1.5f);
    QCOMPARE(p.MassFactor(), 1.5f);
}

// The record is twelve little-endian bytes: Uo, Um, Delay and IonSum as 16-bit words, then
// TimeTick as 32 bits, so 0x00010203 reads 03 02 01 00.
void TestSpectrPoint::boardRecordBytes() {
    TSpectrPoint p;
    p.SetUo(0x1234);
    p.SetUm(0x5678);
    p.SetDelay(1);
    p.SetIonSum(65535);
    p.SetTimeTick(0x00010203);
    p.SetMassCode(77); // not part of the record
    p.SetIntensity(99.0f);
    const BoardRecord r = p.ToBoardRecord();
    QCOMPARE(QByteArray(reinterpret_cast<const char*>(r.data()), int(r.size())),
             QByteArray::fromHex("34 12 78 56 01 00 FF FF 03 02 01 00"));
}

void TestSpectrPoint::codeUnits() {
    // One volt gives 1666 and 1.9000002 V gives 3166, so the steps per volt (1000 per 0.6 V, about
    // 1666.67) are truncated.
    QCOMPARE(VoltsToCode(1.0f), qint64(1666));
    QCOMPARE(VoltsToCode(1.9000002f), qint64(3166));
    QCOMPARE(VoltsToCode(CodeToVolts(1000)), qint64(1000)); // 0.6 V is 1000 steps, not 999
    QCOMPARE(VoltsToCode(0.0006L), qint64(1));
    QCOMPARE(MsToTicks(1.0L), qint64(16778));
    QCOMPARE(MsToTicks(255000.0f), qint64(4278523489)); // more than a 32-bit long holds
    QCOMPARE(MsToTicks(TicksToMs(16778523)), qint64(16778523));
}

QTEST_GUILESS_MAIN(TestSpectrPoint)
#include "tst_spectr_point.moc"
