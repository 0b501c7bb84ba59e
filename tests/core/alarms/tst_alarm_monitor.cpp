/*
 * Tests TAlarmMonitor and the log text made of its transitions. Run builds a monitor with C1
 * levels of 1000 and 5000 ppm and a 5 % total-gas level. It feeds the monitor one step per second,
 * each a composition from Cycle or an acknowledgement of all alarms, and turns every transition
 * returned into a line with AlarmLogLine. The data-driven sequences compare those lines whole.
 * Other tests cover the no-data alarm, levels a detection limit makes unreachable, and appending
 * lines to a file.
 */
#include "core/alarms/AlarmLog.h"
#include "core/alarms/AlarmMonitor.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Every time here is an offset in seconds from this instant; sequences_data spells the same
// instant as text, so the two must change together.
const QDateTime kStart(QDate(2026, 12, 16), QTime(10, 0, 0), Qt::UTC);

TGasComposition Cycle(int second, double c1Ppm, double totalPercent) {
    TGasComposition c;
    c.Time = kStart.addSecs(second);
    TGasValue c1;
    c1.ShortName = QStringLiteral("C1");
    // A negative c1Ppm gives a C1 value below detection at 0 ppm, as the "below the detection
    // limit" row expects.
    c1.State = c1Ppm < 0 ? TGasState::BelowDetection : TGasState::Measured;
    c1.Ppm = c1Ppm < 0 ? 0.0 : c1Ppm;
    c.Gases.push_back(c1);
    c.TotalGasValid = true;
    c.TotalGasPercent = totalPercent;
    return c;
}

// One step of a sequence: a cycle's values, or "ack" (acknowledge all).
struct Step {
    double C1 = 0.0;
    double Total = 0.0;
    bool Ack = false;
};

QStringList Run(const std::vector<Step>& steps) {
    TAlarmThresholds t;
    t.Gases[QStringLiteral("C1")] = {1000.0, 5000.0};
    t.TotalGasHighPercent = 5.0;
    TAlarmMonitor monitor(t);
    QStringList lines;
    int second = 0;
    for (const Step& s : steps) {
        // The clock advances before each step, so the first step is at second 1 and an
        // acknowledgement takes a second of its own.
        ++second;
        const auto out = s.Ack ? monitor.AcknowledgeAll(kStart.addSecs(second))
                               : monitor.TakeComposition(Cycle(second, s.C1, s.Total));
        for (const TAlarmTransition& tr : out)
            lines << AlarmLogLine(tr);
    }
    return lines;
}

Step V(double c1, double total = 0.0) {
    return {c1, total, false};
}
const Step kAck{0.0, 0.0, true};

} // namespace

Q_DECLARE_METATYPE(std::vector<Step>)

class TestAlarmMonitor : public QObject {
    Q_OBJECT

private slots:
    void sequences_data();
    void sequences();
    void noDataDuringARun();
    void blindLevels_data();
    void blindLevels();
    void logLinesReachTheFile();
};

void TestAlarmMonitor::sequences_data() {
    QTest::addColumn<std::vector<Step>>("steps");
    QTest::addColumn<QStringList>("log");
    const QString t = QStringLiteral("2026-12-16T10:00:%1Z");
    // at(s) pads the seconds to two digits, so at(4) ends in "04Z".
    const auto at = [&](int s) { return t.arg(s, 2, 10, QLatin1Char('0')); };

    // 500 stays under 1000 and logs nothing; 1200 raises the low level; after the acknowledgement
    // 900 is under the clearing point and returns to normal; the second 900 logs nothing.
    QTest::newRow("rise, acknowledge, fall")
        << std::vector<Step>{V(500), V(1200), kAck, V(900), V(900)}
        << QStringList{at(2) + "\tC1\tнизкий\t1200\tактивна, не квитирована",
                       at(3) + "\tC1\tнизкий\t1200\tактивна, квитирована",
                       at(4) + "\tC1\tнизкий\t900\tнорма"};
    // Clearing before the acknowledgement latches the alarm as cleared but unacknowledged; the
    // third step logs nothing, and only the acknowledgement at second 4 brings it to normal,
    // reported with the last value, 100.
    QTest::newRow("rise and fall before acknowledging: latched")
        << std::vector<Step>{V(1200), V(100), V(100), kAck}
        << QStringList{at(1) + "\tC1\tнизкий\t1200\tактивна, не квитирована",
                       at(2) + "\tC1\tнизкий\t100\tснята, не квитирована",
                       at(4) + "\tC1\tнизкий\t100\tнорма"};
    // 6000 ppm passes both C1 levels and 6 % passes the 5 % total level, so one cycle gives three
    // lines, low before high and C1 before the total, and one acknowledgement three more in the
    // same order.
    QTest::newRow("two levels and total gas at once")
        << std::vector<Step>{V(6000, 6.0), kAck}
        << QStringList{at(1) + "\tC1\tнизкий\t6000\tактивна, не квитирована",
                       at(1) + "\tC1\tвысокий\t6000\tактивна, не квитирована",
                       at(1) + "\tTG\tвысокий\t6\tактивна, не квитирована",
                       at(2) + "\tC1\tнизкий\t6000\tактивна, квитирована",
                       at(2) + "\tC1\tвысокий\t6000\tактивна, квитирована",
                       at(2) + "\tTG\tвысокий\t6\tактивна, квитирована"};
    // Hysteresis 5 %: 1000 rises; 990, 960 and 1000 keep it; only below 950 does it clear.
    QTest::newRow("hovering at the threshold")
        << std::vector<Step>{V(1000), kAck, V(990), V(960), V(1000), V(949)}
        << QStringList{at(1) + "\tC1\tнизкий\t1000\tактивна, не квитирована",
                       at(2) + "\tC1\tнизкий\t1000\tактивна, квитирована",
                       at(6) + "\tC1\tнизкий\t949\tнорма"};
    // The below-detection C1 counts as 0 ppm and clears the acknowledged alarm.
    QTest::newRow("below the detection limit counts as nothing")
        << std::vector<Step>{V(1200), kAck, V(-1)}
        << QStringList{at(1) + "\tC1\tнизкий\t1200\tактивна, не квитирована",
                       at(2) + "\tC1\tнизкий\t1200\tактивна, квитирована",
                       at(3) + "\tC1\tнизкий\t0\tнорма"};
    // A rise while cleared and unacknowledged goes straight back to active and unacknowledged.
    QTest::newRow("cleared, then up again before acknowledging")
        << std::vector<Step>{V(1200), V(100), V(1300)}
        << QStringList{at(1) + "\tC1\tнизкий\t1200\tактивна, не квитирована",
                       at(2) + "\tC1\tнизкий\t100\tснята, не квитирована",
                       at(3) + "\tC1\tнизкий\t1300\tактивна, не квитирована"};
}

void TestAlarmMonitor::sequences() {
    QFETCH(std::vector<Step>, steps);
    QFETCH(QStringList, log);
    QCOMPARE(Run(steps), log);
}

// The no-data time counts from kStart as the run's start: 59 s is too early, a time with no run
// never fires, and exactly 60 s does.
void TestAlarmMonitor::noDataDuringARun() {
    TAlarmMonitor monitor; // defaults: 60 s
    QVERIFY(monitor.CheckNoData(kStart.addSecs(59), true, kStart).empty());
    QVERIFY(monitor.CheckNoData(kStart.addSecs(600), false, kStart).empty()); // no run
    auto out = monitor.CheckNoData(kStart.addSecs(60), true, kStart);
    QCOMPARE(out.size(), size_t(1));
    QCOMPARE(out[0].State, TAlarmState::ActiveUnacknowledged);
    QVERIFY(monitor.AnyUnacknowledged());
    QVERIFY(monitor.CheckNoData(kStart.addSecs(61), true, kStart).empty()); // no repeat
    // A composition alone is no completed cycle; the cycle is.
    QVERIFY(monitor.TakeComposition(Cycle(69, 10, 0.1)).empty());
    // Only TakeCycle marks a finished cycle; the alarm was never acknowledged, so it moves to
    // cleared and unacknowledged, and acknowledging leaves nothing open.
    out = monitor.TakeCycle(kStart.addSecs(70));
    QCOMPARE(out.size(), size_t(1));
    QCOMPARE(out[0].Gas, kNoDataAlarmName);
    QCOMPARE(out[0].State, TAlarmState::ClearedUnacknowledged);
    monitor.AcknowledgeAll(kStart.addSecs(71));
    QVERIFY(!monitor.AnyUnacknowledged());
}

// A level under the gas's detection limit can never be reached by what the analysis reports:
// it is named blind (with the limit), whatever the gas reads; a gas not measured has none, and a
// level set to 0 is off.
void TestAlarmMonitor::blindLevels_data() {
    QTest::addColumn<int>("state");
    QTest::addColumn<double>("ppm");
    QTest::addColumn<double>("limit");
    QTest::addColumn<QStringList>("blind");
    const int below = int(TGasState::BelowDetection);
    // H2S has levels of 10 and 20 ppm, and a level is blind only when strictly under the limit: a
    // limit of 35 blinds both, 15 the low one, 10 neither. A measured value above the level does
    // not help, and a gas not measured has none whatever its limit.
    QTest::newRow("both levels under the limit")
        << below << 0.0 << 35.0 << QStringList{"H2S низкий 10 < 35", "H2S высокий 20 < 35"};
    QTest::newRow("the low level only")
        << below << 0.0 << 15.0 << QStringList{"H2S низкий 10 < 15"};
    QTest::newRow("limit at the level: it can fire") << below << 0.0 << 10.0 << QStringList{};
    QTest::newRow("measured above a blind level")
        << int(TGasState::Measured) << 40.0 << 12.0 << QStringList{"H2S низкий 10 < 12"};
    QTest::newRow("not measured") << int(TGasState::NotMeasured) << 0.0 << 50.0 << QStringList{};
}

void TestAlarmMonitor::blindLevels() {
    QFETCH(int, state);
    QFETCH(double, ppm);
    QFETCH(double, limit);
    QFETCH(QStringList, blind);
    TAlarmThresholds t;
    t.Gases[QStringLiteral("H2S")] = {10.0, 20.0};
    // C1 reads below detection with a limit of 50 ppm, above both its levels, yet reports nothing
    // blind because a level of 0 is off.
    t.Gases[QStringLiteral("C1")] = {0.0, 0.0}; // off, under any limit
    TAlarmMonitor monitor(t);
    TGasComposition c = Cycle(1, -1, 0.0);
    c.Gases[0].DetectionLimit = 50.0;
    TGasValue h2s;
    h2s.ShortName = QStringLiteral("H2S");
    h2s.State = TGasState(state);
    h2s.Ppm = ppm;
    h2s.DetectionLimit = limit;
    c.Gases.push_back(h2s);
    monitor.TakeComposition(c);
    QStringList found;
    for (const TBlindLevel& b : monitor.BlindLevels())
        found << QStringLiteral("%1 %2 %3 < %4")
                     .arg(b.Gas, AlarmLevelText(b.Level))
                     .arg(b.Threshold)
                     .arg(b.DetectionLimit);
    QCOMPARE(found, blind);
    // The next composition decides afresh.
    c.Gases[1].DetectionLimit = 1.0;
    // With H2S's limit lowered to 1 ppm both levels lie above it, so the list left by the first
    // composition must not survive.
    monitor.TakeComposition(c);
    QVERIFY(monitor.BlindLevels().empty());
}

void TestAlarmMonitor::logLinesReachTheFile() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("alarms.log"));
    // Each append adds the text and a newline after what is already there; reading back as UTF-8
    // checks the non-ASCII word.
    QVERIFY(AppendAlarmLog(path, QStringLiteral("a\tпервая")));
    QVERIFY(AppendAlarmLog(path, QStringLiteral("b")));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), QStringLiteral("a\tпервая\nb\n"));
    QVERIFY(!AppendAlarmLog(dir.path(), QStringLiteral("c"))); // a folder is no log file
}

QTEST_GUILESS_MAIN(TestAlarmMonitor)
#include "tst_alarm_monitor.moc"
