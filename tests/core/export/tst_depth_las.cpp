// The depth-indexed LAS of a run's .ppm.csv (a mud log), read back by the tests' LAS reader: a
// show drilled at 1,500.0-1,503.0 m lands in those rows, whatever the hole depth when its gas
// came up; readings off bottom leave no value; depths in feet; the inputs it refuses and the
// torn end it leaves out.
#include "FileBytes.h"
#include "LasReader.h"
#include "core/depth/PpmCsvDepthCells.h"
#include "core/export/PpmCsvDepthLas.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

#include <cmath>
#include <vector>

namespace {

constexpr double kShowTop = 1500.0;
constexpr double kShowBottom = 1503.0;
constexpr double kShowPpm = 50000.0;
constexpr double kBackgroundPpm = 1000.0;
// The gas of every reading off bottom: no row of the depth log may hold it.
constexpr double kOffBottomPpm = 90000.0;

// A run drilling from 1,480 m at 12 m/h, a cycle every 18 s (6 cm of hole); the mud reaches the
// surface 300 pumping cycles (18 m of hole) after it passed the bit. Every 9.5 m of hole the
// bit comes off bottom: 4 cycles circulating (activity 7, pumps on: the lagged depth goes on),
// then 6 of connection (activity 3, pumps off: it stands). Once, the rig says "drilling" while
// the lagged depth is back over hole already logged (washing down). The formation holds the
// show between kShowTop and kShowBottom. Lines end when the lagged depth passes 1,510 m.
QByteArray DrillingRun(const QByteArray& notes = {}) {
    QByteArray text = notes + "time,C1,C2,TG,resid,h16" + PpmCsvDepthHeaderCells() + '\n';
    std::vector<double> holeByStroke; // hole depth at each pumping cycle
    double hole = 1480.0;
    double nextConnection = 1489.5;
    qint64 seconds = 0;
    bool washedDown = false;
    auto line = [&](double ppm, int activity, bool pumping, double rop) {
        if (pumping)
            holeByStroke.push_back(hole);
        TPpmDepthCells cells;
        if (holeByStroke.size() > 300)
            cells.LaggedDepth = holeByStroke[holeByStroke.size() - 301];
        cells.HoleDepth = hole;
        cells.BitDepth = activity == 2 ? hole : hole - 1.0;
        cells.Activity = activity;
        cells.Rop = rop;
        if (ppm < 0.0) // the formation's gas at the lagged depth
            ppm = cells.LaggedDepth && *cells.LaggedDepth >= kShowTop &&
                          *cells.LaggedDepth < kShowBottom
                      ? kShowPpm
                      : kBackgroundPpm;
        const QDateTime at = QDateTime(QDate(2026, 12, 16), QTime(0, 0), QTimeZone::utc())
                                 .addSecs(seconds)
                                 .toOffsetFromUtc(3 * 3600);
        seconds += 18;
        text += at.toString(Qt::ISODate).toLatin1() + ',' + QByteArray::number(ppm, 'f', 1) +
                ",<2.0," + QByteArray::number(ppm / 10000.0, 'f', 4) + ",0.001,1200";
        AppendPpmCsvDepthCells(text, cells);
        text += '\n';
        return cells.LaggedDepth;
    };
    for (;;) {
        hole += 0.06;
        const auto lagged = line(-1.0, 2, true, 12.0);
        if (lagged && *lagged > 1510.0)
            break;
        if (hole >= nextConnection) {
            nextConnection += 9.5;
            for (int k = 0; k < 4; ++k)
                line(kOffBottomPpm, 7, true, 0.0);
            for (int k = 0; k < 6; ++k)
                line(kOffBottomPpm, 3, false, 0.0);
        }
        if (!washedDown && lagged && *lagged > 1506.0) {
            washedDown = true;
            holeByStroke.resize(holeByStroke.size() - 8); // the last 8 come up again
            for (int k = 0; k < 5; ++k)
                line(kOffBottomPpm, 2, true, 12.0);
        }
    }
    return text;
}

} // namespace

class TestDepthLas : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(dir_.isValid()); }

    void showAtItsDepth() {
        const QString path = dir_.filePath(QStringLiteral("run.ppm.csv"));
        WriteFile(path, DrillingRun());
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        const TLasExport result = ExportPpmCsvToDepthLas(path, out, {});
        QVERIFY2(result.Done(), qPrintable(result.Error));
        QVERIFY(result.Notes.isEmpty());
        const TLasFile las = ReadLas(out.data());
        QVERIFY2(las.Error.isEmpty(), qPrintable(las.Error));
        QCOMPARE(las.CurveMnemonics(),
                 (QStringList{"DEPT", "ROP", "C1", "C1_MAX", "C2", "C2_MAX", "TGAS", "TGAS_MAX"}));
        QCOMPARE(las.Curves[0].Unit, QStringLiteral("M"));
        QCOMPARE(las.Curves[1].Unit, QStringLiteral("M/H"));
        QCOMPARE(las.WellValue("STEP").toDouble(), 0.1);
        // The first lagged depth, 1,480.06 m, only marks where the hole goes deeper from.
        QCOMPARE(las.Rows.front()[0], 1480.1);
        const int c1 = las.Curve("C1"), c1Max = las.Curve("C1_MAX");
        std::vector<double> show, background;
        int empty = 0;
        for (const std::vector<double>& row : las.Rows) {
            if (std::isnan(row[c1])) {
                ++empty;
                QVERIFY(std::isnan(row[c1Max]) && std::isnan(row[1]));
                continue;
            }
            QVERIFY2(row[c1Max] < kOffBottomPpm, qPrintable(QString::number(row[0])));
            QCOMPARE(row[1], 12.0);
            QVERIFY(std::isnan(row[las.Curve("C2")])); // below the detection limit
            if (row[c1] > kBackgroundPpm) {
                QCOMPARE(row[c1], kShowPpm);
                QCOMPARE(row[las.Curve("TGAS")], 5.0);
                show.push_back(row[0]);
            } else {
                background.push_back(row[0]);
            }
        }
        // Each stop of the bit leaves at least two steps of 0.1 m without a reading.
        QVERIFY2(empty >= 2 * 3, qPrintable(QString::number(empty)));
        QVERIFY(!show.empty());
        QVERIFY2(std::fabs(show.front() - kShowTop) <= 0.1 + 1e-9,
                 qPrintable(QString::number(show.front())));
        QVERIFY2(std::fabs(show.back() + 0.1 - kShowBottom) <= 0.1 + 1e-9,
                 qPrintable(QString::number(show.back())));
        // Within the show only its gas (and no value where the bit was off bottom).
        for (double depth : background)
            QVERIFY2(depth < show.front() || depth > show.back(),
                     qPrintable(QString::number(depth)));
        QVERIFY(show.size() < 30);
    }

    // A run in feet: DEPT in F every 0.5 ft by default, or the step asked for.
    void feet() {
        const QString path = dir_.filePath(QStringLiteral("feet.ppm.csv"));
        WriteFile(path, DrillingRun("# calibration: none\n# depth unit: ft\n"));
        for (const double step : {0.0, 2.0}) {
            QBuffer out;
            out.open(QIODevice::WriteOnly);
            TDepthLasOptions options;
            options.Step = step;
            const TLasExport result = ExportPpmCsvToDepthLas(path, out, options);
            QVERIFY2(result.Done(), qPrintable(result.Error));
            const TLasFile las = ReadLas(out.data());
            QVERIFY2(las.Error.isEmpty(), qPrintable(las.Error));
            QCOMPARE(las.Curves[0].Unit, QStringLiteral("F"));
            QCOMPARE(las.Curves[1].Unit, QStringLiteral("F/H"));
            QCOMPARE(las.WellValue("STEP").toDouble(), step == 0.0 ? 0.5 : step);
            QCOMPARE(las.Rows.front()[0], 1480.0);
        }
    }

    // A torn last line (a power loss while it was written) is left out with a note naming it;
    // a fault anywhere else, or a file without the rig's depth, gives no LAS at all.
    void tornEndAndFaults_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("rows");
        QTest::addColumn<QString>("says");
        const QByteArray run = DrillingRun();
        const qsizetype lines = run.count('\n');
        QByteArray middle = run;
        const qsizetype at = middle.lastIndexOf(",1500."); // a lagged depth: the hole is deeper
        middle.replace(at, 6, ",15OO.");
        QTest::newRow("torn end") << run + run.mid(run.lastIndexOf('\n', run.size() - 2) + 1, 30)
                                  << qint64(-1)
                                  << QStringLiteral("line %1: no line end").arg(lines + 1);
        QTest::newRow("bad depth")
            << middle << qint64(0)
            << QStringLiteral("line %1: depth_lag holds \"15OO.").arg(run.left(at).count('\n') + 1);
        QTest::newRow("no depth") << QByteArray("time,C1\n2026-12-16T20:50:27+03:00,1.0\n")
                                  << qint64(0) << "line 1: no depth_lag column";
        QTest::newRow("not drilling")
            << QByteArray("time,C1,depth_lag,activity\n2026-12-16T20:50:27+03:00,1.0,1500,7\n"
                          "2026-12-16T20:50:28+03:00,1.0,1500.5,7\n")
            << qint64(0) << "no cycle drilling new hole";
    }
    void tornEndAndFaults() {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, rows);
        QFETCH(QString, says);
        const QString path = dir_.filePath(QStringLiteral("cut.ppm.csv"));
        WriteFile(path, bytes);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        const TLasExport result = ExportPpmCsvToDepthLas(path, out, {});
        if (rows != 0) {
            QVERIFY2(result.Done(), qPrintable(result.Error));
            QCOMPARE(result.Notes.size(), 1);
            QVERIFY2(result.Notes[0].startsWith(path) && result.Notes[0].contains(says),
                     qPrintable(result.Notes[0]));
            const TLasFile las = ReadLas(out.data());
            QVERIFY2(las.Error.isEmpty(), qPrintable(las.Error));
            QCOMPARE(qint64(las.Rows.size()), result.Rows);
            QVERIFY(las.Rows.back()[0] > 1509.0);
            return;
        }
        QVERIFY(!result.Done());
        QVERIFY2(result.Error.contains(says), qPrintable(result.Error));
        QCOMPARE(out.data().size(), 0);
    }

private:
    QTemporaryDir dir_;
};

QTEST_GUILESS_MAIN(TestDepthLas)
#include "tst_depth_las.moc"
