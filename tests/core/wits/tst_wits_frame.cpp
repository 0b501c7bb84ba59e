// WITS frames and settings without a socket: the bytes of each frame, the null value, the vendor
// item, the listening address of the command line, and the settings kept in SetupForm.cfg.

#include "GasValues.h"
#include "core/wits/WitsFrame.h"
#include "core/wits/WitsSettings.h"

#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

namespace {

TGasValue Gas(const char* name, int item, double ppm, TGasState state) {
    return GasValue(name, ppm, state, 3.2, item);
}

// One gas of every kind the frame treats apart.
TGasComposition Sample() {
    TGasComposition c;
    c.Time = QDateTime(QDate(2026, 12, 6), QTime(7, 5, 9));
    // Covers a measured value, one below detection, one not measured, one that rounds to 0, a NaN,
    // a gas with item 0 and one with item 140.
    c.Gases = {Gas("C1", 1212, 10234.5, TGasState::Measured),
               Gas("C2", 1213, 2.0, TGasState::BelowDetection),
               Gas("C3", 1214, 0.0, TGasState::NotMeasured),
               Gas("iC4", 1215, 0.49, TGasState::Measured),
               Gas("nC4", 1216, std::numeric_limits<double>::quiet_NaN(), TGasState::Measured),
               Gas("H2S", 0, 55.0, TGasState::Measured),
               Gas("CO2", 1222, 345.6, TGasState::Measured),
               Gas("N2", 140, 780000.0, TGasState::Measured)};
    c.TotalGasValid = true;
    // Written with four decimals, as 1.0235, in the total-gas frame.
    c.TotalGasPercent = 1.023456;
    return c;
}

} // namespace

class TestWitsFrame : public QObject {
    Q_OBJECT
private slots:
    void gasFrame() {
        // Expected order: vendor item 1984, then 1204 with the second argument 17, date 1205 as
        // YYMMDD and time 1206 as HHMMSS. Gases round to whole ppm (10234.5 to 10235, 0.49 to 0,
        // 345.6 to 346). The below-detection, not-measured and NaN gases get the null text, and
        // the gases with items 0 and 140 get no line.
        QCOMPARE(WitsGasFrame(Sample(), 17, TWitsFrameOptions()),
                 QByteArray("&&\r\n1984DIRON\r\n120417\r\n1205261206\r\n1206070509\r\n"
                            "121210235\r\n1213-9999\r\n1214-9999\r\n12150\r\n1216-9999\r\n"
                            "1222346\r\n!!\r\n"));
    }

    // With the sample's lagged depth the frame says where the sample came from, before the gases.
    void gasFrameWithSampleDepth() {
        TWitsFrameOptions plain;
        plain.VendorItem = false;
        // The depth is written as item 1208 with two decimals, 1501.256 becoming 1501.26, followed
        // by the date and time again as 1210 and 1211 before the first gas.
        const QByteArray frame = WitsGasFrame(Sample(), 3, plain, 1501.256);
        QVERIFY(frame.startsWith("&&\r\n12043\r\n1205261206\r\n1206070509\r\n"
                                 "12081501.26\r\n1210261206\r\n1211070509\r\n121210235\r\n"));
        const double unusable[] = {std::numeric_limits<double>::quiet_NaN(),
                                   std::numeric_limits<double>::infinity()};
        // A NaN or infinite depth, or no depth at all, leaves out 1208.
        for (double depth : unusable)
            QVERIFY(!WitsGasFrame(Sample(), 3, plain, depth).contains("\r\n1208"));
        QVERIFY(!WitsGasFrame(Sample(), 3, plain).contains("\r\n1208"));
    }

    void totalGasAndHeartbeat() {
        TWitsFrameOptions plain;
        plain.VendorItem = false;
        TGasComposition c = Sample();
        // Without the vendor item, the total-gas frame holds only date 0105, time 0106 and total
        // 0140.
        QCOMPARE(WitsTotalGasFrame(c, plain),
                 QByteArray("&&\r\n0105261206\r\n0106070509\r\n01401.0235\r\n!!\r\n"));
        c.TotalGasValid = false;
        c.Time = QDateTime();
        plain.NullValue = -999.25;
        // An invalid total and a null time are each written as the configured null, with its
        // fraction kept.
        QCOMPARE(WitsTotalGasFrame(c, plain),
                 QByteArray("&&\r\n0105-999.25\r\n0106-999.25\r\n0140-999.25\r\n!!\r\n"));
        // The heartbeat is the single item 0111 carrying the null, preceded by the vendor line
        // when that is on.
        QCOMPARE(WitsHeartbeatFrame(TWitsFrameOptions()),
                 QByteArray("&&\r\n1984DIRON\r\n0111-9999\r\n!!\r\n"));
        QCOMPARE(WitsHeartbeatFrame(plain), QByteArray("&&\r\n0111-9999\r\n!!\r\n"));
    }

    void nullValues_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("default") << -9999.0 << QByteArray("-9999");
        QTest::newRow("fraction") << -999.25 << QByteArray("-999.25");
        QTest::newRow("zero") << 0.0 << QByteArray("0");
        // A non-finite null setting falls back to -9999, while zero is kept as a legal null.
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN() << QByteArray("-9999");
        QTest::newRow("inf") << std::numeric_limits<double>::infinity() << QByteArray("-9999");
    }
    void nullValues() {
        QFETCH(double, value);
        QFETCH(QByteArray, text);
        QCOMPARE(WitsNullText(value), text);
        TWitsFrameOptions options;
        options.NullValue = value;
        // The below-detection C2 line carries the same text WitsNullText gives.
        QVERIFY(WitsGasFrame(Sample(), 1, options).contains("\r\n1213" + text + "\r\n"));
    }

    void vendorText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("line"); // the frame's first item, empty for none
        QTest::newRow("default") << "DIRON" << QByteArray("1984DIRON");
        // Outer blanks are trimmed and inner ones kept.
        QTest::newRow("blanks") << "  DIRON 2 " << QByteArray("1984DIRON 2");
        // Characters outside ASCII are dropped, as are control characters, and the rest keep their
        // order.
        QTest::newRow("cyrillic dropped") << "ДИРОН-1" << QByteArray("1984-1");
        QTest::newRow("control chars") << "A\r\nB\tC" << QByteArray("1984ABC");
        // Anything beyond 32 characters is cut.
        QTest::newRow("32 kept") << QString(40, u'X') << "1984" + QByteArray(32, 'X');
        // When nothing is left, no vendor line is written, so the heartbeat item comes right after
        // "&&".
        QTest::newRow("empty") << "" << QByteArray();
        QTest::newRow("only cyrillic") << "ДИРОН" << QByteArray();
    }
    void vendorText() {
        QFETCH(QString, text);
        QFETCH(QByteArray, line);
        TWitsFrameOptions options;
        options.VendorText = text;
        const QList<QByteArray> lines = WitsHeartbeatFrame(options).split('\n');
        // Splitting on LF puts the line after "&&" at index 1, and chopped removes its CR.
        QCOMPARE(lines.at(1).chopped(1), line.isEmpty() ? QByteArray("0111-9999") : line);
    }

    void listenAddress_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("address"); // empty: refused
        QTest::addColumn<int>("port");
        // A bare port listens on all IPv4 addresses, as does an empty address before the colon.
        QTest::newRow("port") << "12000"
                              << "0.0.0.0" << 12000;
        QTest::newRow("v4") << "127.0.0.1:5001"
                            << "127.0.0.1" << 5001;
        // localhost is accepted by name, while another host name such as rig.local is refused.
        QTest::newRow("localhost") << "localhost:7"
                                   << "localhost" << 7;
        // An IPv6 address is accepted in brackets; the bare form below is refused.
        QTest::newRow("v6") << "[::1]:65535"
                            << "::1" << 65535;
        QTest::newRow("empty address") << ":80"
                                       << "0.0.0.0" << 80;
        // Port 0, ports above 65535 and a missing port are all refused.
        QTest::newRow("zero port") << "0"
                                   << "" << 0;
        QTest::newRow("big port") << "65536"
                                  << "" << 0;
        QTest::newRow("no port") << "127.0.0.1:"
                                 << "" << 0;
        QTest::newRow("bad address") << "rig.local:5000"
                                     << "" << 0;
        QTest::newRow("bare v6") << "::1:5000"
                                 << "" << 0;
        QTest::newRow("words") << "port"
                               << "" << 0;
    }
    void listenAddress() {
        QFETCH(QString, text);
        QFETCH(QString, address);
        QFETCH(int, port);
        const std::optional<TWitsListen> listen = ParseWitsListen(text);
        QCOMPARE(listen.has_value(), !address.isEmpty());
        if (listen) {
            QCOMPARE(listen->Address, address);
            QCOMPARE(listen->Port, port);
        }
    }

    void settingsKeptInFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("SetupForm.cfg"));
        // What another part of the window keeps in the same file stays.
        {
            QSettings other(path, QSettings::IniFormat);
            // A key of another section, written before any WITS setting, must survive the save.
            other.setValue(QStringLiteral("SetupMidiChildForm/Xmax"), 50);
        }
        // A file without the WITS section yields the defaults.
        const TWitsSettings defaults = LoadWitsSettings(path);
        QVERIFY(defaults == TWitsSettings());
        QVERIFY(!defaults.TcpEnabled);
        QCOMPARE(defaults.HeartbeatMs, 20000);
        QCOMPARE(defaults.SerialBaud, 9600);
        QCOMPARE(defaults.Frame.NullValue, -9999.0);
        QVERIFY(defaults.Frame.VendorItem);

        TWitsSettings s;
        s.TcpEnabled = true;
        s.Address = QStringLiteral("127.0.0.1");
        s.Port = 5001;
        s.Frame.VendorItem = false;
        s.Frame.VendorText = QStringLiteral("MUD, UNIT 3");
        s.Frame.NullValue = -999.25;
        s.HeartbeatMs = 5000;
        s.SerialEnabled = true;
        s.SerialPort = QStringLiteral("/dev/ttyUSB1");
        s.SerialBaud = 19200;
        QVERIFY(SaveWitsSettings(path, s));
        QVERIFY(LoadWitsSettings(path) == s);
        // Saving rewrote only the WITS values; the foreign key still reads 50.
        QCOMPARE(QSettings(path, QSettings::IniFormat)
                     .value(QStringLiteral("SetupMidiChildForm/Xmax"))
                     .toInt(),
                 50);

        // Values a hand edit spoilt keep their defaults; the heartbeat never exceeds 30 s.
        {
            QSettings spoilt(path, QSettings::IniFormat);
            spoilt.setValue(QStringLiteral("Wits/Port"), QStringLiteral("70000"));
            spoilt.setValue(QStringLiteral("Wits/Address"), QStringLiteral("nowhere"));
            spoilt.setValue(QStringLiteral("Wits/HeartbeatMs"), QStringLiteral("60000"));
            spoilt.setValue(QStringLiteral("Wits/NullValue"), QStringLiteral("nan"));
            spoilt.setValue(QStringLiteral("Wits/TcpEnabled"), QStringLiteral("maybe"));
        }
        // A port of 70000, the address "nowhere", a 60 s heartbeat, a NaN null and a non-boolean
        // flag each fall back to the default.
        const TWitsSettings read = LoadWitsSettings(path);
        QCOMPARE(read.Port, TWitsSettings::kDefaultPort);
        QCOMPARE(read.Address, QStringLiteral("0.0.0.0"));
        // The stored 60000 ms is replaced by the default 20000, not clamped to 30000. Clamping
        // applies only through EffectiveHeartbeatMs, where 45000 becomes 30000.
        QCOMPARE(read.HeartbeatMs, 20000);
        QCOMPARE(read.Frame.NullValue, -9999.0);
        QVERIFY(!read.TcpEnabled);
        TWitsSettings slow;
        slow.HeartbeatMs = 45000;
        QCOMPARE(slow.EffectiveHeartbeatMs(), 30000);
    }
};

QTEST_GUILESS_MAIN(TestWitsFrame)
#include "tst_wits_frame.moc"
