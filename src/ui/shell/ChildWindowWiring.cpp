/*
 * Builds the program's child windows and ties them to each other, to the main window and to one
 * logging session. A Windows record owned by TChildWindowWiring holds the main window, the
 * instrument, the registry, a guarded pointer to each window once it is created, the alarm
 * indicator, the report set-up dialog and the session. The calls follow start-up: Starting makes
 * the session, and Rows gives the table whose Create, Menus and Wire closures fill the record in
 * order. AllCreated, Shown and Started then bind the settings window, the report sources, the WITS
 * output and the rig feed, and ShuttingDown hands over to the power window.
 */
#include "ui/shell/ChildWindowWiring.h"

#include "core/alarms/GasAlarms.h"
#include "core/analysis/CompositionOutput.h"
#include "core/analysis/GasAnalysisStage.h"
#include "core/files/WorkDir.h"
#include "core/logging/LoggingRun.h"
#include "core/logging/LoggingTable.h"
#include "core/session/LoggingSession.h"
#include "core/shell/Instrument.h"
#include "core/shell/StartupOptions.h"
#include "core/wits/RigInput.h"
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
#include "ui/shell/RigFeedWiring.h"
#include "ui/shell/SettingsWindow.h"
#include "ui/shell/WitsSettingsPage.h"
#include "ui/spectrum/SpectrumChartWindow.h"
#include "ui/windowbase/StatusPanelsLoadProgress.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QStatusBar>
#include <QTableWidget>

namespace {

// Each cycle's composition shown in "Состав газа".
class TCompositionWindowOutput : public TCompositionOutput {
public:
    // The window is held through a QPointer, so compositions or waiting notices that arrive after
    // the window is gone are dropped.
    explicit TCompositionWindowOutput(TGasCompositionForm& window) : window_(&window) {}
    void TakeComposition(const TGasComposition& composition) override {
        if (window_)
            window_->ShowComposition(composition);
    }
    // While a sweep is awaited, the window shows the waiting text in place of a composition.
    void AwaitSweep() override {
        if (window_)
            window_->ShowUnavailable(kAwaitingSweepText);
    }

private:
    QPointer<TGasCompositionForm> window_;
};

// The four submenus' entries, one list each.
QList<TMenuEntries> Submenus(const QList<QMenu*>& submenus, const QList<QList<QAction*>>& items) {
    // Pairs submenu i with list i and stops at the shorter of the two, so the lists must come in
    // the submenus' order; an extra list or submenu is dropped.
    QList<TMenuEntries> entries;
    for (qsizetype i = 0; i < items.size() && i < submenus.size(); ++i)
        entries.append({submenus[i], items[i]});
    return entries;
}

// A separator for a list of menu entries.
QAction* Separator(QObject* parent) {
    // The parent owns the separator and deletes it with itself.
    auto* separator = new QAction(parent);
    separator->setSeparator(true);
    return separator;
}

} // namespace

// Every closure in Rows reaches this record through a raw pointer, so the record must outlive the
// rows and the connections they make.
struct TChildWindowWiring::Windows {
    explicit Windows(TMainMidiForm& form)
        : main(form), instrument(form.Instrument()), children(form.Children()) {}

    TMainMidiForm& main;
    TInstrument& instrument;
    TChildWindowRegistry& children;

    // Each pointer is null until its row's Create runs, and turns null again if its window is
    // deleted; several closures test them before use.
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

    TAlarmIndicator* alarmIndicator = nullptr; // in the hint line, beside the link's state
    TSetupReportForm* setupReport = nullptr;   // lives for the whole run: what was entered stays
    // The logging session the windows watch (built as start-up begins, gone after them).
    std::unique_ptr<TLoggingSession> session;

    // Dereferences without a check: valid only once Starting has made the session.
    TLoggingSession& Session() { return *session; }
    void ShowGasComposition();
    QList<TMenuEntries> BringUpEntry(QMenu* menu, QAction* before, const QString& caption,
                                     const QString& name, QWidget* form);
    void BindSettingsWindow();
    void ConnectReportSources();
    void StartWitsOutput();
};

TChildWindowWiring::TChildWindowWiring(TMainMidiForm& main) : w_(std::make_unique<Windows>(main)) {
    // Made once with the main window as parent, so what the operator entered stays; the menu
    // action opens it modally each time.
    w_->setupReport = new TSetupReportForm(&main);
    QObject::connect(main.Menus().Report, &QAction::triggered, w_->setupReport, &QDialog::exec);
}

TChildWindowWiring::~TChildWindowWiring() = default;

// The session's start runs the main window's scan commands and reports the loading in its
// status panels; the main window's ActionTerminateAll stops its run.
void TChildWindowWiring::Starting() {
    // A second call keeps the session that exists.
    if (w_->session)
        return;
    TMainMidiForm& main = w_->main;
    TLoggingSessionSettings settings;
    settings.Start.TerminateAll = [&main] { main.ExecuteTerminateAll(); };
    settings.Start.SetDataLoaded = [&main] { main.SetDataLoaded(); };
    settings.Start.BeginStart = [&main] { main.BeginStart(); };
    settings.Start.StartEnded = [&main](const TCommandResult& result) { main.StartEnded(result); };
    // Each start gets a fresh progress object over the main window's status panels.
    settings.Start.Progress = [&main] { return std::make_shared<StatusPanelsLoadProgress>(main); };
    settings.ShowStatus = [&main](const QString& text) {
        main.SetStatusBar2Text(kScanTextPanel, text);
    };
    // The session is built on the instrument, the settings moved in, and the working folder.
    w_->session = MakeLoggingSession(main.Instrument(), std::move(settings), WorkDir());
    TLoggingSession* session = w_->session.get();
    // The WITS output's state changes reach the main window's display.
    QObject::connect(&session->Wits(), &TWitsOutput::StatusChanged, &main,
                     &TMainMidiForm::ShowWitsStatus);
    // The main window's command to stop the logging run stops this session.
    main.SetLoggingRunStop([session] { session->Stop(); });
}

TLoggingSession* TChildWindowWiring::Session() const {
    return w_->session.get();
}

// The order of rows is the creation order, and the closures rely on it. Kalibr's Create reads the
// session, gasCalibration needs gasComposition, the chart's Create hands itself to calibr and
// kalibr, and the alarm row connects to the settings window's page.
QList<TChildWindowRow> TChildWindowWiring::Rows() {
    Windows* w = w_.get();
    TMainMidiForm& main = w->main;
    TInstrument& instrument = w->instrument;
    const TMainMenus& menus = main.Menus();
    return {
        // The settings window first: it chooses the port the link starts on.
        {.SplashText = QStringLiteral("Модуль настройки..."),
         .Create = [w, &instrument] { return w->setup = new TSetupMidiChildForm(instrument.Link); },
         .Storage =
             FormStorage(TSetupMidiChildForm::FormFileName(), TSetupMidiChildForm::FormSection(),
                         TSetupMidiChildForm::StoredControls()),
         .ShowRank = 0,
         .DestroyRank = 5},
        // Loads CalibrData.dat; the spectrum chart is handed over when it has been created.
        {.SplashText = QStringLiteral("Модуль калибровки..."),
         .Create = [w, &instrument,
                    &main] { return w->calibr = new TCalibrMidiChildForm(instrument, main, main); },
         .Storage =
             FormStorage(QStringLiteral("CalibrForm.cfg"), QStringLiteral("CalibrMidiChildForm"),
                         TCalibrMidiChildForm::StoredControls()),
         .Menus =
             [w, &menus](QWidget*) {
                 // Menus runs after Create, so calibr is set here; the four lists go to the four
                 // calibration submenus in order.
                 TCalibrMidiChildForm* c = w->calibr;
                 return Submenus(menus.CalibrationSubmenus,
                                 {{c->ActionNew, c->ActionConfig, c->ActionDelete},
                                  {c->ActionForward, c->ActionBackward},
                                  {c->ActionPrintGroup, c->ActionClearSeries, c->ActionBrashAll,
                                   c->ActionClearAll},
                                  {c->ActionStartGroup, c->ActionStartAll}});
             },
         .ShowRank = 4,
         .DestroyRank = 0},
        // Loads ktd.dat, whose masses the calibration loaded just before converts to codes. The
        // spectrum chart and the logging chart are handed over as they are created.
        {.SplashText = QStringLiteral("Модуль каротажа..."),
         .Create =
             [w, &instrument, &main] {
                 // Needs the session, so Starting must have run before this row's Create.
                 return w->kalibr = new TKalibrMidiChildForm(instrument, w->Session(), main);
             },
         .Storage =
             FormStorage(QStringLiteral("KarotForm.cfg"), QStringLiteral("KalibrMidiChildForm"),
                         TKalibrMidiChildForm::StoredControls()),
         .Menus =
             [w, &menus](QWidget*) {
                 // Same layout as the calibration row: four lists, one for each logging submenu.
                 TKalibrMidiChildForm* k = w->kalibr;
                 return Submenus(menus.KarotSubmenus,
                                 {{k->ActionNew, k->ActionDelete, k->ActionSetup},
                                  {k->ActionUp, k->ActionDown},
                                  {k->ActionPrintGroup, k->ActionClearGroup, k->ActionBrashAll,
                                   k->ActionClearAll},
                                  {k->ActionRunGroup, k->ActionRunAll}});
             },
         .ShowRank = 3,
         .DestroyRank = 1},
        // Past runs: opened on the logging chart, exported, from the menu "Каротаж" too.
        {.SplashText = QStringLiteral("Модуль отображения каротажа..."),
         .Create = [w] { return w->chartKarot = new TChartKarotMidiChildForm; },
         .Storage = FormStorage(QStringLiteral("ChartKarotForm.cfg"),
                                QStringLiteral("ChartKarotMidiChildForm")),
         .Menus = [w, &menus](QWidget*) -> QList<TMenuEntries> {
             TKarotDataActions* data = w->chartKarot->KarotData();
             return {{menus.Karot,
                      {Separator(data), data->ActionOpenKarotData, data->ActionExportKarotCsv,
                       data->ActionExportKarotLas}}};
         },
         .Wire =
             [w, &menus](QWidget*) {
                 w->Session().SetLoggingChart(w->chartKarot, w->chartKarot);
                 // The data actions read past runs from the session's run and refresh each time
                 // the menu "Каротаж" is about to show.
                 w->chartKarot->KarotData()->SetRun(&w->Session().Run());
                 QObject::connect(menus.Karot, &QMenu::aboutToShow, w->chartKarot->KarotData(),
                                  &TKarotDataActions::Refresh);
             },
         .ShowRank = 5,
         .DestroyRank = 2},
        // The ratio window follows the logging chart's span and watches the compositions.
        {.Create =
             [w] {
                 // Once the logging chart is gone, the span closure falls back to 0.
                 w->gasRatios = new TGasRatiosForm(
                     [w] { return w->chartKarot ? w->chartKarot->KarotSpanIndex() : 0; });
                 w->Session().AddView(*w->gasRatios, w->gasRatios);
                 return w->gasRatios;
             },
         .Storage =
             FormStorage(QStringLiteral("GasRatiosForm.cfg"), QStringLiteral("GasRatiosForm")),
         .Menus =
             [w, &menus](QWidget* form) {
                 return w->BringUpEntry(menus.Gas, menus.GasCommands, kGasRatiosCaption,
                                        QStringLiteral("MenuGasRatios"), form);
             },
         .HiddenUntilOpened = true},
        // The list of the session's alarms, their panel in the hint line and their thresholds.
        {.Create =
             [w, &main] {
                 TGasAlarms& alarms = w->Session().Alarms();
                 // The indicator is made only the first time. The thresholds page is connected
                 // only when the settings window and its alarms page exist, and the settings row
                 // made them earlier.
                 if (!w->alarmIndicator) {
                     w->alarmIndicator = new TAlarmIndicator(alarms, main.StatusHint);
                     main.StatusHint->addPermanentWidget(w->alarmIndicator);
                     if (w->setup && w->setup->AlarmsPage)
                         QObject::connect(w->setup->AlarmsPage, &TAlarmSettingsPage::Applied,
                                          &alarms, &TGasAlarms::SetThresholds);
                 }
                 // The list watches the same session alarms the indicator shows.
                 return w->alarmList = new TAlarmListForm(alarms);
             },
         .Storage =
             FormStorage(QStringLiteral("AlarmListForm.cfg"), QStringLiteral("AlarmListForm")),
         // The acknowledgements in "Газ" answer anywhere in the main window.
         .Menus =
             [w, &menus](QWidget* form) {
                 TAlarmListForm* list = w->alarmList;
                 // One entry brings the list up; the acknowledgements and the thresholds command
                 // follow it in "Газ", placed after the other entries because they name no Before.
                 return w->BringUpEntry(menus.Gas, menus.GasCommands, kAlarmListCaption,
                                        QStringLiteral("MenuAlarmList"), form) +
                        QList<TMenuEntries>{{menus.Gas,
                                             {list->ActionAcknowledge, list->ActionAcknowledgeAll,
                                              list->ActionThresholds}}};
             },
         // "Пороги...": the settings window on its page "Тревоги".
         .Wire =
             [w, &main](QWidget*) {
                 // The connection's context is the main window, not the settings window, so the
                 // lambda checks setup again, since that window may be gone.
                 QObject::connect(w->alarmList, &TAlarmListForm::ThresholdsRequested, &main, [w] {
                     if (!w->setup)
                         return;
                     w->children.BringUp(w->setup);
                     w->setup->SelectPage(TSetupMidiChildForm::kAlarmsPage);
                 });
             },
         .HiddenUntilOpened = true},
        {.Create = [w] { return w->gasComposition = new TGasCompositionForm; },
         .Storage = FormStorage(QStringLiteral("GasCompositionForm.cfg"),
                                QStringLiteral("GasCompositionForm")),
         .Menus =
             [w, &menus](QWidget* form) {
                 return w->BringUpEntry(menus.Window, menus.WindowArrange, kGasCompositionCaption,
                                        QStringLiteral("ActionShowComposition"), form);
             },
         .Wire = [w](QWidget*) { w->ShowGasComposition(); },
         .HiddenUntilOpened = true},
        // Calibration with standard gases: only when the analysis runs.
        {.Create = [w]() -> QWidget* {
             // Without the composition window this row makes no window and returns null.
             if (!w->gasComposition)
                 return nullptr;
             return w->gasCalibration = CreateGasCalibration(w->Session(), *w->gasComposition);
         },
         .Storage = FormStorage(QStringLiteral("GasCalibrationForm.cfg"),
                                QStringLiteral("GasCalibrationForm"),
                                TGasCalibrationForm::StoredControls()),
         .Menus =
             [w, &menus](QWidget* form) {
                 return w->BringUpEntry(menus.Gas, menus.GasCommands, kGasCalibrationCaption,
                                        QStringLiteral("MenuGasCalibration"), form);
             },
         .HiddenUntilOpened = true},
        // The marker timer runs while the spectrum is polled; closing the chart ends the polling.
        {.SplashText = QStringLiteral("Модуль отображения калибровки..."),
         .Create =
             [w, &instrument, &main] {
                 auto* chart = new TChartMidiChildForm(instrument, main);
                 w->chart = chart;
                 // The chart's spectrum updates follow the instrument's polling state.
                 QObject::connect(&instrument.Scan, &TScanControl::PollingChanged, chart,
                                  &TChartMidiChildForm::SetSpectrUpdateEnabled);
                 // The calibration and logging windows, made earlier, get the chart only now,
                 // since it is created after them.
                 if (w->calibr)
                     w->calibr->SetChartWindow(chart);
                 if (w->kalibr)
                     w->kalibr->SetChartWindow(chart);
                 main.SetSpectrumChart(chart);
                 // The chart's request to stop polling reaches the instrument's scan control, with
                 // the lambda run in that object's context.
                 QObject::connect(chart, &TChartMidiChildForm::StopPollingRequested,
                                  &instrument.Scan,
                                  [&instrument] { instrument.Scan.StopPolling(); });
                 return chart;
             },
         .Storage =
             FormStorage(QStringLiteral("ChartForm.cfg"), QStringLiteral("ChartMidiChildForm")),
         .ShowRank = 1,
         .DestroyRank = 3},
        // Loads NullLineData.dat (its masses convert through the calibration loaded before).
        {.SplashText = QStringLiteral("Модуль нулевой линии..."),
         .Create = [w] { return w->null = new TNullForm; },
         .Storage = FormStorage(QStringLiteral("NullLineForm.cfg"), QStringLiteral("NullForm"),
                                TNullForm::StoredControls()),
         .ShowRank = 6,
         .DestroyRank = 6},
        // The last one: its creation starts the power polling.
        {.SplashText = QStringLiteral("Модуль блока питания..."),
         .Create = [w, &instrument,
                    &main] { return w->power = new TPowerMidiChildForm(instrument, main); },
         .Storage =
             FormStorage(QStringLiteral("PowerForm.cfg"), QStringLiteral("PowerMidiChildForm")),
         .Menus = [w, &menus](QWidget*) -> QList<TMenuEntries> {
             // Two entries in each of the two power menus.
             return {{menus.PowerSupply, {w->power->ActionOn(), w->power->ActionOff()}},
                     {menus.PowerNakal, {w->power->ActionNakalOn(), w->power->ActionNakalOff()}}};
         },
         .ShowRank = 2,
         .DestroyRank = 4},
    };
}

void TChildWindowWiring::AllCreated() {
    // Runs once every row exists, so all window pointers that are going to be set are set.
    w_->BindSettingsWindow();
}

void TChildWindowWiring::Shown() {
    // Report sources are set once the windows stand and are shown, with each window pointer as it
    // is then.
    if (w_->setup)
        w_->setup->ApplySpectrumAxisSettings();
    w_->ConnectReportSources();
}

void TChildWindowWiring::Started() {
    if (w_->setup)
        w_->setup->ApplyAllSettings();
    w_->StartWitsOutput();
    // With no settings window the rig page passed is null. StartRigInput may return null, and the
    // session then gets no rig feed.
    TRigInput* rig = StartRigInput(w_->main, w_->setup ? w_->setup->RigPage : nullptr);
    // Every logging cycle takes its depths from the rig's feed, lagged as the page
    // "Отставание" says.
    if (w_->session) {
        w_->session->SetRigFeed(rig ? &rig->Feed() : nullptr);
        // Each later lag application from the settings window reaches the session.
        if (w_->setup)
            QObject::connect(w_->setup, &TSetupMidiChildForm::LagSettingsApplied, w_->session.get(),
                             [session = w_->session.get()](const TLagSettings& lag) {
                                 session->SetLagSettings(lag);
                             });
    }
}

void TChildWindowWiring::ShuttingDown() {
    // Of all the child windows, only the power window gets a shutdown step here.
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

TAlarmIndicator* TChildWindowWiring::AlarmIndicator() const {
    return w_->alarmIndicator;
}

// ---- the gas analysis of the logging session ----

// "Состав газа" shows each cycle's composition, or why there is none (the session could not
// load GasLibrary.ini).
void TChildWindowWiring::Windows::ShowGasComposition() {
    // Without the composition window no output is registered.
    if (!gasComposition)
        return;
    TLoggingSession& session = Session();
    // When the session has no analysis, the window shows its problem text and gets no output, so
    // it stays on that text.
    if (!session.Analysis()) {
        gasComposition->ShowUnavailable(session.AnalysisProblem());
        return;
    }
    // The session takes ownership of the output, which guards the window by itself.
    session.AddView(std::make_unique<TCompositionWindowOutput>(*gasComposition));
}

// An entry of the menu that brings the window up, whether minimised or not shown yet.
QList<TMenuEntries> TChildWindowWiring::Windows::BringUpEntry(QMenu* menu, QAction* before,
                                                              const QString& caption,
                                                              const QString& name, QWidget* form) {
    // The action is parented to the menu. Its connection's context is the form, so the entry stops
    // acting once the form is deleted.
    auto* entry = new QAction(caption, menu);
    entry->setObjectName(name);
    QObject::connect(entry, &QAction::triggered, form, [this, form] { children.BringUp(form); });
    // Before puts the entry ahead of that action in the menu.
    return {{menu, {entry}, before}};
}

// ---- bindings once all windows exist ----

// The settings window's charts, pages and command buttons.
void TChildWindowWiring::Windows::BindSettingsWindow() {
    // Without a settings window nothing is bound, including the cycle settings source and the
    // cycle period.
    if (!setup)
        return;
    setup->SetSpectrumChart(chart);
    setup->SetLoggingChart(chartKarot);
    // A window that was not created is passed as null to its page.
    setup->SetPageWindow(TSetupMidiChildForm::kPowerPage, power);
    setup->SetPageWindow(TSetupMidiChildForm::kCalibrPage, calibr);
    setup->SetPageWindow(TSetupMidiChildForm::kKarotChartPage, chartKarot);
    setup->SetPageWindow(TSetupMidiChildForm::kSpectrumPage, chart);
    setup->SetPageWindow(TSetupMidiChildForm::kKarotPage, kalibr);
    setup->SetPageWindow(TSetupMidiChildForm::kNullLinePage, null);
    setup->BindButtons(QStringLiteral("Main"), &main);
    // Every cycle reads its settings afresh; the period follows "Обновление, мс ".
    TLoggingSession& session = Session();
    // The closure holds a copy of the guarded pointer, so once the settings window is gone each
    // cycle gets default settings.
    session.SetCycleSettingsSource(
        [s = setup] { return s ? s->LoggingCycleSettings() : TLoggingCycleSettings{}; });
    // A change of the period in the settings window reaches the session at once.
    QObject::connect(setup, &TSetupMidiChildForm::CarTimeOutChanged, &session,
                     &TLoggingSession::SetCyclePeriod);
    // Command buttons are bound by group name, and only for windows that exist.
    if (TKalibrMidiChildForm* k = kalibr)
        setup->BindButtons(QStringLiteral("Karot"), k);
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
    // The grids are taken once here; their guarded pointers turn null if the grids are deleted.
    sources.GridKalibr = calibr ? calibr->GridKalibr() : nullptr;
    sources.PowerGrid = power ? power->Grid() : nullptr;
    // Runs when a report is made and reads the logging table then; once kalibr is gone it returns
    // no ranges. Each range pairs row i's texts from GridKarot with the table's start and end
    // codes, colour, name and percent.
    sources.KarotRanges = [k = kalibr] {
        QList<TReportRange> ranges;
        if (!k)
            return ranges;
        for (int i = 0; i < KarotCount(); ++i)
            ranges.append({GridRowTexts(*k->GridKarot(), i), KarotStartCode(i), KarotEndCode(i),
                           quint32(KarotColor(i)), KarotName(i), KarotPercent(i)});
        return ranges;
    };
    // Gives a composition only when kalibr exists, the session has an analysis and its last
    // composition has a valid time.
    sources.Gas = [this]() -> std::optional<TGasComposition> {
        const TGasAnalysisStage* analysis = Session().Analysis();
        if (!kalibr || !analysis || !analysis->Last().Time.isValid())
            return std::nullopt;
        return analysis->Last();
    };
    // Reports show in the main window's MDI area.
    sources.MdiArea = main.MdiArea;
    setupReport->SetSources(sources);
}

// The WITS output on the stored settings (--wits-tcp over them); the settings window's page
// "WITS" changes them.
void TChildWindowWiring::Windows::StartWitsOutput() {
    // Without a settings window the WITS output is not started.
    if (!setup)
        return;
    TWitsSettings wits = setup->WitsSettings();
    // A --wits-tcp value that parses turns TCP on with its address and port over the stored ones,
    // and is written back to the page so the page shows what runs.
    if (const std::optional<TWitsListen> listen = ParseWitsListen(StartupWitsTcp())) {
        wits.TcpEnabled = true;
        wits.Address = listen->Address;
        wits.Port = listen->Port;
        setup->WitsPage->SetSettings(wits);
    }
    TWitsOutput& output = Session().Wits();
    // Each later application on the page reapplies; the first application runs now with the merged
    // settings.
    QObject::connect(setup, &TSetupMidiChildForm::WitsSettingsApplied, &output,
                     &TWitsOutput::Apply);
    output.Apply(wits);
}
