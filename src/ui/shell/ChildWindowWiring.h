#pragma once

#include "ui/shell/ChildWindowRow.h"

#include <QList>

#include <memory>

class QWidget;
class TAlarmIndicator;
class TLoggingSession;
class TMainMidiForm;

// The one place that knows the program's child windows by class: the table of rows that
// start-up walks (splash text, creation, form file, menu entries and links to the windows made
// before), and what binds them together once all exist (the settings window's pages, buttons
// and charts, the report's sources, the windows that watch the logging session, the WITS
// settings).
// Adding a window is one row in Rows() plus its wiring.
//
// The main window creates it with its menus: the report set-up dialog ("Отчет" → "Создать
// отчет") is made then.
class TChildWindowWiring {
public:
    explicit TChildWindowWiring(TMainMidiForm& main);
    ~TChildWindowWiring();
    TChildWindowWiring(const TChildWindowWiring&) = delete;
    TChildWindowWiring& operator=(const TChildWindowWiring&) = delete;

    // The child windows in start-up order.
    QList<TChildWindowRow> Rows();

    // Start-up steps: Starting before the first window (it builds the logging session the
    // windows register with); after the windows have been created AllCreated before they are
    // shown, Shown after, Started when the splash window has closed.
    void Starting();
    void AllCreated();
    void Shown();
    void Started();
    // Shutdown: the power supply window stops its polling.
    void ShuttingDown();

    // The settings window (null before its start-up step and after shutdown).
    QWidget* SettingsWindow() const;
    // Brings the settings window to the given page (-1 selects nothing).
    void SelectSettingsPage(int page);

    // The logging session (null before start-up); it goes with the wiring.
    TLoggingSession* Session() const;
    // The panel of the session's alarms in the hint line (made with the alarm list).
    TAlarmIndicator* AlarmIndicator() const;

private:
    struct Windows;
    std::unique_ptr<Windows> w_;
};
