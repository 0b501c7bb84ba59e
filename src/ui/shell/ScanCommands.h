#pragma once

#include "core/spectrum/SpectrumSeriesSink.h"
#include "ui/windowbase/MainScanCommands.h"
#include "ui/windowbase/WindowLink.h"

#include <functional>

class QAction;
class QWidget;
class MainStatusPanels;
class TChildWindowRegistry;
struct TInstrument;

// The commands of the main window that act on the scan as a whole: "Старт" (Ctrl+F2) and "Стоп"
// (Ctrl+F3) of the menu "Развертка", stopping every periodic activity before a new scan start
// (ActionTerminateAll), and the null line's "Установить" (Ctrl+Z) and "Сбросить" (Ctrl+X).
// Their texts go to panel 5 of StatusBar2; their failures to the message service. Start and Stop
// are queued on the link and never hold the event loop: while one is pending both actions are
// off and the panel says what is being sent; the outcome shows as the panel's text and, for a
// failure, a message box.
class TScanCommands : public MainScanCommands {
public:
    // Points have been loaded into the board (set by the calibration and logging starts right
    // before they execute ActionStart; never cleared).
    bool DataLoaded = false;
    // The scan was started by ActionStart and not yet stopped by ActionStop.
    bool ScanRunning = false;

    QAction* ActionStart = nullptr;
    QAction* ActionStop = nullptr;
    QAction* ActionTerminateAll = nullptr;
    // The null-line commands: no menu item, reached by their shortcuts from anywhere in the
    // window and by the settings window's buttons.
    QAction* ActionSaveNullLine = nullptr;
    QAction* ActionDropNullLine = nullptr;

    void ActionStartExecute();
    void ActionStopExecute();
    // Stops every periodic activity that touches the code package or the board (before a new
    // calibration or logging run): the child windows' periodic work, the logging run and the
    // spectrum polling.
    // Sends nothing, reports nothing.
    void ActionTerminateAllExecute();
    // The current spectrum becomes the null line (except in the ranges marked "Нет").
    void ActionSaveNullLineExecute();
    // No null line any more; the pass history starts anew.
    void ActionDropNullLineExecute();

    // Start or Stop is being sent.
    bool ScanCommandPending() const;

    // MainScanCommands: what the calibration and logging starts run.
    void ExecuteTerminateAll() override;
    void SetDataLoaded() override;
    void BeginStart() override;
    void StartEnded(const TCommandResult& result) override;

    // Ends the logging run (its cycle timer with it), when there is one: the wiring hands over
    // how (the logging session's Stop).
    void SetLoggingRunStop(std::function<void()> stop) { stopLoggingRun_ = std::move(stop); }
    void StopLoggingRun();

    // A successful start empties this chart's received spectrum.
    void SetSpectrumChart(TSpectrumSeriesSink* chart) { spectrumChart_ = chart; }

protected:
    // Creates the actions as the owner's (its window shortcuts answer anywhere inside it).
    void CreateScanActions(QWidget& owner, TInstrument& instrument, MainStatusPanels& status,
                           TChildWindowRegistry& children);

private:
    // Panel 5 of StatusBar2, shown at once.
    void ShowScanText(const QString& text);
    // Start and Stop as a stopped scan (Start on, Stop off) or a running one allows them.
    void EnableScanActions(bool scanRunning);
    void StopEnded(const TCommandResult& result);

    TInstrument* instrument_ = nullptr;
    MainStatusPanels* status_ = nullptr;
    TChildWindowRegistry* children_ = nullptr;
    TWindowLink<TSpectrumSeriesSink> spectrumChart_;
    std::function<void()> stopLoggingRun_;
    bool startPending_ = false;
    bool stopPending_ = false;
};
