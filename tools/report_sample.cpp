// Makes a sample report the way an operator does: the program on the simulated board with the
// demonstration calibration table (run with --simulate --demo-table --workdir DIR), the scan of
// all calibration ranges, the spectrum chart zoomed to the scanned masses, then "Отчет" →
// "Создать отчет" with every section and the calibration spectrum, saved as PDF.
//
// REPORT_SAMPLE_OUTPUT: the PDF file to write (default report-sample.pdf);
// REPORT_SAMPLE_SECONDS: how long the scan runs first (default 45: the board's first pass only
// sets the scan position, the second one measures the whole spectrum).
#include "core/shell/StartupOptions.h"
#include "ui/calibration/CalibrWindow.h"
#include "ui/report/ReportSetupDialog.h"
#include "ui/shell/DironApplication.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/Translations.h"
#include "ui/spectrum/SpectrumChartWindow.h"

#include <QAction>
#include <QCheckBox>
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
    if (!window.CalibrMidiChildForm() || !window.ChartMidiChildForm() || !SetupReportForm) {
        std::fprintf(stderr, "start-up did not create the windows\n");
        return 1;
    }
    window.CalibrMidiChildForm()->ActionStartAll->trigger();
    window.ChartMidiChildForm()->SetMassBounds(8.0, 48.0);
    window.ChartMidiChildForm()->SetIntensityAutoScale(true);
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
