#include "ui/shell/ChildWindowWiring.h"

#include "core/alarms/AlarmCycleOutput.h"
#include "core/alarms/AlarmThresholdsFile.h"
#include "core/alarms/GasAlarms.h"
#include "core/analysis/AnalysisScanPoints.h"
#include "core/analysis/ConcentrationOutput.h"
#include "core/analysis/DefaultGasLibrary.h"
#include "core/analysis/PpmCsvOutput.h"
#include "core/files/WorkDir.h"
#include "core/logging/LoggingRun.h"
#include "core/logging/LoggingTable.h"
#include "core/shell/Instrument.h"
#include "core/shell/SetupFormFile.h"
#include "core/shell/StartupOptions.h"
#include "core/wits/WitsOutput.h"
#include "ui/alarms/AlarmIndicator.h"
#include "ui/alarms/AlarmListWindow.h"
#include "ui/alarms/AlarmSettingsPage.h"
#include "ui/analysis/GasCompositionWindow.h"
#include "ui/analysis/GasRatiosWindow.h"
#include "ui/calibration/CalibrWindow.h"
#include "ui/gascalibration/GasCalibrationWindow.h"
#include "ui/logging/KarotDataActions.h"
#include "ui/logging/LoggingChartWindow.h"
#include "ui/logging/LoggingRangesWindow.h"
#include "ui/nullline/NullLineWindow.h"
#include "ui/power/PowerWindow.h"
#include "ui/report/ReportSetupDialog.h"
#include "ui/shell/ChildWindowRegistry.h"
#include "ui/shell/GasCalibrationWiring.h"
#include "ui/shell/MainWindow.h"
#include "ui/shell/SettingsWindow.h"
#include "ui/shell/WitsSettingsPage.h"
#include "ui/spectrum/SpectrumChartWindow.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QTableWidget>

namespace {

// Each cycle's composition shown in "Состав газа".
class TCompositionWindowOutput : public TCompositionOutput {
public:
    explicit TCompositionWindowOutput(TGasCompositionForm& window) : window_(&window) {}
    void TakeComposition(const TGasComposition& composition) override {
        if (window_)
            window_->ShowComposition(composition);
    }
    void AwaitSweep() override {
        if (window_)
            window_->ShowUnavailable(kAwaitingSweepText);
    }

private:
    QPointer<TGasCompositionForm> window_;
};

// Hands the menu's submenus their actions, one list each, and enables them.
void FillSubmenus(const QList<QMenu*>& submenus, const QList<QList<QAction*>>& items) {
    for (qsizetype i = 0; i < items.size() && i < submenus.size(); ++i) {
        submenus[i]->addActions(items[i]);
        submenus[i]->setEnabled(true);
    }
}

} // namespace

struct TChildWindowWiring::Windows {
    explicit Windows(TMainMidiForm& form)
        : main(form), instrument(form.Instrument()), children(form.Children()) {}

    TMainMidiForm& main;
    TInstrument& instrument;
    TChildWindowRegistry& children;

    QPointer<TSetupMidiChildForm> setup;
    QPointer<TCalibrMidiChildForm> calibr;
    QPointer<TKalibrMidiChildForm> kalibr;
    QPointer<TChartKarotMidiChildForm> chartKarot;
    QPointer<TGasRatiosForm> gasRatios;
    QPointer<TAlarmListForm> alarmList;
    QPointer<TGasCompositionForm> gasComposition;
    QPointer<TGasCalibrationForm> gasCalibration; // "Калибровка по газу", with an analysis only
    QPointer<TChartMidiChildForm> chart;
    QPointer<TNullForm> null;
    QPointer<TPowerMidiChildForm> power;

    TGasAlarms* gasAlarms = nullptr;           // lives as long as the main window
    TAlarmIndicator* alarmIndicator = nullptr; // in the hint line, beside the link's state
    TSetupReportForm* setupReport = nullptr;   // lives for the whole run: what was entered stays
    // The gas analysis of the logging run (owned by kalibr's run; null without a gas library).
    TConcentrationOutput* gasAnalysis = nullptr;

    void AttachGasAnalysis();
    void AddGasMenu();
    void BindSettingsWindow();
    void ConnectReportSources();
    void StartWitsOutput();
};

TChildWindowWiring::TChildWindowWiring(TMainMidiForm& main) : w_(std::make_unique<Windows>(main)) {
    w_->setupReport = new TSetupReportForm(&main);
    const TMainMenus& menus = main.Menus();
    QObject::connect(menus.Report, &QAction::triggered, w_->setupReport, &QDialog::exec);

    QAction* composition = new QAction(kGasCompositionCaption, menus.Window);
    composition->setObjectName(QStringLiteral("ActionShowComposition"));
    menus.Window->insertAction(menus.WindowArrange, composition);
    Windows* w = w_.get();
    QObject::connect(composition, &QAction::triggered, menus.Window,
                     [w] { w->children.BringUp(w->gasComposition); });
}

TChildWindowWiring::~TChildWindowWiring() = default;

QList<TChildWindowRow> TChildWindowWiring::Rows() {
    Windows* w = w_.get();
    TMainMidiForm& main = w->main;
    TInstrument& instrument = w->instrument;
    return {
        // The settings window first: it chooses the port the link starts on.
        {QStringLiteral("Модуль настройки..."),
         [w, &instrument] { return w->setup = new TSetupMidiChildForm(instrument.Link); },
         FormStorage(TSetupMidiChildForm::FormFileName(), TSetupMidiChildForm::FormSection(),
                     TSetupMidiChildForm::StoredControls()),
         {},
         0,
         5},
        // Loads CalibrData.dat; the spectrum chart is handed over when it has been created.
        {QStringLiteral("Модуль калибровки..."),
         [w, &instrument, &main] {
             return w->calibr = new TCalibrMidiChildForm(instrument, main, main);
         },
         FormStorage(QStringLiteral("CalibrForm.cfg"), QStringLiteral("CalibrMidiChildForm"),
                     TCalibrMidiChildForm::StoredControls()),
         [w, &main](QWidget*) {
             TCalibrMidiChildForm* c = w->calibr;
             FillSubmenus(
                 main.Menus().CalibrationSubmenus,
                 {{c->ActionNew, c->ActionConfig, c->ActionDelete},
                  {c->ActionForward, c->ActionBackward},
                  {c->ActionPrintGroup, c->ActionClearSeries, c->ActionBrashAll, c->ActionClearAll},
                  {c->ActionStartGroup, c->ActionStartAll}});
         },
         4, 0},
        // Loads ktd.dat, whose masses the calibration loaded just before converts to codes. The
        // spectrum chart and the logging chart are handed over as they are created.
        {QStringLiteral("Модуль каротажа..."),
         [w, &instrument, &main] {
             return w->kalibr = new TKalibrMidiChildForm(instrument, main, main);
         },
         FormStorage(QStringLiteral("KarotForm.cfg"), QStringLiteral("KalibrMidiChildForm"),
                     TKalibrMidiChildForm::StoredControls()),
         [w, &main](QWidget*) {
             TKalibrMidiChildForm* k = w->kalibr;
             main.SetLoggingRunStop([k = w->kalibr] {
                 if (k)
                     k->Run().Stop();
             });
             FillSubmenus(
                 main.Menus().KarotSubmenus,
                 {{k->ActionNew, k->ActionDelete, k->ActionSetup},
                  {k->ActionUp, k->ActionDown},
                  {k->ActionPrintGroup, k->ActionClearGroup, k->ActionBrashAll, k->ActionClearAll},
                  {k->ActionRunGroup, k->ActionRunAll}});
         },
         3, 1},
        // Past runs: opened on the logging chart, exported, from the menu "Каротаж" too.
        {QStringLiteral("Модуль отображения каротажа..."),
         [w] { return w->chartKarot = new TChartKarotMidiChildForm; },
         FormStorage(QStringLiteral("ChartKarotForm.cfg"),
                     QStringLiteral("ChartKarotMidiChildForm")),
         [w, &main](QWidget*) {
             if (w->kalibr)
                 w->kalibr->SetLoggingChart(w->chartKarot);
             TKarotDataActions* data = w->chartKarot->KarotData();
             QMenu* karot = main.Menus().Karot;
             karot->addSeparator();
             karot->addAction(data->ActionOpenKarotData);
             karot->addAction(data->ActionExportKarotCsv);
             karot->addAction(data->ActionExportKarotLas);
             QObject::connect(karot, &QMenu::aboutToShow, data, &TKarotDataActions::Refresh);
         },
         5, 2},
        // The ratio window follows the logging chart's span.
        {QString(),
         [w] {
             return w->gasRatios = new TGasRatiosForm(
                        [w] { return w->chartKarot ? w->chartKarot->KarotSpanIndex() : 0; });
         },
         FormStorage(QStringLiteral("GasRatiosForm.cfg"), QStringLiteral("GasRatiosForm")),
         {}},
        // The alarms watch the logging run for missing cycles; the menu "Газ" comes with them.
        {QString(),
         [w, &main] {
             if (!w->gasAlarms) {
                 w->gasAlarms = new TGasAlarms(WorkFilePath(QStringLiteral("alarms.log")), &main);
                 w->gasAlarms->SetThresholds(
                     LoadAlarmThresholds(WorkFilePath(SetupFormFileName())));
                 w->gasAlarms->SetRunningSource([] { return KarotRunning(); });
                 w->gasAlarms->StartChecking();
                 w->alarmIndicator = new TAlarmIndicator(*w->gasAlarms, main.StatusHint);
                 main.StatusHint->addPermanentWidget(w->alarmIndicator);
                 // "No data" counts the run's cycles, whatever the analysis makes of them.
                 if (w->kalibr)
                     w->kalibr->Run().AddOutput(std::make_unique<TAlarmCycleOutput>(*w->gasAlarms));
                 if (w->setup && w->setup->AlarmsPage)
                     QObject::connect(w->setup->AlarmsPage, &TAlarmSettingsPage::Applied,
                                      w->gasAlarms, &TGasAlarms::SetThresholds);
             }
             return w->alarmList = new TAlarmListForm(*w->gasAlarms);
         },
         FormStorage(QStringLiteral("AlarmListForm.cfg"), QStringLiteral("AlarmListForm")),
         [w](QWidget*) { w->AddGasMenu(); }},
        {QString(), [w] { return w->gasComposition = new TGasCompositionForm; },
         FormStorage(QStringLiteral("GasCompositionForm.cfg"),
                     QStringLiteral("GasCompositionForm")),
         [w](QWidget*) { w->AttachGasAnalysis(); }},
        // Calibration with standard gases: only when the analysis runs.
        {QString(),
         [w]() -> QWidget* {
             if (!w->gasComposition)
                 return nullptr;
             return w->gasCalibration = CreateGasCalibration(w->gasAnalysis, *w->gasComposition);
         },
         FormStorage(QStringLiteral("GasCalibrationForm.cfg"), QStringLiteral("GasCalibrationForm"),
                     TGasCalibrationForm::StoredControls()),
         {}},
        // The marker timer runs while the spectrum is polled; closing the chart ends the polling.
        {QStringLiteral("Модуль отображения калибровки..."),
         [w, &instrument, &main] {
             auto* chart = new TChartMidiChildForm(instrument, main);
             w->chart = chart;
             QObject::connect(&instrument.Scan, &TScanControl::PollingChanged, chart,
                              &TChartMidiChildForm::SetSpectrUpdateEnabled);
             if (w->calibr)
                 w->calibr->SetChartWindow(chart);
             if (w->kalibr)
                 w->kalibr->SetChartWindow(chart);
             main.SetSpectrumChart(chart);
             QObject::connect(chart, &TChartMidiChildForm::StopPollingRequested, &instrument.Scan,
                              [&instrument] { instrument.Scan.StopPolling(); });
             return chart;
         },
         FormStorage(QStringLiteral("ChartForm.cfg"), QStringLiteral("ChartMidiChildForm")),
         {},
         1,
         3},
        // Loads NullLineData.dat (its masses convert through the calibration loaded before).
        {QStringLiteral("Модуль нулевой линии..."),
         [w] { return w->null = new TNullForm; },
         FormStorage(QStringLiteral("NullLineForm.cfg"), QStringLiteral("NullForm"),
                     TNullForm::StoredControls()),
         {},
         6,
         6},
        // The last one: its creation starts the power polling.
        {QStringLiteral("Модуль блока питания..."),
         [w, &instrument, &main] { return w->power = new TPowerMidiChildForm(instrument, main); },
         FormStorage(QStringLiteral("PowerForm.cfg"), QStringLiteral("PowerMidiChildForm")),
         [w, &main](QWidget*) {
             const TMainMenus& menus = main.Menus();
             menus.PowerSupply->addAction(w->power->ActionOn());
             menus.PowerSupply->addAction(w->power->ActionOff());
             menus.PowerSupply->setEnabled(true);
             menus.PowerNakal->addAction(w->power->ActionNakalOn());
             menus.PowerNakal->addAction(w->power->ActionNakalOff());
             menus.PowerNakal->setEnabled(true);
         },
         2, 4},
    };
}

void TChildWindowWiring::AllCreated() {
    w_->BindSettingsWindow();
}

void TChildWindowWiring::Shown() {
    if (w_->setup)
        w_->setup->ApplySpectrumAxisSettings();
    w_->ConnectReportSources();
}

void TChildWindowWiring::Started() {
    if (w_->setup)
        w_->setup->ApplyAllSettings();
    w_->StartWitsOutput();
}

void TChildWindowWiring::ShuttingDown() {
    if (w_->power)
        w_->power->Shutdown();
}

QWidget* TChildWindowWiring::SettingsWindow() const {
    return w_->setup;
}

void TChildWindowWiring::SelectSettingsPage(int page) {
    if (w_->setup)
        w_->setup->SelectPage(page);
}

TGasAlarms* TChildWindowWiring::GasAlarms() const {
    return w_->gasAlarms;
}

TAlarmIndicator* TChildWindowWiring::AlarmIndicator() const {
    return w_->alarmIndicator;
}

// ---- the gas analysis of the logging run ----

// Writes the shipped gas library when the working folder has none and loads GasLibrary.ini (one
// box naming the file, line and fault when it cannot be used: the program then runs without
// concentrations and "Состав газа" says why). The concentration output, registered with the
// logging run, hands each cycle's composition to "Состав газа", the run's .ppm.csv file, WITS,
// the ratios and the alarms, in that order; each start of a run also scans the library's masses.
void TChildWindowWiring::Windows::AttachGasAnalysis() {
    if (!kalibr || !gasComposition)
        return;
    WriteDefaultGasLibraryIfMissing();
    std::optional<TGasLibrary> library = LoadWorkGasLibrary();
    if (!library) {
        gasComposition->ShowUnavailable(
            QStringLiteral("Концентрации не вычисляются: библиотека газов %1 не загружена.")
                .arg(kGasLibraryFileName));
        return;
    }
    const TGasLibrary scanned = *library;
    kalibr->SetExtraScanPoints(
        [scanned](TCodePackage& package) { return MarkAnalysisScanPoints(package, scanned); });

    auto output = std::make_unique<TConcentrationOutput>(std::move(*library));
    gasAnalysis = output.get();
    output->AddOwnedOutput(std::make_unique<TCompositionWindowOutput>(*gasComposition));
    TKarotRun& run = kalibr->Run();
    MainStatusPanels& status = main;
    output->AddOwnedOutput(std::make_unique<TPpmCsvOutput>(
        [&run] { return run.FileName(); },
        [&status](const QString& text) { status.SetStatusBar2Text(kScanTextPanel, text); }));
    for (TCompositionOutput* taker :
         std::initializer_list<TCompositionOutput*>{main.WitsOutput(), gasRatios.data(), gasAlarms})
        output->AddOutput(taker);
    run.AddOutput(std::move(output));
}

// "Газ": the ratio window, the alarm list and the acknowledgements, before "Окно", so the
// acknowledgement shortcuts answer anywhere in the window.
void TChildWindowWiring::Windows::AddGasMenu() {
    QMenuBar* bar = main.menuBar();
    QMenu* gas = new QMenu(QStringLiteral("Газ"), bar);
    gas->setObjectName(QStringLiteral("MenuGas"));
    QAction* ratios = gas->addAction(kGasRatiosCaption);
    ratios->setObjectName(QStringLiteral("MenuGasRatios"));
    QObject::connect(ratios, &QAction::triggered, &main, [this] { children.BringUp(gasRatios); });
    QAction* calibration = gas->addAction(kGasCalibrationCaption);
    calibration->setObjectName(QStringLiteral("MenuGasCalibration"));
    QObject::connect(calibration, &QAction::triggered, &main,
                     [this] { children.BringUp(gasCalibration); });
    QAction* list = gas->addAction(kAlarmListCaption);
    list->setObjectName(QStringLiteral("MenuAlarmList"));
    QObject::connect(list, &QAction::triggered, &main, [this] { children.BringUp(alarmList); });
    // "Пороги...": the settings window on its page "Тревоги".
    QObject::connect(alarmList, &TAlarmListForm::ThresholdsRequested, &main, [this] {
        if (!setup)
            return;
        children.BringUp(setup);
        setup->SelectPage(TSetupMidiChildForm::kAlarmsPage);
    });
    gas->addSeparator();
    gas->addAction(alarmList->ActionAcknowledge);
    gas->addAction(alarmList->ActionAcknowledgeAll);
    gas->addAction(alarmList->ActionThresholds);
    bar->insertMenu(main.Menus().Window->menuAction(), gas);
}

// ---- bindings once all windows exist ----

// The settings window's charts, pages and command buttons.
void TChildWindowWiring::Windows::BindSettingsWindow() {
    if (!setup)
        return;
    setup->SetSpectrumChart(chart);
    setup->SetLoggingChart(chartKarot);
    setup->SetPageWindow(TSetupMidiChildForm::kPowerPage, power);
    setup->SetPageWindow(TSetupMidiChildForm::kCalibrPage, calibr);
    setup->SetPageWindow(TSetupMidiChildForm::kKarotChartPage, chartKarot);
    setup->SetPageWindow(TSetupMidiChildForm::kSpectrumPage, chart);
    setup->SetPageWindow(TSetupMidiChildForm::kKarotPage, kalibr);
    setup->SetPageWindow(TSetupMidiChildForm::kNullLinePage, null);
    setup->BindButtons(QStringLiteral("Main"), &main);
    if (TKalibrMidiChildForm* k = kalibr) {
        // Every cycle reads its settings afresh; the period follows "Обновление, мс ".
        k->SetCycleSettingsSource(
            [s = setup] { return s ? s->LoggingCycleSettings() : TLoggingCycleSettings{}; });
        QObject::connect(setup, &TSetupMidiChildForm::CarTimeOutChanged, k,
                         &TKalibrMidiChildForm::SetCyclePeriod);
        setup->BindButtons(QStringLiteral("Karot"), k);
    }
    if (null)
        setup->BindButtons(QStringLiteral("Null"), null);
    if (power)
        setup->BindButtons(QStringLiteral("Power"), power);
    if (calibr)
        setup->BindButtons(QStringLiteral("Calibr"), calibr);
}

// Where reports read from.
void TChildWindowWiring::Windows::ConnectReportSources() {
    TSetupReportForm::Sources sources;
    sources.Package = &instrument.Package;
    sources.Chart = chart.data();
    sources.GridKalibr = calibr ? calibr->GridKalibr() : nullptr;
    sources.PowerGrid = power ? power->Grid() : nullptr;
    sources.KarotRanges = [k = kalibr] {
        QList<TReportRange> ranges;
        if (!k)
            return ranges;
        for (int i = 0; i < KarotCount(); ++i)
            ranges.append({GridRowTexts(*k->GridKarot(), i), KarotStartCode(i), KarotEndCode(i),
                           quint32(KarotColor(i)), KarotName(i), KarotPercent(i)});
        return ranges;
    };
    sources.Gas = [this]() -> std::optional<TGasComposition> {
        if (!kalibr || !gasAnalysis || !gasAnalysis->Last().Time.isValid())
            return std::nullopt;
        return gasAnalysis->Last();
    };
    sources.MdiArea = main.MdiArea;
    setupReport->SetSources(sources);
}

// The WITS output on the stored settings (--wits-tcp over them); the settings window's page
// "WITS" changes them.
void TChildWindowWiring::Windows::StartWitsOutput() {
    if (!setup)
        return;
    TWitsSettings wits = setup->WitsSettings();
    if (const std::optional<TWitsListen> listen = ParseWitsListen(StartupWitsTcp())) {
        wits.TcpEnabled = true;
        wits.Address = listen->Address;
        wits.Port = listen->Port;
        setup->WitsPage->SetSettings(wits);
    }
    QObject::connect(setup, &TSetupMidiChildForm::WitsSettingsApplied, main.WitsOutput(),
                     &TWitsOutput::Apply);
    main.WitsOutput()->Apply(wits);
}
