#pragma once

#include "ui/shell/FormStorage.h"
#include "ui/shell/ScanCommands.h"
#include "ui/windowbase/MainStatusPanels.h"

#include <QList>
#include <QMainWindow>

#include <memory>

class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenu;
class QProgressBar;
class QStatusBar;
class TAlarmIndicator;
class TChildWindowRegistry;
class TChildWindowWiring;
class TGasAlarms;
class TLoggingSession;
class TStartupSequence;
class TStatusPanelBar;
class TWitsOutput;
struct TInstrument;

// The menus of the main window that the child windows' wiring fills.
struct TMainMenus {
    QMenu* PowerSupply = nullptr;      // "Блок питания" → "Общее питание"
    QMenu* PowerNakal = nullptr;       // "Блок питания" → "Накал"
    QList<QMenu*> CalibrationSubmenus; // the four submenus of "Калибровка"
    QMenu* Karot = nullptr;            // "Каротаж"
    QList<QMenu*> KarotSubmenus;       // its four submenus
    QMenu* Gas = nullptr;              // "Газ"
    QAction* GasCommands = nullptr;    // its separator: entries for windows go before it
    QMenu* Window = nullptr;           // "Окно"
    QAction* WindowArrange = nullptr;  // "Каскад ": entries for child windows go before it
    QAction* Report = nullptr;         // "Отчет" → "Создать отчет" (N50)
};

// The MDI frame of the program: the MDI area, the main menu, the status bars the other windows
// report in and the hint line that follows the mouse. It owns the instrument state (TInstrument:
// code package, power model, device link, scan control), the scan commands (TScanCommands), the
// registry of child windows, their wiring (which holds the logging session: the run, its files,
// the gas analysis, WITS and the alarms, core/session/LoggingSession.h) and the start-up sequence
// (TStartupSequence: start-up when the window is first shown, shutdown when it is closed).
//
// The child windows are made by the wiring (ChildWindowWiring.cpp), the only place that knows
// them by class; here they are reached as Child<TXxx>().
class TMainMidiForm : public QMainWindow, public MainStatusPanels, public TScanCommands {
    Q_OBJECT
public:
    explicit TMainMidiForm(QWidget* parent = nullptr);
    ~TMainMidiForm() override;

    TInstrument& Instrument() { return *instrument_; }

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

    // The form file of this window (placement and the checked state of N45).
    static FormStorage MainFormStorage();

    bool StartupDone() const;
    bool ShutdownDone() const;

    // The child windows, in the order they were created (none before start-up, none after
    // shutdown).
    QList<QWidget*> ChildWindows() const;
    // The child window of that class, or null.
    template <class Form> Form* Child() const {
        for (QWidget* form : ChildWindows()) {
            if (auto* found = qobject_cast<Form*>(form))
                return found;
        }
        return nullptr;
    }
    TChildWindowRegistry& Children() { return *children_; }
    const TMainMenus& Menus() const { return menus_; }

    // The logging session, built as start-up begins (null before). Its run is stopped at
    // shutdown; it goes with this window, after the child windows.
    TLoggingSession* Session() const;
    // The session's gas alarms, and their panel in the hint line (made with the alarm list).
    TGasAlarms* GasAlarms() const;
    TAlarmIndicator* AlarmIndicator() const;
    // The session's WITS output (started at the end of start-up). The logging cycle hands it each
    // cycle's concentrations.
    TWitsOutput* WitsOutput() const;

    // Panel "WITS" of StatusBar2 after the WITS output's status changed.
    void ShowWitsStatus();

    // Puts a child window into the MDI area (TChildWindowRegistry::Attach).
    QMdiSubWindow* AttachChildWindow(QWidget* form, const FormStorage& storage);

    // Brings the settings window to the given page (a child window's activation asks for its
    // own page; -1 selects nothing).
    void SelectSettingsPage(int page);

public slots:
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
    void CreateMenus();
    QString HintUnderMouse(QWidget* widget) const;
    // "Настройка": shows or minimises the settings window.
    void N45Click();

    std::unique_ptr<TInstrument> instrument_;
    TChildWindowRegistry* children_ = nullptr;
    std::unique_ptr<TChildWindowWiring> wiring_;
    std::unique_ptr<TStartupSequence> startup_;
    TMainMenus menus_;
    QAction* N45 = nullptr;
};

// The main window of the running program (null before it is created and after it is
// destroyed).
extern TMainMidiForm* MainMidiForm;
