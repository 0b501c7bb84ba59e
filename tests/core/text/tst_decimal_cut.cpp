#include "core/text/DecimalCut.h"
#include "core/text/FloatText.h"

#include <QTest>

// Values cut for display keep the decimals the operator typed, even where the 32-bit float
// that stores them lies just below the decimal value.
class TestDecimalCut : public QObject {
    Q_OBJECT
private slots:
    void floatCut_data() {
        QTest::addColumn<float>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("shown");
        QTest::newRow("2.3 stored below") << 2.3f << 3 << "2.3";
        QTest::newRow("amplitude 0.0365") << 0.0365f << 4 << "0.0365";
        QTest::newRow("digits cut, not rounded") << 0.036547678f << 4 << "0.0365";
        QTest::newRow("mass 5.05") << 5.05f << 3 << "5.05";
        QTest::newRow("large time") << 255000.0f << 3 << "255000";
        QTest::newRow("negative goes down") << -2.3456f << 2 << "-2.35";
        QTest::newRow("negative exact") << -1.25f << 2 << "-1.25";
        QTest::newRow("below the last decimal") << 0.00004f << 4 << "0";
    }
    void floatCut() {
        QFETCH(float, value);
        QFETCH(int, decimals);
        QFETCH(QString, shown);
        QCOMPARE(FormatGeneral(CutFloatDecimals(value, decimals), QLocale::c()), shown);
    }
};

QTEST_APPLESS_MAIN(TestDecimalCut)
#include "tst_decimal_cut.moc"
