#pragma once

#include "ui/shell/FormStorage.h"
#include "ui/shell/MainScanCommands.h"
#include "ui/shell/MainStatusPanels.h"

#include <QList>
#include <QMainWindow>
#include <QPointer>

#include <memory>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class QStatusBar;
class TAlarmIndicator;
class TAlarmListForm;
class TChartKarotMidiChildForm;
class TChartMidiChildForm;
class TCalibrMidiChildForm;
class TGasAlarms;
class TGasRatiosForm;
class TKalibrMidiChildForm;
class TNullForm;
class TPowerMidiChildForm;
class TSetupMidiChildForm;
class TSetupReportForm;
class TGasCompositionForm;
class TStatusPanelBar;
class TWitsOutput;
class TConcentrationOutput;
struct TInstrument;

// The MDI frame of the program. It owns the instrument state (TInstrument: code package, power
// model, device link, scan control), the child windows, the commands that act on the scan as a
// whole, the status bars the other windows report in, and the main menu.
//
// Start-up runs when the window is first shown: the splash window reports each step while the
// child windows are created, one step each, in a fixed order. Shutdown runs when the window is
// closed (its close box, "Выйти из приложения", SIGTERM/SIGINT through RequestShutdown): timers
// and polling stop, every child window saves its form file and is destroyed. Nothing is sent to
// the board during shutdown.
//
// Adding a child window:
//   1. a member pointer (QPointer<TXxxMidiChildForm>) and an accessor below;
//   2. its step function Create...Window(): construct the window with what it needs (the
//      instrument, this window as MainStatusPanels), then AttachChildWindow(form, FormStorage(
//      "XxxForm.cfg", "XxxMidiChildForm", {stored controls})); call it from the start-up step
//      that shows its splash text;
//   3. show it in ShowChildWindows() and destroy it in DestroyChildWindows(), each at its place
//      of the fixed order; stop its timers in StopPeriodicActivities() when it has any.
// Closing a child window only minimises it; the window receives the close event first (its
// closeEvent is where it stops what it must), and stays alive until shutdown.
class TMainMidiForm : public QMainWindow, public MainStatusPanels, public MainScanCommands {
    Q_OBJECT
public:
    explicit TMainMidiForm(QWidget* parent = nullptr);
    ~TMainMidiForm() override;

    TInstrument& Instrument() { return *instrument_; }

    // Points have been loaded into the board (set by the calibration and logging starts right
    // before they execute ActionStart; never cleared).
    bool DataLoaded = false;
    // The scan was started by ActionStart and not yet stopped by ActionStop.
    bool ScanRunning = false;

    QAction* ActionStart = nullptr;
    QAction* ActionStop = nullptr;
    QAction* ActionTerminateAll = nullptr;
    // The null-line commands "Установить" (Ctrl+Z) and "Сбросить" (Ctrl+X): no menu item, reached
    // by their shortcuts from anywhere in the window and by the settings window's buttons.
    QAction* ActionSaveNullLine = nullptr;
    QAction* ActionDropNullLine = nullptr;

    // The hint line, nearest the window's lower edge; above it StatusBar2 (six panels), above
    // that Status (seven panels) with the progress bar JvXPProgressBar lying over it.
    QStatusBar* StatusHint = nullptr;
    TStatusPanelBar* StatusBar2 = nullptr;
    TStatusPanelBar* Status = nullptr;
    QProgressBar* JvXPProgressBar = nullptr;
    QMdiArea* MdiArea = nullptr;

    // MainStatusPanels
    void SetStatusBar2Text(int panel, const QString& text) override;
    QString StatusBar2Text(int panel) const override;
    void SetStatusText(int panel, const QString& text) override;
    QString StatusText(int panel) const override;
    QProgressBar* ProgressBar() override;

    // MainScanCommands: what the calibration and logging starts run.
    void ExecuteTerminateAll() override;
    void SetDataLoaded() override;
    void ExecuteStart() override;

    // The form file of this window (placement and the checked state of N45).
    static FormStorage MainFormStorage();

    bool StartupDone() const { return startupDone_; }
    bool ShutdownDone() const { return shutdownDone_; }
    // The child windows (null before their start-up step and after shutdown).
    TChartMidiChildForm* ChartMidiChildForm() const;
    TCalibrMidiChildForm* CalibrMidiChildForm() const;
    TPowerMidiChildForm* PowerMidiChildForm() const;
    TNullForm* NullForm() const;
    TSetupMidiChildForm* SetupMidiChildForm() const;
    TKalibrMidiChildForm* KalibrMidiChildForm() const;
    TChartKarotMidiChildForm* ChartKarotMidiChildForm() const;
    // The gas ratios and the gas alarms: each takes every cycle's composition
    // (TCompositionOutput); the alarms also watch the logging run for missing cycles.
    TGasRatiosForm* GasRatiosForm() const;
    TAlarmListForm* AlarmListForm() const;
    TGasAlarms* GasAlarms() const { return gasAlarms_; }
    TAlarmIndicator* AlarmIndicator() const { return alarmIndicator_; }
    TGasCompositionForm* CompositionForm() const;
    // The WITS output (created with this window, started at the end of start-up). The logging
    // cycle hands it each cycle's concentrations (TWitsOutput::Send).
    TWitsOutput* WitsOutput() const { return witsOutput_; }
    // All of them, in the order they were created.
    QList<QWidget*> ChildWindows() const;

    // Puts a child window into the MDI area (a start-up step does that right after creating
    // it): restores its placement and stored controls from its form file, and makes closing it
    // minimise it. The window is shown in ShowChildWindows and saved and destroyed at shutdown.
    QMdiSubWindow* AttachChildWindow(QWidget* form, const FormStorage& storage);
    static void KeepFixedExtent(QMdiSubWindow* sub, QWidget* form);

    // Brings the settings window to the given page (a child window's activation asks for its
    // own page; -1 selects nothing).
    void SelectSettingsPage(int page);

public slots:
    void ActionStartExecute();
    void ActionStopExecute();
    // Stops every periodic activity that touches the code package or the board (before a new
    // calibration or logging run). Sends nothing, reports nothing.
    void ActionTerminateAllExecute();
    // The current spectrum becomes the null line (except in the ranges marked "Нет").
    void ActionSaveNullLineExecute();
    // No null line any more; the pass history starts anew.
    void ActionDropNullLineExecute();
    // Closes the window, which runs the shutdown (deferred until a running start-up has ended).
    void RequestShutdown();

signals:
    // Each text the splash window's status line shows, in order.
    void SplashStatusShown(const QString& text);
    // A child window's activation asked for this page of the settings window.
    void SettingsPageSelected(int page);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateStatusBars();
    // Panel 5 of StatusBar2, shown at once.
    void ShowScanText(const QString& text);
    // Start and Stop as a stopped scan (Start on, Stop off) or a running one allows them.
    void EnableScanActions(bool scanRunning);
    void CreateActions();
    void CreateMenus();

    void StartUp();
    void ShutDown();
    void SplashStatus(const QString& text);
    void CloseSplash();
    void Pause(int milliseconds);

    void ShowChildWindows();
    void DestroyChildWindow(QWidget* form);
    void DestroyChildWindows();
    // Shutdown steps 2 ... 4: the timers of the child windows.
    void StopChildTimers();

    // Start-up steps that create a child window.
    void CreateCalibrWindow();
    // The logging ranges window; the menu "Каротаж" takes its actions.
    void CreateKarotWindow();
    void CreateChartWindow();
    // Loads NullLineData.dat (its masses convert through the calibration loaded before).
    void CreateNullWindow();
    // The power window, the last one: its creation starts the power polling; the menu
    // "Блок питания" takes its switches.
    void CreatePowerWindow();
    // The settings window, the first one (it chooses the port the link starts on), and the
    // logging chart.
    void CreateSetupWindow();
    void CreateKarotChartWindow();
    // The ratio window, the alarm list and the menu "Газ" (after the logging chart, whose span
    // the ratio window follows).
    void CreateGasWindows();
    void CreateCompositionWindow();
    // Hands the settings window the windows its pages drive and the actions its buttons run,
    // once all windows exist.
    void BindSettingsWindow();
    // Tells the report set-up dialog where reports read from (after the child windows exist).
    void ConnectReportSources();
    // Starts the WITS output on the stored settings (--wits-tcp over them) and lets the
    // settings window's page "WITS" change them.
    void StartWitsOutput();
    void ShowWitsStatus();

    QString HintUnderMouse(QWidget* widget) const;
    void N45Click();
    void TileChildWindows(Qt::Orientation orientation);

    std::unique_ptr<TInstrument> instrument_;

    struct ChildWindow {
        QPointer<QWidget> form;
        QPointer<QMdiSubWindow> subWindow;
        FormStorage storage;
    };
    QList<ChildWindow> children_;

    // The child windows. Null until their start-up step and after their destruction.
    QPointer<TSetupMidiChildForm> setupWindow_; // the settings window, toggled by N45
    QPointer<TChartKarotMidiChildForm> karotChartForm_;
    QPointer<TKalibrMidiChildForm> karotForm_;
    QPointer<TCalibrMidiChildForm> calibrForm_;
    QPointer<TChartMidiChildForm> chartForm_;
    QPointer<TPowerMidiChildForm> powerForm_;
    QPointer<TNullForm> nullForm_;
    QPointer<TGasRatiosForm> gasRatiosForm_;
    QPointer<TAlarmListForm> alarmListForm_;
    TGasAlarms* gasAlarms_ = nullptr;               // lives as long as this window
    TAlarmIndicator* alarmIndicator_ = nullptr;     // in the hint line, beside the link's state
    QPointer<TGasCompositionForm> compositionForm_; // "Состав газа"
    TSetupReportForm* setupReportForm_ = nullptr; // "Отчет" → "Создать отчет" (N50)
    TWitsOutput* witsOutput_ = nullptr;
    // The gas analysis of the logging run (owned by the run of karotForm_; null without a gas
    // library).
    TConcentrationOutput* gasAnalysis_ = nullptr;

    QAction* N45 = nullptr;
    QMenu* powerSupplySubmenu_ = nullptr; // "Общее питание"
    QMenu* powerNakalSubmenu_ = nullptr;  // "Накал"
    QMenu* menuCalibration_ = nullptr;
    QList<QMenu*> calibrationSubmenus_;
    QMenu* menuKarot_ = nullptr;
    QList<QMenu*> karotSubmenus_;

    bool startupStarted_ = false;
    bool startupRunning_ = false;
    bool startupDone_ = false;
    bool shutdownStarted_ = false;
    bool shutdownDone_ = false;
    bool closeRequested_ = false;
};

// The main window of the running program (null before it is created and after it is
// destroyed).
extern TMainMidiForm* MainMidiForm;
