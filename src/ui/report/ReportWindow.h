#pragma once

#include "core/report/ReportComposer.h"

#include <QPointer>
#include <QWidget>

class QCustomPlot;
class QLabel;
class QPagedPaintDevice;
class TReportPie;

// The report window "Отчет": carries one report, its chart QRChart1 with the spectrum series
// Series1 and the pie Series2, and prints it (ui/report/ReportLayout). The set-up dialog creates
// one per report, fills it, previews or saves it and frees it. Closing the window frees it; the
// global ReportMidiChildForm then no longer refers to it.
class TReportMidiChildForm : public QWidget {
    Q_OBJECT
public:
    explicit TReportMidiChildForm(QWidget* parent = nullptr);
    ~TReportMidiChildForm() override;

    void Fill(const TReportContent& report);
    const TReportContent& Content() const { return report_; }

    QCustomPlot* QRChart1() const { return chart_; }
    TReportPie* Series2() const { return pie_; }

    // Paints the pages of the report; the number of pages, 0 when the device refused.
    int Print(QPagedPaintDevice& device);
    bool SavePdf(const QString& path);
    // The print preview (with printing); returns when the operator has closed it.
    void Preview(QWidget* parent);

private:
    TReportContent report_;
    QCustomPlot* chart_ = nullptr;
    TReportPie* pie_ = nullptr;
    QLabel* heading_ = nullptr;
};

// The report window being made (null when there is none).
extern QPointer<TReportMidiChildForm> ReportMidiChildForm;
