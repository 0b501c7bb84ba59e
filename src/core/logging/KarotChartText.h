#pragma once

#include <QLocale>
#include <QString>

// Texts of the logging chart.

// A time axis label of a day count in the form "hh:mmm ss": two-digit hour, a colon, the
// abbreviated month name, a blank and the two-digit second. Split over two lines, the blank
// becomes a line break.
QString KarotTimeLabel(double days, const QLocale& locale = QLocale(), bool twoLines = false);

// A value of the percentage (or intensity) axis in the form "0.######": at least one integer
// digit, up to six decimals without trailing zeros, the locale's decimal separator.
QString KarotPercentLabel(double value, const QLocale& locale = QLocale());

// The mouse readout of the chart's two status panels.
QString KarotTimeReadoutText(double days, const QLocale& locale = QLocale());
QString KarotPercentReadoutText(double value, const QLocale& locale = QLocale());
