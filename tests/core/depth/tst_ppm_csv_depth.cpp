// The rig's columns of a run's .ppm.csv: a line the writer makes with them reads back the same
// through the records reader, an unknown value is an empty cell, the unit note gives feet; the
// heights reader (diron-analyse) and a file without them are not troubled; a cell that is not a
// number is named.
#include "core/analysis/PpmCsv.h"
#include "core/depth/PpmCsvDepthCells.h"
#include "core/export/PpmCsvReader.h"

#include <QBuffer>
#include <QTest>
#include <QTimeZone>

#include <optional>

namespace {

// Builds the one composition both the writer and the heights reader see: one measured C1 at
// 10234.5 ppm and heights for 15 and 16. The heights come out as ",1200.5,1400" at the end of the
// line, ahead of the depth cells, which is what roundTrip checks with endsWith.
TGasComposition Composition() {
    TGasComposition composition;
    composition.Time = QDateTime(QDate(2026, 12, 16), QTime(20, 50, 27), QTimeZone(3 * 3600));
    TGasValue methane;
    methane.ShortName = QStringLiteral("C1");
    methane.State = TGasState::Measured;
    methane.Ppm = 10234.5;
    composition.Gases.push_back(methane);
    composition.Heights = {{15, 1200.5}, {16, 1400.0}};
    return composition;
}

// The file a run writes: notes, the header and one line, through the writer's functions.
QByteArray RunFile(const QByteArray& notes, const TPpmDepthCells& cells) {
    // The header and the line are widened by the pair of depth functions, so both gain the same
    // columns in the same order.
    const TGasComposition composition = Composition();
    return notes + WithPpmCsvDepthColumns(PpmCsvHeader(composition)) +
           WithPpmCsvDepthCells(PpmCsvLine(composition), cells);
}

} // namespace

// Q_DECLARE_METATYPE is needed before QTest::addColumn<TPpmDepthCells> and QFETCH can carry the
// struct through a data row.
Q_DECLARE_METATYPE(TPpmDepthCells)

class TestPpmCsvDepth : public QObject {
    Q_OBJECT
private slots:
    void roundTrip_data() {
        QTest::addColumn<QByteArray>("notes");
        QTest::addColumn<TPpmDepthCells>("cells");
        QTest::addColumn<QByteArray>("tail");
        QTest::addColumn<TDepthUnit>("unit");
        // Cells are lagged, hole, bit, activity and ROP, and the writer keeps two decimals.
        // 1500.054 becomes 1500.05, 1518.5 becomes 1518.50, and 12.345 is expected as 12.35.
        QTest::newRow("all known")
            << QByteArray() << TPpmDepthCells{1500.054, 1518.5, 1518.49, 2, 12.345}
            << QByteArray(",1500.05,1518.50,1518.49,2,12.35\n") << TDepthUnit::Metre;
        // No depth feed at all still writes all five cells, each one empty.
        QTest::newRow("no feed") << QByteArray() << TPpmDepthCells{} << QByteArray(",,,,,\n")
                                 << TDepthUnit::Metre;
        // The notes come before the header, and their unit line gives Foot. A ROP of 0.0 is a
        // known value and is written "0.00", not left empty.
        QTest::newRow("feet, first lag")
            << QByteArray("# calibration: none\n# depth unit: ft\n")
            << TPpmDepthCells{std::nullopt, 4921.26, 4900.0, 3, 0.0}
            << QByteArray(",,4921.26,4900.00,3,0.00\n") << TDepthUnit::Foot;
    }
    void roundTrip() {
        QFETCH(QByteArray, notes);
        QFETCH(TPpmDepthCells, cells);
        QFETCH(QByteArray, tail);
        QFETCH(TDepthUnit, unit);
        QByteArray text = RunFile(notes, cells);
        QVERIFY2(text.endsWith(",1200.5,1400" + tail), text.constData());

        QBuffer in(&text);
        in.open(QIODevice::ReadOnly);
        TPpmCsvReader reader(in, QStringLiteral("run.ppm.csv"));
        QVERIFY(reader.ReadHeader());
        QCOMPARE(PpmCsvDepthUnit(reader.HeaderNotes()), unit);
        // The column positions are found once from the header and then used for every row.
        const TPpmDepthColumns columns = FindPpmDepthColumns(reader.Columns());
        QVERIFY(reader.ReadRow());
        TPpmDepthCells read;
        QString error;
        QVERIFY2(ReadPpmDepthCells(reader.Fields(), columns, &read, &error), qPrintable(error));
        // The writer keeps two decimals, so the expected values are rounded the same way. For
        // 1500.054: ×100 gives 150005.4, which rounds to 150005, and /100 gives 1500.05. An empty
        // optional passes through unchanged.
        auto twoDecimals = [](std::optional<double> value) {
            return value ? std::optional(std::round(*value * 100.0) / 100.0) : value;
        };
        QCOMPARE(read.LaggedDepth, twoDecimals(cells.LaggedDepth));
        QCOMPARE(read.HoleDepth, twoDecimals(cells.HoleDepth));
        QCOMPARE(read.BitDepth, twoDecimals(cells.BitDepth));
        QCOMPARE(read.Activity, cells.Activity);
        QCOMPARE(read.Rop, twoDecimals(cells.Rop));

        // The heights reader of diron-analyse takes the line as before.
        TPpmCsvColumns heights;
        // Each note ends in '\n', so the header sits at the index equal to the count of notes
        // lines. In the feet case that is lines[2], with the data line at lines[3].
        const QList<QByteArray> lines = text.split('\n');
        QVERIFY2(ParsePpmCsvHeader(lines[notes.count('\n')], &heights, &error), qPrintable(error));
        TPpmHeightsLine line;
        QVERIFY2(ParsePpmCsvHeights(lines[notes.count('\n') + 1], heights, &line, &error),
                 qPrintable(error));
        QCOMPARE(line.Heights, (std::map<int, double>{{15, 1200.5}, {16, 1400.0}}));
    }

    // A file of a run without the rig has none of the columns: nothing to read, and no fault.
    void oldFile() {
        TPpmDepthColumns columns = FindPpmDepthColumns({"time", "C1", "TG", "resid", "h16"});
        QVERIFY(!columns.Any());
        // The cells are filled in beforehand, so the test shows that ReadPpmDepthCells clears them
        // when the file has none of the columns.
        TPpmDepthCells read{1.0, 2.0, 3.0, 4, 5.0};
        QString error;
        QVERIFY(ReadPpmDepthCells({"2026-12-16T20:50:27+03:00", "1", "", "0", "3"}, columns, &read,
                                  &error));
        QVERIFY(!read.LaggedDepth && !read.HoleDepth && !read.BitDepth && !read.Activity &&
                !read.Rop);
        // With no unit note, the unit defaults to metres.
        QCOMPARE(PpmCsvDepthUnit({"# calibration: none"}), TDepthUnit::Metre);
    }

    void badCell_data() {
        QTest::addColumn<QByteArrayView>("lag");
        QTest::addColumn<QByteArrayView>("activity");
        QTest::addColumn<QString>("says");
        // The lag cell holds a letter O in place of a zero. The "nan" row shows that a text a
        // float parser could accept is still refused as a depth.
        QTest::newRow("depth") << QByteArrayView("15O0.5") << QByteArrayView("2")
                               << "depth_lag holds \"15O0.5\", not a number";
        QTest::newRow("activity") << QByteArrayView("1500.5") << QByteArrayView("2.5")
                                  << "activity holds \"2.5\", not an activity code";
        QTest::newRow("nan") << QByteArrayView("nan") << QByteArrayView("2")
                             << "depth_lag holds \"nan\", not a number";
    }
    void badCell() {
        QFETCH(QByteArrayView, lag);
        QFETCH(QByteArrayView, activity);
        QFETCH(QString, says);
        const TPpmDepthColumns columns = FindPpmDepthColumns(
            {"time", "depth_lag", "depth_hole", "depth_bit", "activity", "rop"});
        TPpmDepthCells read;
        QString error;
        // The row's fields line up with the column names above. A bad cell makes the reader return
        // false, with an error naming the column and the cell's text.
        QVERIFY(!ReadPpmDepthCells({"t", lag, "", "", activity, ""}, columns, &read, &error));
        QCOMPARE(error, says);
    }
};

QTEST_GUILESS_MAIN(TestPpmCsvDepth)
#include "tst_ppm_csv_depth.moc"
