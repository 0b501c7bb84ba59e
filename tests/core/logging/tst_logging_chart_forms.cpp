/*
 * Checks the pure helpers behind the logging chart and the start-up port choice. It converts a
 * date-time to a fractional day count and back, and lists the chart spans and the time window each
 * span gives around a moment. It checks the percent and time-of-day labels and readouts in the C
 * and Russian locales, and which serial port name is chosen and offered at start. Most checks are
 * data-driven: a _data slot adds typed columns and named rows, and the slot of the same name reads
 * each row back with QFETCH.
 */
#include "core/logging/KarotChartText.h"
#include "core/logging/KarotSpan.h"
#include "core/shell/PortChoice.h"
#include "core/text/DayCount.h"

#include <QTest>

namespace {

// Places a time of day on one fixed date and returns its day count, so the window rows compare
// doubles that differ only in the time part.
double At(int hour, int minute, int second) {
    return DayCountFromDateTime(QDateTime(QDate(2024, 3, 5), QTime(hour, minute, second)));
}

} // namespace

// The logging chart's time arithmetic and texts, and the start-up port choice.
class TestLoggingChartForms : public QObject {
    Q_OBJECT
private slots:
    void dayCount() {
        // Day 0 is 1899-12-30 at midnight, as the next line checks, so noon on 1899-12-31 is one
        // whole day plus a half: 1.5.
        QCOMPARE(DayCountFromDateTime(QDateTime(QDate(1899, 12, 31), QTime(12, 0))), 1.5);
        QCOMPARE(DayCountFromDateTime(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
        // Back to the same second, also just before midnight.
        for (const QDateTime& when : {QDateTime(QDate(2024, 3, 5), QTime(12, 0, 0)),
                                      QDateTime(QDate(2024, 12, 31), QTime(23, 59, 59, 999))})
            QCOMPARE(DateTimeFromDayCount(DayCountFromDateTime(when)), when);
    }

    void spanItems() {
        const QStringList items = KarotSpanItems();
        // The list holds exactly kKarotSpanCount items, and that same count is the first index
        // KarotTimeWindow refuses.
        QCOMPARE(items.size(), kKarotSpanCount);
        QCOMPARE(items[0], QStringLiteral("Автоматически"));
        QCOMPARE(items[4], QStringLiteral("  1  минута"));
        // The trailing space in this item is part of the text and is compared exactly.
        QCOMPARE(items[9], QStringLiteral("  1  час "));
        QCOMPARE(items[11], QStringLiteral("  6  часов"));
    }

    void timeWindow_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("minimum");
        QTest::addColumn<double>("maximum");
        // Only the shortest span is centred on noon, 5 s either side. The others lie mostly before
        // it: index 4 runs from 50 s before to 10 s after, and index 11 from 5 h before to 1 h
        // after.
        QTest::newRow("10 s") << 1 << At(11, 59, 55) << At(12, 0, 5);
        QTest::newRow("1 min") << 4 << At(11, 59, 10) << At(12, 0, 10);
        QTest::newRow("15 min") << 7 << At(11, 50, 0) << At(12, 5, 0);
        QTest::newRow("6 h") << 11 << At(7, 0, 0) << At(13, 0, 0);
    }

    void timeWindow() {
        QFETCH(int, index);
        QFETCH(double, minimum);
        QFETCH(double, maximum);
        double low = 0, high = 0;
        QVERIFY(KarotTimeWindow(index, At(12, 0, 0), low, high));
        // To the millisecond.
        QVERIFY(qAbs(low - minimum) * kSecondsPerDay < 0.001);
        QVERIFY(qAbs(high - maximum) * kSecondsPerDay < 0.001);
    }

    void automaticAndUnknownSpansGiveNoWindow() {
        double low = 1, high = 2;
        // Index 0 is the automatic item, while -1 and kKarotSpanCount lie just outside the list.
        // The outputs start at 1 and 2 so the checks below prove that a refused window leaves them
        // untouched.
        for (int index : {0, -1, kKarotSpanCount})
            QVERIFY(!KarotTimeWindow(index, At(12, 0, 0), low, high));
        QCOMPARE(low, 1.0);
        QCOMPARE(high, 2.0);
    }

    void percentLabel_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("c");
        QTest::addColumn<QString>("russian");
        // Labels use up to six decimals, with trailing zeros dropped and the locale's decimal
        // mark. 1.23456789 rounds to 1.234568, while 1e-7 and -1e-9 fall below the sixth decimal
        // and read 0 with no minus sign. 100000 gets no group separator in either locale.
        QTest::newRow("axis minimum") << 0.00001 << "0.00001"
                                      << "0,00001";
        QTest::newRow("whole") << 100.0 << "100"
                               << "100";
        QTest::newRow("half") << 0.5 << "0.5"
                              << "0,5";
        QTest::newRow("six decimals, rounded") << 1.23456789 << "1.234568"
                                               << "1,234568";
        QTest::newRow("below the last decimal") << 1e-7 << "0"
                                                << "0";
        QTest::newRow("negative tiny") << -1e-9 << "0"
                                       << "0";
        QTest::newRow("large") << 100000.0 << "100000"
                               << "100000";
    }

    void percentLabel() {
        QFETCH(double, value);
        QFETCH(QString, c);
        QFETCH(QString, russian);
        QCOMPARE(KarotPercentLabel(value, QLocale::c()), c);
        QCOMPARE(KarotPercentLabel(value, QLocale(QLocale::Russian)), russian);
    }

    // The time of day, never the month: 18:05:07 and 18:55:07 must read apart.
    void timeLabel_data() {
        QTest::addColumn<double>("when");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("split");
        // The split form moves the seconds after a line break.
        QTest::newRow("morning") << At(9, 7, 3) << QStringLiteral("09:07:03")
                                 << QStringLiteral("09:07\n03");
        QTest::newRow("five past")
            << At(18, 5, 7) << QStringLiteral("18:05:07") << QStringLiteral("18:05\n07");
        QTest::newRow("five to") << At(18, 55, 7) << QStringLiteral("18:55:07")
                                 << QStringLiteral("18:55\n07");
        QTest::newRow("midnight") << At(0, 0, 0) << QStringLiteral("00:00:00")
                                  << QStringLiteral("00:00\n00");
        QTest::newRow("last second")
            << At(23, 59, 59) << QStringLiteral("23:59:59") << QStringLiteral("23:59\n59");
    }

    void timeLabel() {
        QFETCH(double, when);
        QFETCH(QString, label);
        QFETCH(QString, split);
        QCOMPARE(KarotTimeLabel(when), label);
        QCOMPARE(KarotTimeLabel(when, true), split);
        // Each readout is a fixed prefix before the label, and the percent readout takes the
        // locale's decimal comma.
        QCOMPARE(KarotTimeReadoutText(when), QStringLiteral("Время: ") + label);
        QCOMPARE(KarotPercentReadoutText(12.5, QLocale(QLocale::Russian)),
                 QStringLiteral("Процент : 12,5"));
    }

    void startPort_data() {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("expected");
        const QStringList ports = {"ttyUSB0", "ttyS0"};
        // The order of priority is a command-line name, then the stored name even when it is not
        // among the listed ports, then the first listed port. Only when there is nothing at all is
        // the fallback passed in used.
        QTest::newRow("command line wins") << "/dev/pts/7"
                                           << "ttyS0" << ports << "/dev/pts/7";
        QTest::newRow("stored choice") << ""
                                       << "ttyS0" << ports << "ttyS0";
        QTest::newRow("stored but unplugged") << ""
                                              << "ttyACM3" << ports << "ttyACM3";
        QTest::newRow("first listed") << ""
                                      << "" << ports << "ttyUSB0";
        QTest::newRow("nothing at all") << ""
                                        << "" << QStringList() << "COM1";
    }

    void startPort() {
        QFETCH(QString, commandLine);
        QFETCH(QString, stored);
        QFETCH(QStringList, listed);
        QFETCH(QString, expected);
        QCOMPARE(StartPortName(commandLine, stored, listed, QStringLiteral("COM1")), expected);
    }

    void offeredPorts() {
        const QStringList listed = {"ttyUSB0", "ttyS0"};
        // A name already listed leaves the list as it is; any other name is appended at the end,
        // and an empty list gives just that name.
        QCOMPARE(OfferedPortNames(listed, "ttyS0"), listed);
        QCOMPARE(OfferedPortNames(listed, "/dev/pts/4"),
                 QStringList({"ttyUSB0", "ttyS0", "/dev/pts/4"}));
        QCOMPARE(OfferedPortNames({}, "COM1"), QStringList({"COM1"}));
    }
};

QTEST_GUILESS_MAIN(TestLoggingChartForms)
#include "tst_logging_chart_forms.moc"
