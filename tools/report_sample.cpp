// Makes a sample report the way an operator does: the program on the simulated board with the
// demonstration calibration table (run with --simulate --demo-table --workdir DIR), a short
// logging run of methane, ethane and propane (its percentages stay in the logging grid), the
// scan of all calibration ranges, the spectrum chart zoomed to the scanned masses, then "Отчет"
// → "Создать отчет" with every section and the calibration spectrum, saved as PDF.
//
// REPORT_SAMPLE_OUTPUT: the PDF file to write (default report-sample.pdf);
// REPORT_SAMPLE_SECONDS: how long the scan runs first (default 45: the board's first pass only
// sets the scan position, the second one measures the whole spectrum).
#include "core/shell/StartupOptions.h"
#include "ui/calibration/CalibrWindow.h"
#include "ui/logging/LoggingRangesWindow.h"
#include "ui/report/ReportSetupDialog.h"
#include "ui/shell/DironApplication.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/Translations.h"
#include "ui/spectrum/SpectrumChartWindow.h"
#include "ui/widgets/ColorPickerButton.h"

#include <QAction>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QEventLoop>
#include <QFileInfo>
#include <QLineEdit>
#include <QTextEdit>
#include <QTimer>

#include <cstdio>

namespace {

void Wait(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Logging ranges typed into the logging ranges window, each inserted before the first row.
void DefineLoggingRanges(TKalibrMidiChildForm& karot) {
    struct Range {
        double start, end;
        const char* name;
        quint32 colour;
    };
    const Range ranges[] = {
        {38.8, 39.2, "Пропан", 0xC80000u},
        {29.8, 30.2, "Этан", 0x009600u},
        {14.8, 15.2, "Метан", 0x0000C8u},
    };
    for (const Range& r : ranges) {
        karot.findChild<QDoubleSpinBox*>(QStringLiteral("RxSpinEdit8"))->setValue(r.start);
        karot.findChild<QDoubleSpinBox*>(QStringLiteral("RxSpinEdit9"))->setValue(r.end);
        karot.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QString::fromUtf8(r.name));
        karot.findChild<TColorPickerButton*>(QStringLiteral("JvOfficeColorButton1"))
            ->SetStoredColor(r.colour);
        karot.ActionNew->trigger();
    }
}

} // namespace

int main(int argc, char* argv[]) {
    TDironApplication app(argc, argv);
    int exitCode = 0;
    if (!ApplyStartupOptions(exitCode))
        return exitCode;
    InstallRussianQtTranslations(app);
    const QString output =
        qEnvironmentVariable("REPORT_SAMPLE_OUTPUT", QStringLiteral("report-sample.pdf"));
    const int seconds = qEnvironmentVariableIntValue("REPORT_SAMPLE_SECONDS") > 0
                            ? qEnvironmentVariableIntValue("REPORT_SAMPLE_SECONDS")
                            : 45;

    TMainMidiForm window;
    window.show();
    while (!window.StartupDone())
        Wait(100);
    if (!window.Child<TCalibrMidiChildForm>() || !window.Child<TChartMidiChildForm>() ||
        !window.Child<TKalibrMidiChildForm>() || !SetupReportForm) {
        std::fprintf(stderr, "start-up did not create the windows\n");
        return 1;
    }
    // A few logging cycles; the calibration start below ends the run.
    DefineLoggingRanges(*window.Child<TKalibrMidiChildForm>());
    window.Child<TKalibrMidiChildForm>()->ActionRunAll->trigger();
    Wait(10000);
    window.Child<TCalibrMidiChildForm>()->ActionStartAll->trigger();
    window.Child<TChartMidiChildForm>()->SetMassBounds(8.0, 48.0);
    window.Child<TChartMidiChildForm>()->SetIntensityAutoScale(true);
    Wait(seconds * 1000);

    TSetupReportForm& dialog = *SetupReportForm;
    dialog.Edit1()->setText(QStringLiteral("Скважина 12, интервал 1850 м"));
    dialog.RichEdit1()->setPlainText(
        QStringLiteral("Проба бурового раствора после промывки. Калибровка по трем диапазонам "
                       "демонстрационной таблицы на имитаторе платы."));
    for (int box : {1, 2, 7})
        dialog.JvXPCheckbox(box)->setChecked(true);
    dialog.JvXPCheckbox(3)->click();
    dialog.AskPdfFileName = [output](const QString&) { return output; };
    dialog.SavePdfClick();

    window.close();
    if (!QFileInfo::exists(output)) {
        std::fprintf(stderr, "no report written\n");
        return 1;
    }
    std::printf("saved %s\n", qPrintable(output));
    return 0;
}
