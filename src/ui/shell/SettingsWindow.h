#pragma once

#include "core/depth/LagSettings.h"
#include "core/logging/LoggingCycleSettings.h"
#include "core/shell/SetupFormFile.h"
#include "core/wits/WitsSettings.h"
#include "ui/windowbase/MidiChildForm.h"
#include "ui/windowbase/WindowLink.h"

#include <QMap>
#include <QPointer>
#include <QStringList>

class QAction;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLineEdit;
class QPushButton;
class QSpinBox;
class TKarotChartAxes;
class TSpectrumAxes;
class TDeviceLink;
class TPageControl;
class TAlarmSettingsPage;
class TRigFeedSettingsPage;
class TWitsSettingsPage;
class TLagSettingsPage;

// The settings window "Настройка": a narrow panel of eleven pages with buttons for the commands of
// the other windows, the settings of the logging run and the logging chart, the serial port and
// the axes of the spectrum chart. Choosing a page brings its window to the front; activating a
// window selects its page (the main window calls SelectPage). It is the first child window
// created; the windows it drives arrive later and are handed over with SetSpectrumChart,
// SetLoggingChart, SetPageWindow and BindButton.
//
// Nothing that touches another window happens before ApplyAllSettings has run at the end of
// start-up (SettingsReady), except the span list Yaxis and the logging period CarTimeOut.
// Keys act on Enter only, and only once SettingsReady is set.
//
// Command buttons: one table (SettingsCommandButtons) gives each button its page, group and the
// action it runs; BindButtons binds a window's buttons to that window's actions once it exists.
// A button that is not bound yet is disabled and blank.
class TSetupMidiChildForm : public TMidiChildForm {
    Q_OBJECT
public:
    // Activating this window leaves its page as it is.
    static constexpr int kSettingsPage = -1;
    enum Page {
        kPowerPage = 0,
        kCalibrPage = 1,
        kKarotPage = 2,
        kKarotChartPage = 3,
        kSetupPage = 4,
        kSpectrumPage = 5,
        kNullLinePage = 6,
        kWitsPage = 7,
        kAlarmsPage = 8,
        kRigPage = 9,
        kLagPage = 10,
        kPageCount = 11
    };

    // Chooses the port the link starts on: the command line's (--port, --simulate) or any port
    // the link was given before, else the one stored in SetupForm.cfg, else the first the system
    // lists. Nothing is opened here.
    explicit TSetupMidiChildForm(TDeviceLink& link, QWidget* parent = nullptr);
    ~TSetupMidiChildForm() override;

    // What SetupForm.cfg keeps besides the placement.
    static QStringList StoredControls();
    static QString FormFileName() { return SetupFormFileName(); }
    static QString FormSection() { return QStringLiteral("SetupMidiChildForm"); }

    // ---- the windows it drives ----
    // The spectrum chart: its axes (page 5) and smoothing (JvXPCheckbox2) follow this window.
    void SetSpectrumChart(TSpectrumAxes* chart);
    // The logging chart: its span (Yaxis) and horizontal axis (page 3) follow this window.
    void SetLoggingChart(TKarotChartAxes* chart);
    // The window that choosing `page` brings to the front.
    void SetPageWindow(int page, QWidget* form);
    // Binds a command button to an action: the button shows the action's caption and hint, runs
    // it when clicked, and is enabled exactly while the action is. Unknown names are ignored.
    void BindButton(const QString& buttonName, QAction* action);
    QPushButton* CommandButton(const QString& buttonName) const;
    static QStringList CommandButtonNames();
    // Binds every button of the window named by `windowWord` (Power, Calibr, Karot, Main, Null)
    // to the action of the table's name among the window's own children.
    void BindButtons(const QString& windowWord, const QObject* window);

    // ---- what others read ----
    // Read by the logging cycle at every cycle: CarPoint, CarMajor, JvXPCheckbox3.
    TLoggingCycleSettings LoggingCycleSettings() const;
    // The logging period CarTimeOut in milliseconds (changes are signalled by CarTimeOutChanged).
    int CarTimeOutMs() const;
    bool SettingsReady() const { return settingsReady_; }
    // The WITS output's settings as SetupForm.cfg keeps them (page 7 shows them).
    TWitsSettings WitsSettings() const;
    // The well's geometry and pumps for the lag, as Lag.cfg keeps them (page 10 shows them).
    TLagSettings LagSettings() const;

    // ---- start-up steps and page selection ----
    // The spectrum chart's axes from page 5 (acts only once SettingsReady is set).
    void ApplySpectrumAxisSettings();
    // The last start-up step: SettingsReady, then every setting applied to the charts and the
    // current page's window brought to the front. The stored Xmin / Xmax are not applied: the
    // logging chart keeps its design bounds until the operator applies them.
    void ApplyAllSettings();
    // Shows a page without bringing its window to the front (a window's activation); -1 and
    // other indices outside the pages select nothing.
    void SelectPage(int page);

    // ---- handlers (each control's own signal runs them too) ----
    void ApplyIntensityBounds();
    void ApplyMassBounds();
    void JvgCheckBox4Click();
    void JvgCheckBox1Click();
    void JvgCheckBox3Click();
    void PageControl1Change();
    void YaxisChange();
    void JvXPCheckbox1Click();
    // Enter in Xmax, Xmin or CarPoint, and the "Применить " button.
    void ApplyKarotAxis();

    // The controls, by their designer names.
    TPageControl* PageControl1 = nullptr;
    QComboBox* Yaxis = nullptr;
    QSpinBox* CarTimeOut = nullptr;
    QSpinBox* CarPoint = nullptr;
    QCheckBox* CarMajor = nullptr;
    QDoubleSpinBox* Xmax = nullptr;
    QDoubleSpinBox* Xmin = nullptr;
    QCheckBox* JvXPCheckbox1 = nullptr;
    QCheckBox* JvXPCheckbox3 = nullptr;
    QPushButton* ApplyKarotButton = nullptr;
    QComboBox* ComComboBox2 = nullptr;
    QCheckBox* JvXPCheckbox2 = nullptr;
    QCheckBox* JvgCheckBox1 = nullptr;
    QCheckBox* JvgCheckBox3 = nullptr;
    QCheckBox* JvgCheckBox4 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit4 = nullptr;
    TWitsSettingsPage* WitsPage = nullptr;
    TAlarmSettingsPage* AlarmsPage = nullptr;
    TRigFeedSettingsPage* RigPage = nullptr; // the rig's WITS feed in; saves its own settings
    TLagSettingsPage* LagPage = nullptr;

signals:
    // The logging period changed (CarTimeOut, milliseconds): the logging session's cycle timer
    // (Timer1) takes it as its interval. Emitted on every change, before and after SettingsReady;
    // not at start, where Timer1 keeps its own 1500 ms until the operator changes the period.
    void CarTimeOutChanged(int ms);
    // The operator applied new WITS settings on page 7 (already written to SetupForm.cfg).
    void WitsSettingsApplied(const TWitsSettings& settings);
    // The operator applied new lag settings on page 10 (already written to Lag.cfg).
    void LagSettingsApplied(const TLagSettings& settings);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Each page is built in a file of its own (SettingsKarotChartPage, SettingsPortPage,
    // SettingsSpectrumPage); the command pages are only their groups of buttons.
    QWidget* BuildKarotChartPage();
    QWidget* BuildSetupPage();
    QWidget* BuildSpectrumPage();
    // The group boxes of command buttons on `page`, as the table lists them.
    QList<QWidget*> CommandGroups(int page);

    // The port list: the system's ports and the one in use.
    void ChooseStartPort();
    void RefreshPorts();
    void ChoosePort(const QString& name);
    QString StoredPortName() const;

    // Enables the two bound edits and makes them white, or greys and disables them.
    static void SetBoundEditsActive(QLineEdit* a, QLineEdit* b, bool active);
    // Reads the bounds from the edits and applies them to one spectrum axis.
    void ApplySpectrumBounds(QLineEdit* minimumEdit, QLineEdit* maximumEdit, bool intensity);
    // JvgCheckBox4 (intensity) or JvgCheckBox1 (mass) applied to the spectrum chart.
    void ApplyAutoScale(bool intensity);

    TDeviceLink& link_;
    TWindowLink<TSpectrumAxes> spectrumChart_;
    TWindowLink<TKarotChartAxes> loggingChart_;
    QPointer<QWidget> pageWindows_[kPageCount];
    QMap<QString, QPushButton*> buttons_;
    bool settingsReady_ = false;
};
