#include "core/analysis/RatioCsvCells.h"

#include <QLocale>
#include <QTest>

namespace {

// C1, C2, C3, iC4, nC4, iC5, nC5 in ppm; a negative value is below the detection limit.
TGasComposition Cycle(std::array<double, 7> ppm) {
    static const char* const kNames[] = {"C1", "C2", "C3", "iC4", "nC4", "iC5", "nC5"};
    TGasComposition c;
    for (size_t i = 0; i < ppm.size(); ++i) {
        TGasValue gas;
        gas.ShortName = QLatin1String(kNames[i]);
        gas.State = ppm[i] < 0 ? TGasState::BelowDetection : TGasState::Measured;
        gas.Ppm = ppm[i] < 0 ? 0.0 : ppm[i];
        c.Gases.push_back(gas);
    }
    return c;
}

} // namespace

class TestRatioCsvCells : public QObject {
    Q_OBJECT

private slots:
    void cells_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        QTest::newRow("worked example") << "10000,1000,500,120,80,60,40"
                                        << "15.2542,13.75,0.6,10,20,50,100";
        // No ethane: C1/C2 has no value; C3 ... C5 below their limits: Bh, Ch and the C1/Cn
        // after it neither.
        QTest::newRow("denominators below detection") << "5000,-1,-1,-1,-1,-1,-1"
                                                      << "0,,,,,,";
        QTest::newRow("heavy only") << "-1,-1,400,-1,-1,-1,-1"
                                    << "100,0,0,,0,,";
    }

    void cells() {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        std::array<double, 7> ppm{};
        const QStringList parts = line.split(QLatin1Char(','));
        for (int i = 0; i < 7; ++i)
            ppm[size_t(i)] = parts[i].toDouble();
        // A decimal point whatever the locale.
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        const QStringList cells = RatioCsvCells(ComputeGasRatios(Cycle(ppm)));
        QLocale::setDefault(QLocale::c());
        QCOMPARE(cells.join(QLatin1Char(',')), expected);
        QCOMPARE(RatioCsvHeader().join(QLatin1Char(',')),
                 QStringLiteral("Wh,Bh,Ch,C1/C2,C1/C3,C1/C4,C1/C5"));
    }
};

QTEST_MAIN(TestRatioCsvCells)
#include "tst_ratio_csv_cells.moc"
