#pragma once

#include <QLocale>
#include <QString>

// Texts of the logging chart.

// A time axis label of a day count: the time of day as "hh:mm:ss" (two-digit hour, minute and
// second). Split over two lines, the hour and minute stand above the second ("hh:mm", "ss").
QString KarotTimeLabel(double days, bool twoLines = false);

// A value of the percentage (or intensity) axis in the form "0.######": at least one integer
// digit, up to six decimals without trailing zeros, the locale's decimal separator.
QString KarotPercentLabel(double value, const QLocale& locale = QLocale());

// The mouse readout of the chart's two status panels.
QString KarotTimeReadoutText(double days);
QString KarotPercentReadoutText(double value, const QLocale& locale = QLocale());
