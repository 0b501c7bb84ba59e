/*
 * Turns a number into the operator's general text. Non-finite values become the words NAN and INF;
 * any other value takes Qt's 15-digit 'g' form with group separators off and its exponent
 * rewritten.
 */
#include "core/text/FloatText.h"

#include <cmath>

QString FormatGeneral(long double value, const QLocale& locale) {
    // Any digits a long double holds beyond a double are lost here.
    const double v = static_cast<double>(value);
    if (std::isnan(v))
        return QStringLiteral("NAN");
    if (std::isinf(v))
        return v > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");

    QLocale plain = locale;
    plain.setNumberOptions(QLocale::OmitGroupSeparator);
    QString text = plain.toString(v, 'g', 15);

    // Qt writes exponents as "e-05"; the program shows them as "E-5".
    const qsizetype e = text.indexOf(QLatin1Char('e'), 0, Qt::CaseInsensitive);
    if (e < 0)
        return text;
    QString mantissa = text.left(e);
    QString exponent = text.mid(e + 1);
    QString sign;
    if (exponent.startsWith(plain.negativeSign()) || exponent.startsWith(QLatin1Char('-'))) {
        sign = QStringLiteral("-");
        exponent.remove(0, 1);
    } else if (exponent.startsWith(plain.positiveSign()) || exponent.startsWith(QLatin1Char('+'))) {
        exponent.remove(0, 1);
    }
    // Leading zeros go but one digit stays: "e-05" becomes "E-5" and "e+00" becomes "E0".
    while (exponent.size() > 1 && exponent.startsWith(QLatin1Char('0')))
        exponent.remove(0, 1);
    return mantissa + QStringLiteral("E") + sign + exponent;
}
