#pragma once

#include "core/report/ReportComposer.h"

#include <QPageLayout>

class QCustomPlot;
class QPagedPaintDevice;

// The printed report: A4 portrait in millimetres with 10 mm margins, one column. The title band
// (title, date line, the chart, "Примечания к спектру :" and the note) opens it; the enabled
// table bands follow in the order power, calibration, logging, gas composition, gas ratios,
// each with its heading, a row of framed header boxes and one line per range; the footer with the
// signature line closes it. A band that does not fit continues on the next page under its header
// boxes drawn again; a long note continues line by line. Nothing is cut off.

QPageLayout ReportPageLayout();

// Paints the report onto a printer or PDF writer on which no painting has begun; the chart is
// drawn into its place as vector graphics. Returns the number of pages, 0 when the device
// could not be painted on.
int PaintReport(const TReportContent& report, QCustomPlot& chart, QPagedPaintDevice& device);

// Writes the report as a PDF file: the file is complete, or (after a failure) left as it was
// and false is returned.
bool SaveReportPdf(const TReportContent& report, QCustomPlot& chart, const QString& path);

// The footer's last line: who issues the report, and the year.
QString ReportFooterLine(int year);
