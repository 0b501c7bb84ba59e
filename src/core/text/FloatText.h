#pragma once

#include <QLocale>
#include <QString>

// The general text form of a floating value as the operator sees it: the shortest form with at
// most 15 significant digits, no trailing zeros, no group separators, and the locale's decimal
// separator (a comma under a Russian locale). Large and tiny values use the "1,5E-5" exponent
// form.
QString FormatGeneral(long double value, const QLocale& locale = QLocale());
