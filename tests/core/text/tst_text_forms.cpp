/*
 * Checks three text helpers against fixed expectations: FormatGeneral's number form in the C and
 * Russian locales, CutDecimals followed by FormatGeneral, and the CP1251 conversions FromCp1251
 * and ToCp1251. The CP1251 conversions are compared byte by byte with the C library's iconv
 * converter. Each data-driven slot pairs a _data method that fills the rows with a slot that
 * fetches and compares them.
 */
#include "core/text/Cp1251.h"
#include "core/text/DecimalCut.h"
#include "core/text/FloatText.h"

#include <QLocale>
#include <QTest>

#include <iconv.h>

#include <cmath>
#include <limits>

namespace {

// glibc's own converter, as an independent reference for the code page.
QString IconvFromCp1251(const QByteArray& bytes) {
    // Returns an empty string when iconv cannot open this conversion, so the comparison against it
    // fails instead of crashing.
    iconv_t cd = iconv_open("UTF-8", "CP1251");
    if (cd == iconv_t(-1))
        return {};
    QByteArray in = bytes;
    // Each CP1251 byte becomes one character of at most three UTF-8 bytes, so four bytes per input
    // byte plus slack cannot overflow.
    QByteArray out(bytes.size() * 4 + 4, '\0');
    char* inPtr = in.data();
    char* outPtr = out.data();
    size_t inLeft = size_t(in.size());
    size_t outLeft = size_t(out.size());
    // iconv advances both pointers and lowers both counters as it converts; a return of -1 means
    // it met a byte it could not convert.
    const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    if (rc == size_t(-1))
        return {};
    // outLeft is the unused tail of the buffer, so this keeps only the bytes iconv wrote.
    out.truncate(out.size() - qsizetype(outLeft));
    return QString::fromUtf8(out);
}

} // namespace

class TestTextForms : public QObject {
    Q_OBJECT
private slots:
    void formatGeneral_data();
    void formatGeneral();
    void cutDecimals_data();
    void cutDecimals();
    void cp1251MatchesIconv();
    void cp1251Unmappable();
};

void TestTextForms::formatGeneral_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("c");
    QTest::addColumn<QString>("ru");
    QTest::newRow("1.25") << 1.25 << "1.25"
                          << "1,25";
    QTest::newRow("-10") << -10.0 << "-10"
                         << "-10";
    // The Russian locale groups thousands by default; the expected text has none, so FormatGeneral
    // must not apply grouping.
    QTest::newRow("16380") << 16380.0 << "16380"
                           << "16380"; // no group separator
    QTest::newRow("1234567.5") << 1234567.5 << "1234567.5"
                               << "1234567,5";
    QTest::newRow("0.1") << 0.1 << "0.1"
                         << "0,1";
    // At most 15 significant digits are shown: 1/3 gives fifteen threes and 123456789012345 stays
    // plain, but 1234567890123456 needs sixteen and switches to exponent form rounded to 15
    // digits.
    QTest::newRow("third") << 1.0 / 3.0 << "0.333333333333333"
                           << "0,333333333333333";
    QTest::newRow("15 digits") << 123456789012345.0 << "123456789012345"
                               << "123456789012345";
    QTest::newRow("16 digits") << 1234567890123456.0 << "1.23456789012346E15"
                               << "1,23456789012346E15";
    QTest::newRow("0.0001") << 0.0001 << "0.0001"
                            << "0,0001";
    // Very small and very large magnitudes take the E form with no plus sign and no leading
    // exponent zeros, while 0.0001 still prints plainly.
    QTest::newRow("tiny") << 1.5e-5 << "1.5E-5"
                          << "1,5E-5";
    QTest::newRow("huge") << 2.5e20 << "2.5E20"
                          << "2,5E20";
    QTest::newRow("negative tiny") << -3e-9 << "-3E-9"
                                   << "-3E-9";
    QTest::newRow("zero") << 0.0 << "0"
                          << "0";
    // Negative zero prints without a sign.
    QTest::newRow("negative zero") << -0.0 << "0"
                                   << "0";
    // The float is widened first, so its binary error shows within the 15 digits.
    QTest::newRow("float 0.7") << double(0.7f) << "0.699999988079071"
                               << "0,699999988079071";
}

void TestTextForms::formatGeneral() {
    QFETCH(double, value);
    QFETCH(QString, c);
    QFETCH(QString, ru);
    QCOMPARE(FormatGeneral(value, QLocale::c()), c);
    QCOMPARE(FormatGeneral(value, QLocale(QLocale::Russian, QLocale::Russia)), ru);
}

void TestTextForms::cutDecimals_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("shown");
    // CutDecimals truncates rather than rounds: 12.345 cut to 2 decimals gives 12.34, not 12.35.
    QTest::newRow("cut not rounded") << 12.345 << 2 << "12.34";
    QTest::newRow("float mass") << double(12.345f) << 2 << "12.34";
    QTest::newRow("three decimals") << 1.23456 << 3 << "1.234";
    QTest::newRow("whole") << 7.0 << 3 << "7";
    // Negatives move toward minus infinity: -1.2345 cut to 2 decimals gives -1.24 and -0.0001 cut
    // to 3 gives -0.001, while an exact value such as -2.5 stays as it is.
    QTest::newRow("negative goes down") << -1.2345 << 2 << "-1.24";
    QTest::newRow("negative exact") << -2.5 << 1 << "-2.5";
    QTest::newRow("negative small") << -0.0001 << 3 << "-0.001";
    QTest::newRow("no decimals") << 9.99 << 0 << "9";
    QTest::newRow("percent 5 decimals") << 33.333333 << 5 << "33.33333";
}

void TestTextForms::cutDecimals() {
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, shown);
    QCOMPARE(FormatGeneral(CutDecimals(value, decimals), QLocale::c()), shown);
}

void TestTextForms::cp1251MatchesIconv() {
    // Every byte value is decoded, compared with iconv and encoded back, so each assigned byte
    // must map to one character and back to itself.
    for (int b = 0; b < 256; ++b) {
        if (b == 0x98) // unassigned in the code page
            continue;
        const QByteArray byte(1, char(b));
        const QString text = FromCp1251(byte);
        QCOMPARE(text.size(), 1);
        QCOMPARE(text, IconvFromCp1251(byte));
        QCOMPARE(ToCp1251(text), byte);
    }
    // Round trip of letters and punctuation outside ASCII.
    const QString russian = u"Эмиссия Ёё №1 «Да»"_qs;
    QCOMPARE(FromCp1251(ToCp1251(russian)), russian);
}

void TestTextForms::cp1251Unmappable() {
    // A character with no CP1251 byte, such as a CJK ideograph or U+FFFD, is written as a question
    // mark.
    QCOMPARE(ToCp1251(u"a\u4E2Db"_qs), QByteArray("a?b"));
    QCOMPARE(ToCp1251(QString(QChar(0xFFFD))), QByteArray("?"));
    // The unassigned byte comes back as itself, so that a stored name keeps its bytes.
    QCOMPARE(ToCp1251(FromCp1251(QByteArray(1, char(0x98)))), QByteArray(1, char(0x98)));
}

QTEST_GUILESS_MAIN(TestTextForms)
#include "tst_text_forms.moc"
