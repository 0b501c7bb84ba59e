/*
 * Implements the report window. The constructor builds a centred heading above a chart of fixed
 * size and makes this window the one the global ReportMidiChildForm points to. Fill stores a copy
 * of a report, shows its title and date line and redraws the chart from that copy. Print, SavePdf
 * and Preview all paint from the stored copy, so Fill must come before them for the output to
 * carry real content.
 */
#include "ui/report/ReportWindow.h"

#include "ui/report/ReportChart.h"
#include "ui/report/ReportLayout.h"

#include <QLabel>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QVBoxLayout>

#include <qcustomplot.h>

// A guarded pointer: the window deletes itself on close, and this then reads null by itself.
QPointer<TReportMidiChildForm> ReportMidiChildForm;

TReportMidiChildForm::TReportMidiChildForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ReportMidiChildForm"));
    setWindowTitle(QStringLiteral("Отчет"));
    // Closing frees the window, so a caller that keeps it across an event loop has to watch for
    // its deletion.
    setAttribute(Qt::WA_DeleteOnClose);

    auto* layout = new QVBoxLayout(this);
    heading_ = new QLabel(this);
    heading_->setAlignment(Qt::AlignCenter);
    layout->addWidget(heading_);
    chart_ = new QCustomPlot(this);
    SetupReportChart(*chart_);
    chart_->setFixedSize(kReportChartWidth, kReportChartHeight);
    layout->addWidget(chart_);
    // Draws the default-constructed report_ so the chart has its series before any Fill; the pie
    // it returns is what Series2 hands out.
    pie_ = FillReportChart(*chart_, report_);
    adjustSize();
    ReportMidiChildForm = this;
}

TReportMidiChildForm::~TReportMidiChildForm() = default;

void TReportMidiChildForm::Fill(const TReportContent& report) {
    report_ = report;
    heading_->setText(report.Title + u'\n' + report.DateLine);
    // The chart is refilled from the stored copy, not from the argument, so the heading, pie,
    // Print and SavePdf all rest on the same content.
    pie_ = FillReportChart(*chart_, report_);
    chart_->replot();
}

int TReportMidiChildForm::Print(QPagedPaintDevice& device) {
    return PaintReport(report_, *chart_, device);
}

bool TReportMidiChildForm::SavePdf(const QString& path) {
    return SaveReportPdf(report_, *chart_, path);
}

void TReportMidiChildForm::Preview(QWidget* parent) {
    // The printer takes the report's page layout, and the report title becomes the document name.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(ReportPageLayout());
    printer.setDocName(report_.Title);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(QStringLiteral("Отчет"));
    // The operator may close this window while the preview is open: then there is nothing
    // left to paint.
    QPointer<TReportMidiChildForm> self(this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, &preview, [self](QPrinter* target) {
        if (self)
            self->Print(*target);
    });
    preview.exec();
}
