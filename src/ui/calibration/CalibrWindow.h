#pragma once

#include "ui/windowbase/MidiChildForm.h"

#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QDoubleSpinBox;
class QMenu;
class QSpinBox;
class QTableWidget;
class QTimer;
class MainScanCommands;
class MainStatusPanels;
class TCodePackage;
class TCalibrSyncPanel;
class TColorPickerButton;
class TRangeChartActions;
class TRangeTableKeys;
class TStartGateActions;
class TSpectrumSeriesSink;
struct TInstrument;

// The calibration window "Калибровка ": the operator edits the table of calibrated mass ranges
// in a row of edit fields and the grid GridKalibr, starts a scan of the selected range or of all
// ranges, shows ranges on the spectrum chart, and corrects a range's amplitudes from two known
// peaks on the sync-point panel Panel12.
//
// The table itself belongs to the calibration table (core/calibration/CalibrTable): the window
// loads it when it is created, saves it after every insert, change and delete and when it is closed
// or destroyed, and otherwise only calls the table's operations with the selected row.
class TCalibrMidiChildForm : public TMidiChildForm {
    Q_OBJECT

public:
    // The settings window's page that follows this window's activation ("Калибровка").
    static constexpr int kSettingsPage = 1;

    // The window is created before the spectrum chart (start-up creates it right after the
    // settings window); the chart is handed over with SetChartWindow once it exists, and the
    // chart actions and the live redraw do nothing until then.
    TCalibrMidiChildForm(TInstrument& instrument, MainStatusPanels& status,
                         MainScanCommands& commands, QWidget* parent = nullptr);
    ~TCalibrMidiChildForm() override;

    // What CalibrForm.cfg keeps besides the placement: the edit fields and the colour. The
    // masses come before their amplitudes, so that restoring a mass (which proposes an
    // amplitude) leaves the stored amplitudes in place.
    static QStringList StoredControls();

    void SetChartWindow(TSpectrumSeriesSink* chart);

    // The window's actions; the main menu and the settings window carry them too.
    QAction* ActionNew = nullptr;
    QAction* ActionConfig = nullptr;
    QAction* ActionDelete = nullptr;
    QAction* ActionForward = nullptr;
    QAction* ActionBackward = nullptr;
    QAction* ActionStartGroup = nullptr;
    QAction* ActionStartAll = nullptr;
    QAction* ActionPrintGroup = nullptr;
    QAction* ActionClearSeries = nullptr;
    QAction* ActionBrashAll = nullptr;
    QAction* ActionClearAll = nullptr;
    QAction* ActionRoll = nullptr;

    // The live redraw of a calibration scan; StopPeriodicWork (ActionTerminateAll, shutdown)
    // stops it.
    QTimer* GrafUpdateTimer() const;
    void StopPeriodicWork() override;
    QTableWidget* GridKalibr() const { return grid_; }
    QMenu* PopupMenu1() const { return popupMenu_; }

    int SelectedRow() const { return selectedRow_; }
    int SelectedColumn() const { return selectedColumn_; }

    // Copies range index into the edit fields, masses before their amplitudes so that the
    // stored amplitudes replace the ones the mass edits propose.
    void ShowCalibrInEditors(int index);
    // Stops whatever ran, generates the points of range index (-1: all ranges), initialises the
    // board, loads the points and starts the scan (RunScanStart): the board's part goes out from
    // the event loop, and `ended` runs when the start has ended, whatever the outcome. False
    // while a start is still pending.
    bool StartCalibrScan(int index, TCodePackage& package, std::function<void()> ended = {});

public slots:
    void ActionNewExecute();
    void ActionConfigExecute();
    void ActionDeleteExecute();
    void ActionForwardExecute();
    void ActionBackwardExecute();
    void ActionStartGroupExecute();
    void ActionStartAllExecute();
    void ActionRollExecute();
    // "Вычислить": shifts both amplitudes by the sync points and stores the range.
    void BitBtn1Click();

protected:
    void closeEvent(QCloseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void BuildEditFields(QWidget* fields);
    void BuildActions();

    void StartMassChanged(double mass);
    void EndMassChanged(double mass);
    void GridCellSelected(int row, int column);
    void StoreFromEditors(bool change);
    // A scan start passes the instrument's start gate: the logging window keeps its run
    // commands off meanwhile; its own starts keep ours off and stop the live redraw.
    void StartScanOf(int index, QAction* own);
    void ShowStatus(const QString& text);
    void MoveSelected(bool up);

    TInstrument& instrument_;
    MainStatusPanels& status_;
    MainScanCommands& commands_;

    QDoubleSpinBox* startMass_ = nullptr;        // RxSpinEdit7
    QDoubleSpinBox* startAmplitude_ = nullptr;   // RxSpinEdit2
    QDoubleSpinBox* endMass_ = nullptr;          // RxSpinEdit3
    QDoubleSpinBox* endAmplitude_ = nullptr;     // RxSpinEdit4
    QDoubleSpinBox* lambda_ = nullptr;           // RxSpinEdit5
    QDoubleSpinBox* delayTime_ = nullptr;        // RxSpinEdit11
    QDoubleSpinBox* registrationTime_ = nullptr; // RxSpinEdit13
    QSpinBox* visualResolution_ = nullptr;       // RxSpinEdit1
    QSpinBox* baseIncrement_ = nullptr;          // RxSpinEdit6
    TColorPickerButton* groupColor_ = nullptr;   // JvOfficeColorButton1

    QTableWidget* grid_ = nullptr;
    QMenu* popupMenu_ = nullptr;
    TCalibrSyncPanel* syncPanel_ = nullptr; // Panel12
    // Enter and Ctrl+Up/Down: only in the row of edit fields, the grid and the sync panel.
    std::unique_ptr<TRangeTableKeys> keys_;
    // The chart actions and the live redraw GrafUpdateTimer: range i is shown on the chart's
    // series kCalibrGroupSeries + i, and redrawn live during a scan on kTempGroupSeries + i.
    TRangeChartActions* chartRanges_ = nullptr;
    TStartGateActions* startGate_ = nullptr;

    int selectedColumn_ = 0;
    int selectedRow_ = 0;
};
