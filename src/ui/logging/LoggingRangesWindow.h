#pragma once

#include "core/logging/KarotRunView.h"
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
class MainStatusPanels;
class TColorPickerButton;
class TKarotChartSink;
class TRangeChartActions;
class TRangeTableKeys;
class TStartGateActions;
class TLoggingSession;
class TSpectrumSeriesSink;
struct TInstrument;

// The logging ranges window "Каротаж": the operator edits the named logging ranges in a row of
// editors over the grid GridKarot, shows them on the spectrum chart and starts a logging run of
// the current range or of all ranges: it sends the program's logging session
// (core/session/LoggingSession.h) the start, and keeps GrafUpdateTimer, which keeps the logged
// ranges redrawn on the spectrum chart while a run goes on.
//
// The table itself is the program's logging table (core/logging/LoggingTable): the window loads
// it when it is created (the calibration is loaded by then) and saves it after every insert,
// change and delete; a move reaches the file with the next such edit or when the window closes
// (a table that was not moved is not written on closing).
// The window is the session's ranges view: every cycle's percentages and intensities come into
// its grid, and the status texts of the run's data file go through it.
class TKalibrMidiChildForm : public TMidiChildForm, public TKarotRunView {
    Q_OBJECT

public:
    // The settings window's page that follows this window's activation ("Каротаж").
    static constexpr int kSettingsPage = 2;

    TKalibrMidiChildForm(TInstrument& instrument, TLoggingSession& session,
                         MainStatusPanels& status, QWidget* parent = nullptr);
    ~TKalibrMidiChildForm() override;

    // What KarotForm.cfg keeps besides the placement.
    static QStringList StoredControls();

    // The spectrum chart is handed over once it exists; until then the chart actions and the
    // redraw do nothing.
    void SetChartWindow(TSpectrumSeriesSink* chart);
    // Hands the logging chart to the session (for a window that stands alone).
    void SetLoggingChart(TKarotChartSink* chart);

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

    // Timer1: the session's logging cycle (1500 ms at start, then the settings' "Обновление,
    // мс ").
    QTimer* Timer1() const;
    // The live redraw of the logged ranges on the spectrum chart.
    QTimer* GrafUpdateTimer() const;
    // The redraw stops (the run is ended on its own: TScanCommands::StopLoggingRun).
    void StopPeriodicWork() override;
    QTableWidget* GridKarot() const { return grid_; }
    QMenu* PopupMenu1() const { return popupMenu_; }
    int CurrentRow() const { return currentRow_; }

    // The session's logging run (its state and data file).
    TKarotRun& Run();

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
    // One cycle of the session now.
    void Timer1Timer();
    void GrafUpdateTimerTimer();
    // The session's cycle period.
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
    TLoggingSession& session_;
    MainStatusPanels& status_;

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
    // Enter and Ctrl+Up/Down anywhere in the window.
    std::unique_ptr<TRangeTableKeys> keys_;
    // The chart actions and the live redraw GrafUpdateTimer.
    TRangeChartActions* chartRanges_ = nullptr;
    TStartGateActions* startGate_ = nullptr;

    int currentRow_ = 0;
    // A move since the last save: the new order is written when the window closes.
    bool orderMoved_ = false;
};
