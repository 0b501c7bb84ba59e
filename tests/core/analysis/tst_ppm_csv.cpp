// The .ppm.csv lines byte for byte (whatever the locale), and the heights reader on files the
// program writes and on hand-made ones.

#include "GasValues.h"
#include "core/analysis/PpmCsv.h"

#include <QLocale>
#include <QTest>
#include <QTimeZone>

namespace {

// One cycle with each cell form the writer knows: a measured gas, one below its detection limit,
// one not measured, a valid total gas, a residual and three heights, one of them negative.
TGasComposition Sample() {
    TGasComposition c;
    // A fixed offset of three hours, so the time cell must carry +03:00 rather than the machine's
    // zone.
    c.Time = QDateTime(QDate(2026, 12, 16), QTime(20, 50, 27), QTimeZone(3 * 3600));
    c.Gases = {GasValue("C1", 10234.46, TGasState::Measured, 2.0),
               GasValue("C2", 0.7, TGasState::BelowDetection, 3.16),
               GasValue("He", 0.0, TGasState::NotMeasured, 0.0),
               GasValue("N2", 989765.0, TGasState::Measured, 12.0)};
    c.TotalGasValid = true;
    c.TotalGasPercent = 1.02344;
    c.RelativeResidual = 0.00123456789;
    // Heights are keyed by m/z and give the h columns in key order. 1234567 has seven significant
    // digits, more than the six the writer keeps.
    c.Heights = {{15, 655.238}, {16, 1234567.0}, {28, -0.5}};
    return c;
}

} // namespace

class TestPpmCsv : public QObject {
    Q_OBJECT
private slots:
    void writesHeaderAndLine();
    void ratioColumnsWithTheLightHydrocarbons();
    void timeCarriesItsOffset();
    void readsHeights();
    void refusesBadFiles_data();
    void refusesBadFiles();
};

void TestPpmCsv::writesHeaderAndLine() {
    // A locale whose decimal separator is a comma; every expected number still has a point.
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    TGasComposition c = Sample();
    QCOMPARE(PpmCsvHeader(c), QByteArray("time,C1,C2,He,N2,TG,resid,h15,h16,h28\n"));
    // Worked cells: 10234.46 gets one decimal as 10234.5, and C2's limit 3.16 becomes <3.2. He,
    // not measured, is an empty cell. TG 1.02344 gets four decimals as 1.0234, and the residual
    // keeps six significant digits as 0.00123457.
    QCOMPARE(PpmCsvLine(c), QByteArray("2026-12-16T20:50:27+03:00,10234.5,<3.2,,989765.0,1.0234,"
                                       "0.00123457,655.238,1.23457e+06,-0.5\n"));
    // Total gas not valid, a height column the cycle has no height for, no valid time.
    c.TotalGasValid = false;
    c.Time = QDateTime();
    // The second argument lists the height columns to fill; m/z 44 has no height here, so the line
    // ends with an empty cell.
    QCOMPARE(PpmCsvLine(c, {15, 16, 28, 44}),
             QByteArray(",10234.5,<3.2,,989765.0,,0.00123457,655.238,1.23457e+06,-0.5,\n"));
    // Resets the default locale so the later slots run under the C locale.
    QLocale::setDefault(QLocale::c());
}

void TestPpmCsv::ratioColumnsWithTheLightHydrocarbons() {
    // C1 ... C5 = 10000 / 1000 / 500 / 200 / 100 ppm; then a cycle with C2 below its limit.
    TGasComposition c;
    c.Time = QDateTime(QDate(2026, 12, 16), QTime(20, 50, 27), QTimeZone(3 * 3600));
    c.Gases = {GasValue("C1", 10000, TGasState::Measured, 2),
               GasValue("C2", 1000, TGasState::Measured, 2),
               GasValue("C3", 500, TGasState::Measured, 2),
               GasValue("iC4", 120, TGasState::Measured, 2),
               GasValue("nC4", 80, TGasState::Measured, 2),
               GasValue("iC5", 60, TGasState::Measured, 2),
               GasValue("nC5", 40, TGasState::Measured, 2),
               GasValue("N2", 780000, TGasState::Measured, 9)};
    c.TotalGasValid = true;
    c.TotalGasPercent = 1.19;
    c.RelativeResidual = 0.01;
    c.Heights = {{15, 2.5}};
    // The seven ratio columns go between resid and the heights. C4 sums iC4 and nC4 to 200 ppm,
    // and C5 sums iC5 and nC5 to 100.
    QCOMPARE(PpmCsvHeader(c), QByteArray("time,C1,C2,C3,iC4,nC4,iC5,nC5,N2,TG,resid,"
                                         "Wh,Bh,Ch,C1/C2,C1/C3,C1/C4,C1/C5,h15\n"));
    // Worked ratios: C1/C2 = 10000 / 1000 = 10, C1/C3 = 20, C1/C4 = 10000 / 200 = 50, C1/C5 = 100.
    // Wh 15.2542 matches 1800 / 11800 x 100, Bh 13.75 matches 11000 / 800 and Ch 0.6 matches 300 /
    // 500.
    QCOMPARE(PpmCsvLine(c), QByteArray("2026-12-16T20:50:27+03:00,10000.0,1000.0,500.0,120.0,80.0,"
                                       "60.0,40.0,780000.0,1.1900,0.01,"
                                       "15.2542,13.75,0.6,10,20,50,100,2.5\n"));
    c.Gases[1] = GasValue("C2", 0.5, TGasState::BelowDetection, 3.2);
    QVERIFY(PpmCsvLine(c).contains(",<3.2,"));
    // With C2 below its limit, the C1/C2 cell after Ch's 0.6 is left empty while the other ratios
    // keep their values.
    QVERIFY(PpmCsvLine(c).contains(",0.6,,20,50,100,2.5\n"));

    // The heights reader still finds its columns among the ratio columns.
    TPpmCsvColumns columns;
    QString error;
    // The header must be parsed first: it fills the column indexes that ParsePpmCsvHeights reads
    // by.
    QVERIFY(ParsePpmCsvHeader(PpmCsvHeader(c), &columns, &error));
    TPpmHeightsLine heights;
    QVERIFY(ParsePpmCsvHeights(PpmCsvLine(c), columns, &heights, &error));
    QCOMPARE(heights.Heights.at(15), 2.5);
}

void TestPpmCsv::timeCarriesItsOffset() {
    const QDate day(2026, 7, 1);
    // A negative half-hour offset is written as -05:30, and UTC as +00:00 rather than Z.
    QCOMPARE(PpmCsvTime(QDateTime(day, QTime(1, 2, 3), QTimeZone(-(5 * 3600 + 1800)))),
             QByteArray("2026-07-01T01:02:03-05:30"));
    QCOMPARE(PpmCsvTime(QDateTime(day, QTime(23, 59, 59), QTimeZone::utc())),
             QByteArray("2026-07-01T23:59:59+00:00"));
    const QDateTime local(day, QTime(12, 0));
    // A time without a zone still parses back through Qt's ISO format to an equal QDateTime.
    QCOMPARE(QDateTime::fromString(QString::fromLatin1(PpmCsvTime(local)), Qt::ISODate), local);
}

void TestPpmCsv::readsHeights() {
    // The program's own file reads back what it wrote.
    const TGasComposition c = Sample();
    TPpmCsvColumns columns;
    QString error;
    QVERIFY(ParsePpmCsvHeader(PpmCsvHeader(c), &columns, &error));
    TPpmHeightsLine line;
    const QByteArray written = PpmCsvLine(c);
    QVERIFY2(ParsePpmCsvHeights(written, columns, &line, &error), qPrintable(error));
    // The time cell is kept as its raw text, not parsed.
    QCOMPARE(line.Time, QByteArrayView("2026-12-16T20:50:27+03:00"));
    // 1234567 reads back as 1234570 because the file held only 1.23457e+06.
    QCOMPARE(line.Heights, (std::map<int, double>{{15, 655.238}, {16, 1234570.0}, {28, -0.5}}));

    // A hand-made file: columns in any order, unknown ones ignored, no time, an empty cell is a
    // mass not scanned, spaces and CRLF tolerated.
    QVERIFY(ParsePpmCsvHeader("depth, h44 ,hello,h2,h,note\r\n", &columns, &error));
    QCOMPARE(columns.Time, -1);
    // Seven cells against the header's six are refused rather than cut.
    QVERIFY(ParsePpmCsvHeights("1500.5, 1e3 ,x,,y,z,w\r\n", columns, &line, &error) == false);
    // " 1e3 " reads as 1000 for h44. h2's cell is empty, so m/z 2 is absent from the map rather
    // than 0.
    QVERIFY(ParsePpmCsvHeights("1500.5, 1e3 ,x,,,\r\n", columns, &line, &error));
    QCOMPARE(line.Heights, (std::map<int, double>{{44, 1000.0}}));
    QVERIFY(line.Time.isEmpty());
}

// Rows with an empty line test the header alone; the others need a header that parses and a line
// that is refused.
void TestPpmCsv::refusesBadFiles_data() {
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("fault");
    QTest::newRow("no height column")
        << QByteArray("time,C1,TG") << QByteArray() << "нет ни одного столбца высот";
    QTest::newRow("column twice") << QByteArray("time,h16,h16") << QByteArray()
                                  << "столбец «h16» повторяется";
    QTest::newRow("m/z out of range")
        << QByteArray("h16,h251") << QByteArray() << "столбец «h251»: m/z вне пределов 1…250";
    QTest::newRow("bad number") << QByteArray("time,h16,h28") << QByteArray("t,12,1,5")
                                << "4 столбцов вместо 3";
    // A quoted "1,5" is not read as one field: the comma inside still splits it, giving three
    // cells for two columns.
    QTest::newRow("comma decimal")
        << QByteArray("time,h16") << QByteArray("t,\"1,5\"") << "3 столбцов вместо 2";
    QTest::newRow("not a number") << QByteArray("time,h16,h28") << QByteArray("t,12,abc")
                                  << "неверное число «abc» в столбце h28";
    QTest::newRow("nan") << QByteArray("h16") << QByteArray("nan")
                         << "неверное число «nan» в столбце h16";
    QTest::newRow("trailing junk")
        << QByteArray("h16") << QByteArray("12.5.3") << "неверное число «12.5.3»";
}

void TestPpmCsv::refusesBadFiles() {
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, line);
    QFETCH(QString, fault);
    TPpmCsvColumns columns;
    QString error;
    if (line.isEmpty()) {
        QVERIFY(!ParsePpmCsvHeader(header, &columns, &error));
    } else {
        QVERIFY(ParsePpmCsvHeader(header, &columns, &error));
        TPpmHeightsLine heights;
        QVERIFY(!ParsePpmCsvHeights(line, columns, &heights, &error));
    }
    // Only a fragment of the message is compared, so the text around it may change.
    QVERIFY2(error.contains(fault), qPrintable(error));
}

QTEST_APPLESS_MAIN(TestPpmCsv)
#include "tst_ppm_csv.moc"
