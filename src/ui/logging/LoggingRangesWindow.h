#pragma once

#include "core/logging/LoggingCycleSettings.h"
#include "core/logging/LoggingRun.h"
#include "ui/windowbase/MidiChildForm.h"

#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QComboBox;
class QDoubleSpinBox;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QSpinBox;
class QTableWidget;
class QTimer;
class MainScanCommands;
class MainStatusPanels;
class TColorPickerButton;
class TKarotChartSink;
class TRangeChartActions;
class TRangeTableKeys;
class TStartGateActions;
class TSpectrumSeriesSink;
struct TInstrument;

// The logging ranges window "Каротаж": the operator edits the named logging ranges in a row of
// editors over the grid GridKarot, shows them on the spectrum chart and starts a logging run of
// the current range or of all ranges. It owns the two timers of logging: Timer1, whose every
// tick is one logging cycle, and GrafUpdateTimer, which keeps the logged ranges redrawn on the
// spectrum chart while a run goes on.
//
// The table itself is the program's logging table (core/logging/LoggingTable): the window loads
// it when it is created (the calibration is loaded by then) and saves it after every insert,
// change and delete; a move reaches the file with the next such edit or when the window closes
// (a table that was not moved is not written on closing).
// The window owns the program's logging run (core/logging/LoggingRun): Timer1 is its cycle timer,
// and its outputs draw on the logging chart, fill the grid and write the run's data file.
class TKalibrMidiChildForm : public TMidiChildForm, public TKarotRunView {
    Q_OBJECT

public:
    // The settings window's page that follows this window's activation ("Каротаж").
    static constexpr int kSettingsPage = 2;

    TKalibrMidiChildForm(TInstrument& instrument, MainStatusPanels& status,
                         MainScanCommands& commands, QWidget* parent = nullptr);
    ~TKalibrMidiChildForm() override;

    // What KarotForm.cfg keeps besides the placement.
    static QStringList StoredControls();

    // The windows created after this one are handed over once they exist; until then the chart
    // actions, the redraw and the cycle's drawing do nothing.
    void SetChartWindow(TSpectrumSeriesSink* chart);
    void SetLoggingChart(TKarotChartSink* chart);
    // Where every cycle reads CarPoint, "Обработка" and "Интенсивность по оси Х" (the settings
    // window); the defaults until it is set.
    void SetCycleSettingsSource(std::function<TLoggingCycleSettings()> source);

    QAction* ActionNew = nullptr;
    QAction* ActionSetup = nullptr;
    QAction* ActionDelete = nullptr;
    QAction* ActionRunAll = nullptr;
    QAction* ActionRunGroup = nullptr;
    QAction* ActionUp = nullptr;
    QAction* ActionDown = nullptr;
    QAction* ActionPrintGroup = nullptr;
    QAction* ActionClearGroup = nullptr;
    QAction* ActionBrashAll = nullptr;
    QAction* ActionClearAll = nullptr;

    // Timer1: the logging cycle (1500 ms at start, then the settings' "Обновление, мс ").
    QTimer* Timer1() const { return timer1_; }
    // The live redraw of the logged ranges on the spectrum chart.
    QTimer* GrafUpdateTimer() const;
    // The redraw stops (the run is ended on its own: TScanCommands::StopLoggingRun).
    void StopPeriodicWork() override;
    QTableWidget* GridKarot() const { return grid_; }
    QMenu* PopupMenu1() const { return popupMenu_; }
    int CurrentRow() const { return currentRow_; }

    // The program's logging run: its state, its cycle and the outputs each result goes to.
    TKarotRun& Run() { return *run_; }
    // Points a run scans besides its logging ranges (the gas analysis's masses), marked after
    // them at every start; none by default.
    void SetExtraScanPoints(std::function<bool(TCodePackage&)> mark) {
        extraScanPoints_ = std::move(mark);
    }

    // Starts a run of the range at index (-1: all ranges): stops whatever ran, prepares and
    // loads the points, starts the cycle timer and the scan; the board's part goes out from the
    // event loop, and `ended` runs when the start has ended, whatever the outcome. False while a
    // start is still pending.
    bool StartKarot(int index, std::function<void()> ended = {});

    // TKarotRunView: the cycle's grid cells and status text.
    void SetGridCell(int row, int column, const QString& text) override;
    void SetStatusText(const QString& text) override;

public slots:
    void ActionNewExecute();
    void ActionSetupExecute();
    void ActionDeleteExecute();
    void ActionRunAllExecute();
    void ActionRunGroupExecute();
    void ActionUpExecute();
    void ActionDownExecute();
    void Timer1Timer();
    void GrafUpdateTimerTimer();
    // The cycle period chosen in the settings window.
    void SetCyclePeriod(int milliseconds);

protected:
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void BuildEditors(QWidget* panel);
    void BuildActions();
    void FillGrid();
    void ShowRecordInEditors(int index);
    void GridCellSelected(int row);
    void StoreFromEditors(bool change);
    void SaveTable();
    void SaveMovedOrder();
    void MoveCurrent(bool up);
    // A run's start passes the instrument's start gate: the calibration window keeps its start
    // commands off meanwhile.
    void RunFrom(int index, QAction* own);

    TInstrument& instrument_;
    MainStatusPanels& status_;
    MainScanCommands& commands_;
    TKarotChartSink* karotChart_ = nullptr;
    std::function<TLoggingCycleSettings()> cycleSettings_;

    QDoubleSpinBox* startMass_ = nullptr; // RxSpinEdit8
    QDoubleSpinBox* endMass_ = nullptr;   // RxSpinEdit9
    QSpinBox* resolution_ = nullptr;      // RxSpinEdit7
    QLineEdit* name_ = nullptr;           // Edit1
    TColorPickerButton* color_ = nullptr; // JvOfficeColorButton1
    QDoubleSpinBox* embedding_ = nullptr; // RxSpinEdit1
    QComboBox* inKarot_ = nullptr;        // ComboBox1
    QComboBox* inSum_ = nullptr;          // ComboBox2

    QTableWidget* grid_ = nullptr;
    QMenu* popupMenu_ = nullptr;
    QTimer* timer1_ = nullptr;
    // Enter and Ctrl+Up/Down anywhere in the window.
    std::unique_ptr<TRangeTableKeys> keys_;
    // The chart actions and the live redraw GrafUpdateTimer.
    TRangeChartActions* chartRanges_ = nullptr;
    TStartGateActions* startGate_ = nullptr;
    std::unique_ptr<TKarotRun> run_;
    std::function<bool(TCodePackage&)> extraScanPoints_;

    int currentRow_ = 0;
    bool startingRun_ = false; // a run's start is under way: no cycle yet
    // A move since the last save: the new order is written when the window closes.
    bool orderMoved_ = false;
};
