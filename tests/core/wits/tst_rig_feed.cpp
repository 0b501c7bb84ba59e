// The rig's WITS level 0 feed as real recorders send it: what a logging cycle reads from it
// (depths in metres, activity, strokes) and what the parser counted, for a table of feed shapes
// given whole and byte by byte.

#include "core/wits/RigFeed.h"

#include "core/wits/WitsSettings.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

namespace {

// Fixed base time, so every reading and silence check in this file is measured from one instant.
constexpr qint64 kT0 = 1'800'000'000'000; // ms since the epoch

// A record-1 frame with CR LF endings.
QByteArray Frame(const QList<QByteArray>& lines, const QByteArray& eol = "\r\n") {
    // A frame opens with "&&" and closes with "!!", each on its own line with the chosen ending.
    QByteArray frame = "&&" + eol;
    for (const QByteArray& line : lines)
        frame += line + eol;
    return frame + "!!" + eol;
}

// One record-1 frame while drilling. The rows below read 0110 as hole depth 1503.2 m, 0108 as bit
// depth 1499.5 m and 0137 as cumulative strokes 12345, and 0125 carries the null.
const QList<QByteArray> kDrilling = {
    "0105261217", "0106123456", "01072",    "01081499.5", "01101503.2", "011312.5",  "012360",
    "012460",     "0125-9999",  "01302400", "013712345",  "013810113",  "01391480.7"};

// Bytes before any frame: a NUL, a 0xFF byte, a prompt line and an item line. Because the array
// starts with a NUL, it is later copied with an explicit length rather than as a C string.
const char kNoise[] = "\x00\xff login: \r\n0110999\r\n";

// Feeds a fresh TRigFeed, set to the given units, either whole or one byte per call, and reads it
// one second after kT0.
TRigReading Read(const QByteArray& feed, TRigUnits units, bool byteByByte,
                 TWitsInputCounts* counts = nullptr) {
    TRigFeed rig;
    TWitsInputSettings s;
    s.Units = units;
    rig.Apply(s);
    if (byteByByte) {
        for (qsizetype i = 0; i < feed.size(); ++i)
            rig.TakeAt(feed.mid(i, 1), kT0 + i / 64);
    } else {
        rig.TakeAt(feed, kT0);
    }
    if (counts)
        *counts = rig.Counts();
    return rig.ReadingAt(kT0 + 1000);
}

} // namespace

class TestRigFeed : public QObject {
    Q_OBJECT
private slots:
    void feedShapes_data() {
        QTest::addColumn<QByteArray>("feed");
        QTest::addColumn<int>("units");
        QTest::addColumn<double>("hole"); // m; NaN: unknown
        QTest::addColumn<double>("bit");  // m; NaN: unknown
        QTest::addColumn<double>("strokes");
        QTest::addColumn<int>("frames"); // delivered, i.e. frames less duplicates
        QTest::addColumn<int>("duplicates");
        QTest::addColumn<int>("unknown");
        QTest::addColumn<int>("bad");
        QTest::addColumn<int>("stray");

        const int metric = int(TRigUnits::Metric);
        QTest::newRow("CR LF, one frame")
            << Frame(kDrilling) << metric << 1503.2 << 1499.5 << 12345.0 << 1 << 0 << 0 << 0 << 0;
        QTest::newRow("LF alone") << Frame(kDrilling, "\n") << metric << 1503.2 << 1499.5 << 12345.0
                                  << 1 << 0 << 0 << 0 << 0;
        // The identical second frame counts in both Frames and Duplicates, so delivered stays 1
        // and the values are unchanged.
        QTest::newRow("every frame twice") << Frame(kDrilling) + Frame(kDrilling) << metric
                                           << 1503.2 << 1499.5 << 12345.0 << 1 << 1 << 0 << 0 << 0;
        // Changing two items makes the second frame new: hole 1503.3 and strokes 12346, with two
        // frames delivered.
        QTest::newRow("a changed frame is no repeat")
            << Frame(kDrilling) + Frame({"01101503.3", "013712346"}) << metric << 1503.3 << 1499.5
            << 12346.0 << 2 << 0 << 0 << 0 << 0;
        // Nine unknown items: the seven lines before kDrilling and the two of other records.
        // "0142abc" and "0143" count as unknown, not bad, so an unmapped item's value is never
        // parsed.
        QTest::newRow("vendor line, spares, other records")
            << Frame(QList<QByteArray>{"1984PASON/EDR", "01042023-09-25 08:37:24", "01411.5",
                                       "0142abc", "0143", "0144-9999", "0145 7"} +
                     kDrilling + QList<QByteArray>{"12081480.1", "11081234"})
            << metric << 1503.2 << 1499.5 << 12345.0 << 1 << 0 << 9 << 0 << 0;
        // A decimal comma is read as a point, and "01370" gives zero strokes rather than unknown.
        QTest::newRow("decimal comma") << Frame({"01081499,5", "01101503,25", "01370"}) << metric
                                       << 1503.25 << 1499.5 << 0.0 << 1 << 0 << 0 << 0 << 0;
        // All three spellings read as unknown with the default settings.
        QTest::newRow("nulls -9999 and -999.25")
            << Frame({"0110-9999", "0108-999.25", "0137-9999.0"}) << metric << qQNaN() << qQNaN()
            << qQNaN() << 1 << 0 << 0 << 0 << 0;
        // A later null clears the hole depth, while the first frame's bit depth and strokes stay.
        QTest::newRow("a null after a value: unknown again")
            << Frame(kDrilling) + Frame({"0110-9999"}) << metric << qQNaN() << 1499.5 << 12345.0
            << 2 << 0 << 0 << 0 << 0;
        // Five bad lines, every line but the first and the last. The padded "0108 1499.5 " is
        // still read, and the bad empty "0110" leaves the earlier hole depth of 1503.2.
        QTest::newRow("not numbers skipped and counted")
            << Frame({"01101503.2", "0108ERR", "01371,2,3", "0113 1.5.2", "01X0", "0110",
                      "0108 1499.5 "})
            << metric << 1503.2 << 1499.5 << qQNaN() << 1 << 0 << 0 << 5 << 0;
        // Lines outside a frame are counted as stray, and both frames around them are still
        // delivered.
        QTest::newRow("garbage between frames")
            << QByteArray(kNoise, sizeof kNoise - 1) + Frame(kDrilling) + "!!\r\nnoise\r\n\r\n" +
                   Frame({"01101503.4"})
            << metric << 1503.4 << 1499.5 << 12345.0 << 2 << 0 << 0 << 0 << 4;
        // An "&&" before "!!" ends the open frame, which is still delivered. Its hole depth 1490.0
        // stays, its empty "0108" is the one bad line, and the next frame sets the bit depth.
        QTest::newRow("frame cut short by the next one")
            << "&&\r\n01101490.0\r\n0108\r\n" + Frame({"01081499.0"}) << metric << 1490.0 << 1499.0
            << qQNaN() << 2 << 0 << 0 << 1 << 0;
        // A 5000-digit line is dropped as one bad line without losing the frame's other items.
        QTest::newRow("overlong line")
            << Frame({"0110" + QByteArray(5000, '9'), "01081499.5"}) << metric << qQNaN() << 1499.5
            << qQNaN() << 1 << 0 << 0 << 1 << 0;
        // Feet convert at 0.3048 m per foot; for example, 4931 ft gives 1502.9688 m.
        QTest::newRow("feet") << Frame({"01104931.0", "01084921.0", "0113 41", "01302.0"})
                              << int(TRigUnits::Feet) << 4931.0 * 0.3048 << 4921.0 * 0.3048
                              << qQNaN() << 1 << 0 << 0 << 0 << 0;
    }

    void feedShapes() {
        QFETCH(QByteArray, feed);
        QFETCH(int, units);
        QFETCH(double, hole);
        QFETCH(double, bit);
        QFETCH(double, strokes);
        QFETCH(int, frames);
        QFETCH(int, duplicates);
        QFETCH(int, unknown);
        QFETCH(int, bad);
        QFETCH(int, stray);
        // A NaN expectation means the reading must be empty; otherwise it must match within 1e-9.
        auto same = [](const std::optional<double>& got, double want) {
            return std::isnan(want) ? !got.has_value()
                                    : got.has_value() && std::abs(*got - want) < 1e-9;
        };
        // Both delivery modes must give the same readings and counts.
        for (bool byteByByte : {false, true}) {
            TWitsInputCounts counts;
            const TRigReading r = Read(feed, TRigUnits(units), byteByByte, &counts);
            QVERIFY2(r.Alive, byteByByte ? "byte by byte" : "whole");
            QVERIFY2(same(r.HoleDepth, hole),
                     qPrintable(QStringLiteral("hole %1").arg(r.HoleDepth.value_or(-1))));
            QVERIFY2(same(r.BitDepth, bit),
                     qPrintable(QStringLiteral("bit %1").arg(r.BitDepth.value_or(-1))));
            QVERIFY(same(r.CumStrokes, strokes));
            // Frames counts repeats too, so delivered frames are Frames less Duplicates.
            QCOMPARE(counts.Frames - counts.Duplicates, frames);
            QCOMPARE(counts.Duplicates, duplicates);
            QCOMPARE(counts.UnknownItems, unknown);
            QCOMPARE(counts.BadLines, bad);
            QCOMPARE(counts.StrayLines, stray);
        }
    }

    void everyQuantityOfRecordOne() {
        const TRigReading r = Read(Frame(kDrilling), TRigUnits::Metric, false);
        // 0105 "261217" and 0106 "123456" combine as year, month and day with hour, minute and
        // second.
        QCOMPARE(r.RigTime, QDateTime(QDate(2026, 12, 17), QTime(12, 34, 56)));
        QCOMPARE(r.Activity, 2);
        QCOMPARE(r.Rop, 12.5);
        // Strokes per minute are the sum of the pumps that report: 60 plus 60, with the third
        // null.
        QCOMPARE(r.Spm, 120.0); // pump 3 null: the two others
        QCOMPARE(r.FlowIn, 2400.0);
        QCOMPARE(r.LagStrokes, 10113.0);
        QCOMPARE(r.ReturnsDepth, 1480.7);
        // Gallons a minute to litres a minute.
        const TRigReading feet = Read(Frame({"01302.0"}), TRigUnits::Feet, false);
        // 2.0 US gallons a minute at 3.785411784 litres per gallon.
        QVERIFY(std::abs(*feet.FlowIn - 7.570823568) < 1e-9);
    }

    void itemsAndNullAreSettings() {
        TRigFeed rig;
        TWitsInputSettings s;
        // Remapping the hole to item 0111 leaves 0110 unmapped, so it counts as one unknown item.
        s.Items[size_t(TRigQuantity::HoleDepth)] = 111; // a recorder that sends the hole as 0111
        // With -1 as the null, "0108-1" reads as unknown instead of -1 m.
        s.NullValue = -1.0;
        rig.Apply(s);
        rig.TakeAt(Frame({"01101234.0", "01111503.2", "0108-1"}), kT0);
        const TRigReading r = rig.ReadingAt(kT0);
        QCOMPARE(r.HoleDepth, 1503.2);
        QVERIFY(!r.BitDepth);
        QCOMPARE(rig.Counts().UnknownItems, 1);
    }

    void silentFeedLeavesDepthUnknown() {
        TRigFeed rig;
        TWitsInputSettings s;
        s.SilenceSeconds = 30;
        rig.Apply(s);
        // Before any frame, the status is the no-data text.
        QCOMPARE(RigStatusText(rig.ReadingAt(kT0)), QStringLiteral("Буровая: нет данных"));
        rig.TakeAt(Frame(kDrilling), kT0);
        QCOMPARE(rig.Received(TRigQuantity::HoleDepth), kT0);
        // The silence limit is exclusive: 29,999 ms after the last frame the depth still shows,
        // and at 30,000 ms every quantity is empty and Alive is false.
        QCOMPARE(rig.ReadingAt(kT0 + 29'999).HoleDepth, 1503.2);
        const TRigReading silent = rig.ReadingAt(kT0 + 30'000);
        QVERIFY(!silent.Alive);
        QVERIFY(!silent.HoleDepth && !silent.BitDepth && !silent.CumStrokes && !silent.Activity);
        const QString time =
            QDateTime::fromMSecsSinceEpoch(kT0).toString(QStringLiteral("HH:mm:ss"));
        // The silent status carries the time of the last data, as hours, minutes and seconds.
        QCOMPARE(RigStatusText(silent), QStringLiteral("Буровая: глубина неизвестна, ") + time);
        // A heartbeat keeps the feed alive; the depth it had stays.
        rig.TakeAt(Frame({"0111-9999"}), kT0 + 25'000);
        // Any frame refreshes liveness: at 50,000 ms the heartbeat from 25,000 is 25 s old, under
        // the 30 s limit, so the depth received at kT0 still shows.
        QCOMPARE(rig.ReadingAt(kT0 + 50'000).HoleDepth, 1503.2);
        QVERIFY(
            RigStatusText(rig.ReadingAt(kT0 + 50'000)).startsWith(QStringLiteral("Буровая: 1")));
    }

    // What the page "Буровая" applies is what the next start reads; what a hand-edited file
    // spoils keeps its default. The WITS output's receiver limit is kept beside it.
    void settingsAreKept() {
        // The input and output settings share one file.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("SetupForm.cfg"));
        TWitsInputSettings s;
        s.TcpEnabled = true;
        s.Host = QStringLiteral("edr-1.rig");
        s.Port = 5001;
        s.SerialEnabled = true;
        s.SerialPort = QStringLiteral("ttyUSB1");
        s.SerialBaud = 19200;
        s.Units = TRigUnits::Feet;
        s.NullValue = -999.25;
        s.Items[size_t(TRigQuantity::HoleDepth)] = 111;
        s.SilenceSeconds = 15;
        QVERIFY(SaveWitsInputSettings(path, s));
        TWitsSettings out;
        out.MaxReceivers = 4;
        // Saving the output section after the input section must leave the input section intact.
        QVERIFY(SaveWitsSettings(path, out));
        QVERIFY(LoadWitsInputSettings(path) == s);
        QCOMPARE(LoadWitsSettings(path).MaxReceivers, 4);

        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // Each value here is out of range or unreadable: a port above 65535, an unknown unit, a
        // non-number null, item 0, a negative silence, an empty host and zero receivers.
        file.write("[WitsIn]\nPort=99999\nUnits=yards\nNullValue=none\nItemHoleDepth=0\n"
                   "SilenceSeconds=-5\nHost=\n[Wits]\nMaxReceivers=0\n");
        file.close();
        // A spoilt value takes its default instead of failing the whole load.
        QVERIFY(LoadWitsInputSettings(path) == TWitsInputSettings());
        QCOMPARE(LoadWitsSettings(path).MaxReceivers, TWitsSettings::kDefaultMaxReceivers);
    }
};

QTEST_GUILESS_MAIN(TestRigFeed)
#include "tst_rig_feed.moc"
