// LAS 2.0 files of logging data: the writer's header lines and numbers read back by a reader of
// the tests' own that applies the rules log viewers enforce, under a Russian locale; the exact
// files of a hand-written .gaz and .ppm.csv; the inputs that give no file at all.
#include "FileBytes.h"
#include "GazFixture.h"
#include "LasReader.h"
#include "core/export/GazLas.h"
#include "core/export/LasWellFile.h"
#include "core/export/LasWriter.h"
#include "core/export/PpmCsvLas.h"
#include "core/export/PpmCsvReader.h"
#include "core/gaz/GazRecord.h"

#include <QBuffer>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <clocale>
#include <cmath>
#include <limits>

namespace {

// Used both as an input cell and as the expected read-back of a NULL value.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The values hold a colon, quotes and a line break so the header writer's escaping is exercised.
// The break in Location reads back as a space.
TLasWell SampleWell() {
    TLasWell well;
    well.Company = QStringLiteral("ООО \"Геология\"");
    well.Well = QStringLiteral("Скв. 12: куст 4");
    well.Field = QStringLiteral("Приобское");
    well.Location = QStringLiteral("61.2N 70.1E\nсклон");
    well.Service = QStringLiteral("ГТИ-Сервис");
    well.Uwi = QStringLiteral("RU-12-004");
    well.Country = QStringLiteral("Россия");
    return well;
}

// TwoGazRecords() and a record at 00:00:05, four seconds after the second: the index runs
// 0, 3, 7.
QByteArray ThreeGazRecords() {
    const float percents[] = {1.5F, 2.5F, 3.5F};
    return TwoGazRecords() + EncodeGazRecord(MakeGazRecord(
                                 QDateTime(QDate(2010, 1, 1), QTime(0, 0, 5)), percents, 3));
}

// The header has 22 columns. "<3.2" and "<2.0" are below the detection limit. The third line has
// zeros, tiny values and many empty cells.
const QByteArray kPpmCsv =
    "time,C1,C2,C3,iC4,nC4,iC5,nC5,CO2,H2S,N2,O2,Ar,H2O,TG,resid,Wh,Bh,Ch,C1/C2,h15,h16\n"
    "2026-12-16T20:50:27+03:00,10234.5,812.25,<3.2,,,,,400.0,,780000.0,209000.0,9300.0,"
    "1200.0,1.1047,0.00123,7.35,12.6,,12.6,1200.5,1400\n"
    "2026-12-16T20:50:29+03:00,10300.0,<2.0,95.5,,,,,401.5,<1.0,780010.0,208990.0,9301.0,"
    "1201.0,1.0395,0.0011,0.9,,,,1210,1390\n"
    "2026-12-16T20:50:34+03:00,0,0.04,0.05,,,,,,,,,,,,0.2,,,,,1,2\n";

} // namespace

class TestLasExport : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(dir_.isValid());
        // Numbers must not follow the process locale; where the system has the Russian locale
        // the C library formats with a comma too.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        // setlocale returns null when the locale is not installed. The test then still runs, with
        // only Qt's default locale set to Russian.
        if (!std::setlocale(LC_NUMERIC, "ru_RU.UTF-8"))
            qInfo("ru_RU.UTF-8 is not installed: only Qt's default locale is Russian");
    }

    // What a reader takes from the header: the value of a line whose value holds a colon, one
    // line for a value with a line break, readable unique mnemonics, descriptions without the
    // colon that would move the split, the missing values and numbers with a decimal point.
    void writerRoundTrip() {
        TLasHeader header;
        header.Well = SampleWell();
        header.Date = QStringLiteral("2026-12-16 20:50:27");
        // Indexes 0, 1.5 and 4 give STRT 0.0 and STOP 4.0. Their spacings of 1.5 and 2.5 differ,
        // so STEP is 0.0.
        for (double index : {0.0, 1.5, 4.0})
            QVERIFY(header.Span.Add(index));
        header.Parameters.append({QStringLiteral("STIM"),
                                  {},
                                  QStringLiteral("2026-12-16T20:50:27+03:00"),
                                  QStringLiteral("Время: первая запись")});
        // The second line starts with "~A", and the reader must not take it for the ASCII section.
        // It reads back as two lines of Other.
        header.Other = QStringLiteral("Каротаж: строка 1\n~A не раздел");
        // As the expected rows show, the last number of each curve is its count of decimals:
        // 1234.5651 with 2 gives 1234.57, and 7.6 with 0 gives 8. "c1" clashes with "C1"
        // regardless of case and becomes "c1_2". The dot, colon and space of "R 1.a:b" turn into
        // underscores. An empty mnemonic becomes "CURVE".
        header.Curves = {{QStringLiteral("TIME"), QStringLiteral("S"), QStringLiteral("t"), 1},
                         {QStringLiteral("C1"), QStringLiteral("PPM"), QStringLiteral("a:b"), 2},
                         {QStringLiteral("c1"), QStringLiteral("PPM"), {}, 2},
                         {QStringLiteral("R 1.a:b"), QStringLiteral("m 3"), {}, 3},
                         {QString(), {}, QStringLiteral("Метан"), 0}};
        const TLasWriter writer(header);
        QByteArray bytes = writer.Header();
        // -999.25 equals the NULL value, and infinity and NaN have no value, so all three read
        // back as NaN. -0.0 and -0.4 rounded to 0 decimals come back as zero.
        const double rows[][5] = {
            {0.0, 1234.5651, -0.0, -2.5, 7.6},
            {1.5, kNaN, 1e17, 0.0004, -0.4},
            {4.0, -999.25, std::numeric_limits<double>::infinity(), 12345678.9, 3}};
        for (const auto& row : rows)
            writer.AppendRow(bytes, row);

        const TLasFile las = ReadLas(bytes);
        QVERIFY2(las.Error.isEmpty(), qPrintable(las.Error + "\n" + QString::fromUtf8(bytes)));
        QCOMPARE(las.WellValue("WELL"), QStringLiteral("Скв. 12: куст 4"));
        QCOMPARE(las.WellValue("COMP"), QStringLiteral("ООО \"Геология\""));
        QCOMPARE(las.WellValue("LOC"), QStringLiteral("61.2N 70.1E склон"));
        QCOMPARE(las.WellValue("CTRY"), QStringLiteral("Россия"));
        QCOMPARE(las.WellValue("STRT"), QStringLiteral("0.0"));
        QCOMPARE(las.WellValue("STOP"), QStringLiteral("4.0"));
        QCOMPARE(las.WellValue("STEP"), QStringLiteral("0.0"));
        QCOMPARE(las.WellValue("NULL"), QStringLiteral("-999.25"));
        QCOMPARE(las.ParameterValue("STIM"), QStringLiteral("2026-12-16T20:50:27+03:00"));
        QCOMPARE(las.CurveMnemonics(), (QStringList{"TIME", "C1", "c1_2", "R_1_a_b", "CURVE"}));
        QCOMPARE(las.Curves[1].Description, QStringLiteral("a;b"));
        QCOMPARE(las.Curves[3].Unit, QStringLiteral("m_3"));
        QCOMPARE(las.Curves[4].Description, QStringLiteral("Метан"));
        QCOMPARE(las.Other.size(), 2);

        const double expected[][5] = {{0.0, 1234.57, 0.0, -2.5, 8.0},
                                      {1.5, kNaN, 1e17, 0.0, -0.0},
                                      {4.0, kNaN, kNaN, 12345678.9, 3.0}};
        QCOMPARE(las.Rows.size(), size_t(3));
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 5; ++c) {
                const double got = las.Rows[r][c];
                const double want = expected[r][c];
                // NaN never compares equal to itself, so NULL cells are checked with isnan. Other
                // cells must match exactly, and -0.0 == 0.0 holds.
                QVERIFY2(std::isnan(want) ? std::isnan(got) : got == want,
                         qPrintable(QStringLiteral("row %1 curve %2: %3").arg(r).arg(c).arg(got)));
            }
        }
        QVERIFY(!bytes.contains("-0.00 ")); // a negative zero is written as 0
    }

    // STEP is the spacing of evenly spaced rows and 0 for uneven ones; an index that goes back
    // is refused.
    void indexStep_data() {
        QTest::addColumn<QList<double>>("indexes");
        QTest::addColumn<double>("step");
        QTest::addColumn<int>("taken");
        QTest::newRow("even") << QList<double>{0, 3, 6, 9} << 3.0 << 4;
        QTest::newRow("uneven") << QList<double>{0, 3, 7} << 0.0 << 3;
        QTest::newRow("one row") << QList<double>{5} << 0.0 << 1;
        // A repeated index is taken (3 of 3) but makes the spacing uneven, so STEP is 0.
        QTest::newRow("same second") << QList<double>{0, 0, 1} << 0.0 << 3;
        // 2 goes back from 3 and is refused. The accepted 0, 3, 6 stay even, so STEP is 3 and Last
        // is 6.
        QTest::newRow("back left out") << QList<double>{0, 3, 2, 6} << 3.0 << 3;
    }
    void indexStep() {
        QFETCH(QList<double>, indexes);
        QFETCH(double, step);
        QFETCH(int, taken);
        TLasIndexSpan span;
        int count = 0;
        for (double index : indexes)
            count += span.Add(index) ? 1 : 0;
        QCOMPARE(count, taken);
        QCOMPARE(span.Step(), step);
        QCOMPARE(span.Last(), indexes.last());
    }

    // Three records of a run over the turn of the year, 3 and 4 s apart: this very file.
    void gazExactFile() {
        const QString path = dir_.filePath(QStringLiteral("1-1-10_0_0_1.gaz"));
        WriteFile(path, ThreeGazRecords());
        TGazLasOptions options;
        // An empty name gets the default description "Диапазон каротажа 2". The colon in "Пропан:
        // C3" becomes a semicolon so it cannot move the reader's split.
        options.RangeNames = {QStringLiteral("Метан"), QString(), QStringLiteral("Пропан: C3")};
        // Taking the table, only the three named ranges become curves, R01 to R03, rather than
        // every slot.
        options.FromTable = true;
        options.Well = SampleWell();
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        const TLasExport result = ExportGazToLas(path, out, options);
        QVERIFY2(result.Done(), qPrintable(result.Error));
        QCOMPARE(result.Rows, 3);
        const QDateTime start = QDateTime(QDate(2009, 12, 31), QTime(23, 59, 58));
        // STIM is the first record's local time written with the offset of the test machine's
        // zone, so it is built at run time. It is padded to 24 characters so the value column
        // lines up.
        const QString stim = start.toOffsetFromUtc(start.offsetFromUtc()).toString(Qt::ISODate);
        const QByteArray expected =
            QStringLiteral(
                "~Version information\n"
                " VERS.          2.0                      : LAS версии 2.0\n"
                " WRAP.          NO                       : Одна строка на значение индекса\n"
                "~Well information\n"
                " STRT.S         0                        : Первое значение индекса\n"
                " STOP.S         7                        : Последнее значение индекса\n"
                " STEP.S         0                        : Шаг индекса (0; неравномерный)\n"
                " NULL.          -999.25                  : Нет значения\n"
                " COMP.          ООО \"Геология\"           : Компания\n"
                " WELL.          Скв. 12: куст 4          : Скважина\n"
                " FLD.           Приобское                : Месторождение\n"
                " LOC.           61.2N 70.1E склон        : Местоположение\n"
                " SRVC.          ГТИ-Сервис               : Сервисная компания\n"
                " DATE.          2009-12-31 23:59:58      : Дата\n"
                " UWI.           RU-12-004                : Уникальный идентификатор скважины\n"
                " CTRY.          Россия                   : Страна\n"
                "~Curve information\n"
                " TIME.S                                  : Время от первой записи\n"
                " R01.%                                   : Метан\n"
                " R02.%                                   : Диапазон каротажа 2\n"
                " R03.%                                   : Пропан; C3\n"
                "~Parameter information\n"
                " STIM.          %1 : Местное время первой записи (TIME = 0)\n"
                " SRC.           1-1-10_0_0_1.gaz         : Файл данных каротажа\n"
                "~ASCII\n"
                "         0    12.34567    87.65432     0.00000\n"
                "         3   100.99999     0.00000     0.50000\n"
                "         7     1.50000     2.50000     3.50000\n")
                .arg(stim.leftJustified(24))
                .toUtf8();
        // A byte-for-byte comparison, so any change to spacing, decimals or descriptions in the
        // writer fails here.
        QCOMPARE(out.data(), expected);
        const TLasFile las = ReadLas(out.data());
        QVERIFY2(las.Error.isEmpty(), qPrintable(las.Error));
    }

    // Without a logging table every slot is a curve.
    void gazWithoutTable() {
        const QString path = dir_.filePath(QStringLiteral("two.gaz"));
        WriteFile(path, TwoGazRecords());
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QVERIFY(ExportGazToLas(path, out, {}).Done());
        const TLasFile las = ReadLas(out.data());
        QVERIFY2(las.Error.isEmpty(), qPrintable(las.Error));
        // TIME plus R01 to R18 makes 19 curves. The two records are 3 s apart, so STEP is "3".
        QCOMPARE(las.Curves.size(), 19);
        QCOMPARE(las.Curves.last().Mnemonic, QStringLiteral("R18"));
        QCOMPARE(las.WellValue("STEP"), QStringLiteral("3"));
        QCOMPARE(las.Rows[1][18], 0.00001);
    }

    // Gas concentrations: the gases with a mnemonic, TGAS and the ratios that are there; not
    // measured, below the detection limit and undefined as NULL; H2O, resid, unknown ratios and
    // peak heights left out. This very file.
    void ppmExactFile() {
        const QString path = dir_.filePath(QStringLiteral("run.ppm.csv"));
        WriteFile(path, kPpmCsv);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        // An empty TLasWell leaves every well value blank while keeping the descriptions.
        const TLasExport result = ExportPpmCsvToLas(path, out, TLasWell{});
        QVERIFY2(result.Done(), qPrintable(result.Error));
        // TIME counts seconds from the first line: 20:50:27, :29 and :34 give 0, 2 and 7. 812.25
        // is written with one decimal as 812.3, and 0.05 as 0.1. A C1 of 0 stays 0.0, while cells
        // below the limit, empty cells and undefined ones become -999.25. H2O, resid, C1/C2 and
        // h15/h16 get no curve.
        const QByteArray expected =
            "~Version information\n"
            " VERS.          2.0                      : LAS версии 2.0\n"
            " WRAP.          NO                       : Одна строка на значение индекса\n"
            "~Well information\n"
            " STRT.S         0                        : Первое значение индекса\n"
            " STOP.S         7                        : Последнее значение индекса\n"
            " STEP.S         0                        : Шаг индекса (0; неравномерный)\n"
            " NULL.          -999.25                  : Нет значения\n"
            " COMP.                                   : Компания\n"
            " WELL.                                   : Скважина\n"
            " FLD.                                    : Месторождение\n"
            " LOC.                                    : Местоположение\n"
            " SRVC.                                   : Сервисная компания\n"
            " DATE.          2026-12-16 20:50:27      : Дата\n"
            " UWI.                                    : Уникальный идентификатор скважины\n"
            " CTRY.                                   : Страна\n"
            "~Curve information\n"
            " TIME.S                                  : Время от первой записи\n"
            " C1.PPM                                  : Метан C1\n"
            " C2.PPM                                  : Этан C2\n"
            " C3.PPM                                  : Пропан C3\n"
            " IC4.PPM                                 : Изобутан iC4\n"
            " NC4.PPM                                 : Бутан nC4\n"
            " IC5.PPM                                 : Изопентан iC5\n"
            " NC5.PPM                                 : Пентан nC5\n"
            " CO2.PPM                                 : Диоксид углерода CO2\n"
            " H2S.PPM                                 : Сероводород H2S\n"
            " N2.PPM                                  : Азот N2\n"
            " O2.PPM                                  : Кислород O2\n"
            " AR.PPM                                  : Аргон Ar\n"
            " TGAS.%                                  : Суммарный газ C1-nC5\n"
            " WH.%                                    : Влажность газа Wh\n"
            " BH.                                     : Баланс газа Bh\n"
            " CH.                                     : Характер газа Ch\n"
            "~Parameter information\n"
            " STIM.          2026-12-16T20:50:27+03:00 : Время первой записи (TIME = 0)\n"
            " SRC.           run.ppm.csv              : Файл концентраций газов\n"
            "~ASCII\n"
            "         0     10234.5       812.3     -999.25     -999.25     -999.25     -999.25    "
            " -"
            "999.25       400.0     -999.25    780000.0    209000.0      9300.0      1.1047      "
            "7.35"
            "00     12.6000     -999.25\n"
            "         2     10300.0     -999.25        95.5     -999.25     -999.25     -999.25    "
            " -"
            "999.25       401.5     -999.25    780010.0    208990.0      9301.0      1.0395      "
            "0.90"
            "00     -999.25     -999.25\n"
            "         7         0.0         0.0         0.1     -999.25     -999.25     -999.25    "
            " -"
            "999.25     -999.25     -999.25     -999.25     -999.25     -999.25     -999.25     "
            "-999."
            "25     -999.25     -999.25\n";
        QCOMPARE(out.data(), expected);
        const TLasFile las = ReadLas(out.data());
        QVERIFY2(las.Error.isEmpty(), qPrintable(las.Error));
        QVERIFY(std::isnan(las.Rows[0][las.Curve("C3")]));
    }

    // Inputs that give no LAS at all: the error names the file and the record or line, and not
    // a byte reaches the output.
    void badInput_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("csv");
        QTest::addColumn<qint64>("record");
        QTest::addColumn<QString>("says");
        QByteArray nan = ThreeGazRecords();
        // Overwrites four bytes inside the second 80-byte record, which the reader then reports as
        // range 4 holding nan.
        qToLittleEndian<quint32>(0x7fc00000u, nan.data() + 80 + 4 * 5);
        QByteArray back = ThreeGazRecords();
        // Appends a copy of the first record, so record 4 carries a time earlier than record 3.
        back.append(back.left(80));
        QTest::newRow("gaz nonsense") << nan << false << qint64(2) << "record 2: range 4 holds nan";
        QTest::newRow("gaz time back") << back << false << qint64(4) << "record 4: its time";
        QTest::newRow("gaz empty") << QByteArray() << false << qint64(0) << "no records";
        QTest::newRow("csv of a gaz")
            << ThreeGazRecords() << true << qint64(1) << "line 1: not a gas concentration record";
        QTest::newRow("csv short line")
            << QByteArray(kPpmCsv).insert(kPpmCsv.indexOf("2026-12-16T20:50:29"),
                                          "2026-12-16T20:50:28+03:00,1\n")
            << true << qint64(3) << "2 fields where the header has 22";
        QTest::newRow("csv decimal comma") << QByteArray(kPpmCsv).replace("812.25", "812,25")
                                           << true << qint64(2) << "line 2: 23 fields";
        QTest::newRow("csv not a number") << QByteArray(kPpmCsv).replace("95.5", "9x5") << true
                                          << qint64(3) << "line 3: C3 holds \"9x5\", not a number";
        QTest::newRow("csv bad time")
            << QByteArray(kPpmCsv).replace("20:50:29+03:00", "20:50:29") << true << qint64(3)
            << "line 3: \"2026-12-16T20:50:29\" is not a time";
        QTest::newRow("csv time back")
            << QByteArray(kPpmCsv).replace("20:50:34+03:00", "20:50:34+04:00") << true << qint64(4)
            << "line 4: its time 2026-12-16T20:50:34+04:00 is before that of line 3";
    }
    void badInput() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, csv);
        QFETCH(qint64, record);
        QFETCH(QString, says);
        const QString path =
            dir_.filePath(csv ? QStringLiteral("bad.ppm.csv") : QStringLiteral("bad.gaz"));
        WriteFile(path, bytes);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        // For the empty .gaz, BadRecord is 0 because no record exists.
        const TLasExport result =
            csv ? ExportPpmCsvToLas(path, out, {}) : ExportGazToLas(path, out, {});
        QVERIFY(!result.Done());
        QVERIFY2(result.Error.startsWith(path), qPrintable(result.Error));
        QVERIFY2(result.Error.contains(says), qPrintable(result.Error));
        QCOMPARE(result.BadRecord, record);
        // An error must leave the output device untouched: no partial header or rows.
        QCOMPARE(out.data().size(), 0);
    }

    // Lines of a .ppm.csv of any length up to 65,535 bytes with their end are read whole, the
    // header too, and the line after a long one is read on its own; a longer line is refused
    // with its number.
    void ppmLongLines_data() {
        QTest::addColumn<int>("cell");
        QTest::addColumn<bool>("taken");
        // The length of the time cell with its comma: sizeof counts the terminating zero, so 1 is
        // subtracted, giving 26.
        const int time = int(sizeof "2026-12-16T20:50:27+03:00,") - 1;
        QTest::newRow("short") << 10 << true;
        QTest::newRow("past a kilobyte") << 3000 << true;
        // A data line is 26 + cell + '\n'. For this row that is 26 + 65508 + 1 = 65535 bytes, the
        // most accepted. The next row's line is one byte longer.
        QTest::newRow("the longest") << 65535 - 1 - time << true;
        QTest::newRow("a byte too long") << 65535 - time << false;
    }
    void ppmLongLines() {
        QFETCH(int, cell);
        QFETCH(bool, taken);
        // A 2000-byte column name makes the header line itself long as well.
        const QByteArray name(2000, 'n');
        QByteArray text = "time," + name + "\n2026-12-16T20:50:27+03:00," + QByteArray(cell, 'x') +
                          "\n2026-12-16T20:50:28+03:00,y\n";
        QBuffer in(&text);
        in.open(QIODevice::ReadOnly);
        TPpmCsvReader reader(in, QStringLiteral("long.ppm.csv"));
        QVERIFY(reader.ReadHeader());
        QCOMPARE(reader.Columns(),
                 QStringList({QStringLiteral("time"), QString::fromLatin1(name)}));
        QCOMPARE(reader.ReadRow(), taken);
        if (!taken) {
            QCOMPARE(reader.ErrorText(),
                     QStringLiteral("long.ppm.csv, line 2: longer than 65535 bytes"));
            return;
        }
        QCOMPARE(reader.Field(1), QByteArrayView(QByteArray(cell, 'x')));
        QVERIFY(reader.ReadRow());
        QCOMPARE(reader.LineNumber(), 3);
        QCOMPARE(reader.Field(1), QByteArrayView("y"));
        QVERIFY(!reader.ReadRow() && reader.AtEnd());
    }

    // A run cut by a power loss ends in part of a record or line: the whole ones are exported,
    // and a note names what was left out; a run still being written ends in the record under
    // way, left out without a note.
    void tornEndLeftOut_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("csv");
        QTest::addColumn<bool>("underWay");
        QTest::addColumn<QString>("note");
        // Forty bytes are half of an 80-byte record, so a fourth record is cut short.
        QTest::newRow("gaz") << ThreeGazRecords() + QByteArray(40, '\1') << false << false
                             << "bad.gaz, record 4: cut short (40 of 80 bytes); left out";
        // With AcceptCutEnd set, the partial record is dropped silently and no note is added.
        QTest::newRow("gaz under way")
            << ThreeGazRecords() + QByteArray(40, '\1') << false << true << "";
        QTest::newRow("csv") << kPpmCsv + kPpmCsv.mid(kPpmCsv.indexOf("\n2026") + 1, 40) << true
                             << false
                             << "bad.ppm.csv, line 5: no line end (the writing stopped in it); "
                                "left out";
    }
    void tornEndLeftOut() {
        QFETCH(QByteArray, bytes);
        QFETCH(bool, csv);
        QFETCH(bool, underWay);
        QFETCH(QString, note);
        const QString path =
            dir_.filePath(csv ? QStringLiteral("bad.ppm.csv") : QStringLiteral("bad.gaz"));
        WriteFile(path, bytes);
        TGazLasOptions options;
        // Only the .gaz export takes these options; the .ppm.csv export is given an empty well.
        options.AcceptCutEnd = underWay;
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        const TLasExport result =
            csv ? ExportPpmCsvToLas(path, out, {}) : ExportGazToLas(path, out, options);
        QVERIFY2(result.Done(), qPrintable(result.Error));
        // Notes are prefixed with the file's full path, so the expected note is joined to the
        // directory.
        QCOMPARE(result.Notes, note.isEmpty() ? QStringList() : QStringList{dir_.filePath(note)});
        const TLasFile las = ReadLas(out.data());
        QVERIFY2(las.Error.isEmpty(), qPrintable(las.Error));
        QCOMPARE(las.Rows.size(), size_t(3));
        QCOMPARE(result.Rows, 3);
        // In every case the whole rows end at index 7, the last complete record or line.
        QCOMPARE(las.Rows.back()[0], 7.0);
    }

    // The well header file: values over those given, comments and blank lines skipped, an
    // unknown key named with its line; what is written reads back the same.
    void wellFile() {
        TLasWell well;
        // A value set beforehand stays when the text does not name its key.
        well.Country = QStringLiteral("Казахстан");
        QString error;
        QVERIFY(
            ParseLasWellText("# скважина\r\n\r\nwell = Скв. 7 \r\ncompany=A=B\n", well, &error));
        QCOMPARE(well.Well, QStringLiteral("Скв. 7"));
        QCOMPARE(well.Company, QStringLiteral("A=B"));
        QCOMPARE(well.Country, QStringLiteral("Казахстан"));
        QVERIFY(!ParseLasWellText("well=1\nfeld=2\n", well, &error));
        QVERIFY2(error.contains("line 2: unknown key 'feld'"), qPrintable(error));
        // A line with no '=' is refused, and the error names its line.
        QVERIFY(!ParseLasWellText("well=1\njust text\n", well, &error));
        QVERIFY2(error.contains("line 2"), qPrintable(error));

        TLasWell back;
        const TLasWell sample = SampleWell();
        QVERIFY(ParseLasWellText(LasWellText(sample), back, &error));
        TLasWell flat = sample;
        // The written file puts the line break in Location as a space, so the read-back is
        // compared with a flattened copy.
        flat.Location.replace(QLatin1Char('\n'), QLatin1Char(' '));
        QVERIFY(back == flat);
    }

private:
    QTemporaryDir dir_;
};

QTEST_GUILESS_MAIN(TestLasExport)
#include "tst_las_export.moc"
