#pragma once

#include <QWidget>

#include <functional>

class QAction;
class QKeyEvent;

// The base of every child window of the MDI frame (calibration, power, spectrum chart, logging
// ranges, logging chart, settings, null line). What every one of them does the same way lives
// here once:
//   - activation: activating the window selects its page of the settings window (the main
//     window asks SettingsPage() when the MDI area activates the window; -1 selects nothing);
//   - shortcuts: the window's own actions win over an editor's built-in keys (Ctrl+C, Ctrl+A,
//     Ctrl+Z, Ctrl+X, Ctrl+Insert, Ctrl+Del in a spin box or line edit reach the action, not the
//     editor), for every action added to this window (or to the main window) with addAction
//     and given a shortcut;
//   - key preview: a window that takes some keys before its controls do (Enter, Ctrl+Up) says
//     so with SetKeyPreview, which sees every key pressed anywhere in the window;
//   - typed values: an action that reads the edit fields first calls TakeTypedValues, so a value
//     typed into a spin box and not yet confirmed with Enter counts;
//   - close-means-minimise and the form file are done by the main window's registry of child
//     windows for every child (TChildWindowRegistry::Attach).
class TMidiChildForm : public QWidget {
    Q_OBJECT
public:
    explicit TMidiChildForm(int settingsPage, QWidget* parent = nullptr);

    // The page of the settings window that follows this window's activation (-1: none).
    int SettingsPage() const { return settingsPage_; }

    // Stops whatever the window does by itself that touches the code package or the board
    // (redraw timers, the marker timer, the logging cycle), before a new scan start and at
    // shutdown. Sends nothing, reports nothing; a window without such work does nothing.
    virtual void StopPeriodicWork() {}

    // Interprets the text typed into every spin box of the window, as if Enter had been pressed.
    void TakeTypedValues();

    // The enabled action of this window, or else of the main window, whose shortcut is the key
    // event's, or null.
    QAction* ActionForKey(const QKeyEvent* event) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // The handler answers true for a key it has taken.
    void SetKeyPreview(std::function<bool(QObject* watched, const QKeyEvent* key)> preview) {
        keyPreview_ = std::move(preview);
    }

private:
    void WatchEditors(QObject* root);

    int settingsPage_;
    std::function<bool(QObject*, const QKeyEvent*)> keyPreview_;
};
