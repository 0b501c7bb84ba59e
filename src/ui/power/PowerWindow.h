#pragma once

#include "core/power/PowerCommands.h"
#include "core/power/PowerModel.h"
#include "ui/windowbase/MidiChildForm.h"

#include <array>
#include <memory>

class QAction;
class QGroupBox;
class QLabel;
class QPushButton;
class QSlider;
class QTableWidget;
class QTimer;
class MainStatusPanels;
class TDeviceLink;
class TPowerPolling;
struct TInstrument;

// The power supply window "Блок питания": the eleven supplies with their set ("Задано") and
// read ("Считано") values, a slider that edits the set code of the selected row, the button
// that writes it to the board, the switches of all supplies and of the cathode filament, and the
// readings mirrored every second into the main window's status bars. The window runs the power
// polling from its construction until Shutdown(). Its commands are queued on the link and never
// hold the event loop: an action stays off while its command is pending, the result panel
// (panel 6 of Status) says what is sent and then shows the outcome.
//
// Grid: row 0 holds the headers, rows 1 ... 11 one channel each in the order of
// kPowerGridChannels; column 0 the name, 1 the unit, 2 the set value, 3 the reading (empty for
// the filament step and period).
class TPowerMidiChildForm : public TMidiChildForm {
    Q_OBJECT
public:
    static constexpr int kGridRows = 12;
    static constexpr int kGridColumns = 4;
    static constexpr int kSetColumn = 2;
    static constexpr int kReadColumn = 3;
    // The settings window's page that follows this window's activation ("Блок питания ").
    static constexpr int kSettingsPage = 0;

    TPowerMidiChildForm(TInstrument& instrument, MainStatusPanels& status,
                        QWidget* parent = nullptr);
    ~TPowerMidiChildForm() override;

    // Stops the power polling for good (shutdown, before the windows are destroyed).
    void Shutdown();

    TPower& Power() { return power_; }
    TPowerPolling& Polling() { return *polling_; }

    QTableWidget* Grid() const { return grid_; }
    QGroupBox* ParametrName() const { return parametrName_; }
    QLabel* Mimimum() const { return mimimum_; }
    QLabel* Maximum() const { return maximum_; }
    QSlider* Scroll() const { return scroll_; }
    QPushButton* Botton() const { return botton_; }
    QTimer* UpdateTimer() const { return updateTimer_; }

    // The operator's switches (category "OnOff"), shown by the main menu and the settings window.
    QAction* ActionOn() const { return actionOn_; }
    QAction* ActionOff() const { return actionOff_; }
    QAction* ActionNakalOn() const { return actionNakalOn_; }
    QAction* ActionNakalOff() const { return actionNakalOff_; }
    // The write action of a channel (category "Write").
    QAction* WriteAction(TPowerChannel channel) const { return writeActions_[size_t(channel)]; }

    // The grid row whose channel the slider edits; 1 after construction.
    int SelectedRow() const { return selectedRow_; }
    // False only while the slider is being re-ranged; slider moves reach the model only when true.
    bool SliderReady() const { return sliderReady_; }
    TPowerChannel SelectedChannel() const;

    // Writes the selected channel and saves Power.cfg, as a click on "Изменить " does. The write
    // goes out from the event loop; the button stays off until it has ended.
    void BottonClick();
    // Refreshes the readings in the grid and the status bars (UpdateTimer).
    void UpdateTimerTimer();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildLayout();
    void BuildActions();
    void FillGrid();
    void SetupSlider();
    void ShowSetValues();
    void ShowReadColumn();
    void ShowReadings();
    void FitUnitColumn();
    QString Cell(int row, int column) const;
    void SetCell(int row, int column, const QString& text);

    void GridRowSelected(int row);
    void ScrollChanged(int position);
    void WriteActionExecute(TPowerChannel channel);
    void ActionOnExecute();
    void SwitchActionExecute(QAction* action, int which);
    void ShowResult(const QString& text);
    void CommandQueued(QAction* action, bool write);
    TPowerDone CommandEnds(QAction* action, bool write);
    TPowerReport Reporter();

    TPower& power_;
    TDeviceLink& link_;
    MainStatusPanels& status_;
    std::unique_ptr<TPowerPolling> polling_;

    QTableWidget* grid_ = nullptr;
    QGroupBox* parametrName_ = nullptr;
    QLabel* mimimum_ = nullptr;
    QLabel* maximum_ = nullptr;
    QSlider* scroll_ = nullptr;
    QPushButton* botton_ = nullptr;
    QTimer* updateTimer_ = nullptr;

    QAction* actionOn_ = nullptr;
    QAction* actionOff_ = nullptr;
    QAction* actionNakalOn_ = nullptr;
    QAction* actionNakalOff_ = nullptr;
    std::array<QAction*, kPowerChannelCount> writeActions_{};

    int selectedRow_ = 1;
    bool sliderReady_ = true;
    // Writes queued and not yet ended: "Изменить " stays off meanwhile.
    int pendingWrites_ = 0;
};
