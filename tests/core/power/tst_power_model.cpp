/*
 * Checks TPower's channel model: each channel's name, default set code and the physical value it
 * gives, the attributes shown to the operator, how a stored set code becomes a value, which codes
 * the two setters accept, and how values print in the C and Russian locales. Every test builds its
 * own TPower, so nothing carries over between tests. Codes go in through StoreSetCode or
 * StoreReadCode and come out as long double values through SetValue or ReadValue, which Shown
 * turns into text.
 */
#include "core/power/PowerModel.h"
#include "core/text/FloatText.h"

#include <QLocale>
#include <QTest>

// The physical value as the operator sees it, in the C locale.
static QString Shown(long double value) {
    // Fixing the C locale keeps the decimal point a dot whatever the system locale is, so the
    // expected strings hold on any machine.
    return FormatGeneral(value, QLocale::c());
}

class TestPowerModel : public QObject {
    Q_OBJECT
private slots:
    void defaults();
    void setValueRounding_data();
    void setValueRounding();
    void setterRanges_data();
    void setterRanges();
    void filamentReading();
    void russianDecimalComma();
};

void TestPowerModel::defaults() {
    TPower power;
    const QStringList names = {u"Эмиссия"_qs,       u"Ионизатор"_qs,      u"Анод"_qs,
                               u"Линза"_qs,         u"Лямбда"_qs,         u"Диафрагма"_qs,
                               u"ВЭУ"_qs,           u"Конв. электрод"_qs, u"Шаг накала"_qs,
                               u"Период изм-ия"_qs, u"Накал"_qs};
    // SetValue of the default codes, channel by channel.
    const QStringList values = {"0.125", "-10",   "1",  "-5.001", "0", "1",
                                "-1000", "-5000", "32", "0.999",  "0"};
    // Walks the channels by index, so names and values must list the channels in the enum's order;
    // channel c is checked against names[c] and values[c].
    for (int c = 0; c < kPowerChannelCount; ++c) {
        const auto ch = TPowerChannel(c);
        QCOMPARE(power.Name(ch), names[c]);
        QCOMPARE(Shown(power.SetValue(ch)), values[c]);
        // A fresh model holds read code 0 on every channel, so each read value must come out as
        // zero.
        QCOMPARE(power.ReadCode(ch), qint16(0));
        // With a negative coefficient, 0 times the coefficient is a floating-point -0; the text
        // must still be 0.
        QCOMPARE(Shown(power.ReadValue(ch)), QStringLiteral("0")); // never "-0"
    }
    // The ioniser's unit is a Latin B, the others' a Cyrillic В.
    QCOMPARE(power.Attr(pcIoniz).Unit, QStringLiteral("(B)"));
    QCOMPARE(power.Attr(pcAnod).Unit, u"(В)"_qs);
    // The two strings look alike on screen, so this checks that they differ in their code points.
    QVERIFY(power.Attr(pcAnod).Unit != power.Attr(pcIoniz).Unit);
    QCOMPARE(power.Attr(pcIoniz).MinLabel, u"-10В"_qs);
    QCOMPARE(power.Attr(pcAmissi).MaxLabel, u"500мкА"_qs);
    QCOMPARE(power.Attr(pcTauINakala).Unit, u"(сек)"_qs);
    QCOMPARE(power.Attr(pcKonvers).MaxCode, 10000);
    QCOMPARE(power.Attr(pcInakala).MaxCode, 94);
    // The step channel's read coefficient is zero, and the filament channel's is 4, which
    // filamentReading relies on.
    QCOMPARE(power.KRead(pcStepInakala), 0.0f);
    QCOMPARE(power.KRead(pcInakala), 4.0f);
}

void TestPowerModel::setValueRounding_data() {
    QTest::addColumn<int>("channel");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("shown");
    // Coefficients are single-precision floats taken at their exact value; the result is
    // floored to thousandths, so some exact-looking products land one thousandth lower and
    // negative ones round away from zero.
    QTest::newRow("linza 200") << int(pcLinza) << 200 << "-5.001";
    QTest::newRow("linza 4000") << int(pcLinza) << 4000 << "-100.001";
    // Here the product falls just short of 1, so flooring gives 0.999; code 3000 gives 29.999 for
    // the same reason.
    QTest::newRow("tau 100") << int(pcTauINakala) << 100 << "0.999";
    QTest::newRow("tau 3000") << int(pcTauINakala) << 3000 << "29.999";
    QTest::newRow("ioniz 161") << int(pcIoniz) << 161 << "-10.063";
    // An exact product stays whole: 2400 gives -150 with no extra thousandth.
    QTest::newRow("ioniz 2400") << int(pcIoniz) << 2400 << "-150";
    QTest::newRow("anod 81") << int(pcAnod) << 81 << "1.012";
    // Code 80 gives exactly 1, while 81 gives 1.012, floored from a little more.
    QTest::newRow("anod 80") << int(pcAnod) << 80 << "1";
    QTest::newRow("inakala 94") << int(pcInakala) << 94 << "3008";
    QTest::newRow("amissi 4500") << int(pcAmissi) << 4500 << "562.5";
    QTest::newRow("step 8") << int(pcStepInakala) << 8 << "256";
    QTest::newRow("konvers 10000") << int(pcKonvers) << 10000 << "-10000";
    QTest::newRow("diafr 41") << int(pcDiafr) << 41 << "1.025";
    QTest::newRow("lambda 3") << int(pcLambda) << 3 << "0.15";
}

void TestPowerModel::setValueRounding() {
    QFETCH(int, channel);
    QFETCH(int, code);
    QFETCH(QString, shown);
    TPower power;
    // The store must succeed first, or SetValue would still show the default and the comparison
    // would prove nothing.
    QVERIFY(power.StoreSetCode(TPowerChannel(channel), qint16(code)));
    QCOMPARE(Shown(power.SetValue(TPowerChannel(channel))), shown);
}

void TestPowerModel::setterRanges_data() {
    QTest::addColumn<int>("channel");
    QTest::addColumn<bool>("read"); // StoreReadCode, else StoreSetCode
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("accepted");
    // The setters' own bounds, not the range offered on the slider.
    QTest::newRow("amissi set 0") << int(pcAmissi) << false << 0 << false;
    QTest::newRow("amissi set 1") << int(pcAmissi) << false << 1 << true;
    QTest::newRow("amissi set 4500") << int(pcAmissi) << false << 4500 << true;
    QTest::newRow("amissi set 5001") << int(pcAmissi) << false << 5001 << false;
    QTest::newRow("amissi read 0") << int(pcAmissi) << true << 0 << true;
    QTest::newRow("amissi read 4001") << int(pcAmissi) << true << 4001 << false;
    QTest::newRow("ioniz set 159") << int(pcIoniz) << false << 159 << false;
    QTest::newRow("ioniz read 4095") << int(pcIoniz) << true << 4095 << true;
    QTest::newRow("ioniz read 4096") << int(pcIoniz) << true << 4096 << false;
    QTest::newRow("ioniz read -1") << int(pcIoniz) << true << -1 << false;
    // Read code 0 is rejected on pcVau; filamentReading uses this to keep the previous reading.
    QTest::newRow("vau read 0") << int(pcVau) << true << 0 << false;
    QTest::newRow("vau read 1000") << int(pcVau) << true << 1000 << true;
    QTest::newRow("konvers read 4999") << int(pcKonvers) << true << 4999 << false;
    QTest::newRow("konvers set 10000") << int(pcKonvers) << false << 10000 << true;
    // Compared as signed 16-bit: 0xFFFF is -1, below every range.
    QTest::newRow("lambda set -1") << int(pcLambda) << false << -1 << false;
    QTest::newRow("inakala set 95") << int(pcInakala) << false << 95 << false;
    QTest::newRow("inakala read 4095") << int(pcInakala) << true << 4095 << true;
    QTest::newRow("step read 1") << int(pcStepInakala) << true << 1 << false;
    QTest::newRow("tau read 100") << int(pcTauINakala) << true << 100 << false;
    QTest::newRow("step set 9") << int(pcStepInakala) << false << 9 << false;
}

void TestPowerModel::setterRanges() {
    QFETCH(int, channel);
    QFETCH(bool, read);
    QFETCH(int, code);
    QFETCH(bool, accepted);
    TPower power;
    const auto ch = TPowerChannel(channel);
    // Taking the code before the call makes it possible to check that a rejected store leaves the
    // old code untouched, not only that it returns false.
    const qint16 before = read ? power.ReadCode(ch) : power.SetCode(ch);
    const bool result =
        read ? power.StoreReadCode(ch, qint16(code)) : power.StoreSetCode(ch, qint16(code));
    QCOMPARE(result, accepted);
    const qint16 after = read ? power.ReadCode(ch) : power.SetCode(ch);
    // An accepted code is kept exactly as given; a rejected one leaves the earlier value.
    QCOMPARE(after, accepted ? qint16(code) : before);
}

void TestPowerModel::filamentReading() {
    TPower power;
    QVERIFY(power.StoreReadCode(pcVau, 2500));
    QVERIFY(!power.StoreReadCode(pcVau, 0)); // the last accepted reading stays on display
    // The reading on pcVau maps 2500 to -2500.
    QCOMPARE(Shown(power.ReadValue(pcVau)), QStringLiteral("-2500"));
    QVERIFY(power.StoreReadCode(pcInakala, 4095));
    // 4095 × 4, the KRead checked in defaults, gives 16380.
    QCOMPARE(Shown(power.ReadValue(pcInakala)), QStringLiteral("16380"));
}

void TestPowerModel::russianDecimalComma() {
    const QLocale ru(QLocale::Russian, QLocale::Russia);
    TPower power;
    // The same default values as in defaults, now with a decimal comma.
    QCOMPARE(FormatGeneral(power.SetValue(pcLinza), ru), QStringLiteral("-5,001"));
    QCOMPARE(FormatGeneral(power.SetValue(pcAmissi), ru), QStringLiteral("0,125"));
    QVERIFY(power.StoreReadCode(pcInakala, 4095));
    // A whole value gets no group separator, even in the Russian locale.
    QCOMPARE(FormatGeneral(power.ReadValue(pcInakala), ru), QStringLiteral("16380"));
}

QTEST_GUILESS_MAIN(TestPowerModel)
#include "tst_power_model.moc"
