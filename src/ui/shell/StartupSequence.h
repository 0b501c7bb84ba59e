#pragma once

#include <QString>

class TChildWindowRegistry;
class TChildWindowWiring;
class TMainMidiForm;

// The program's start-up and shutdown, with the splash window reporting each step.
//
// Start-up runs when the main window is first shown: one step per row of the wiring's table, in
// its order (its splash text, the window's creation, its form file, its menu entries), then the
// windows are bound together and shown, and the settings are applied once the splash has closed.
// Shutdown runs when the main window is closed (its close box, "Выйти из приложения",
// SIGTERM/SIGINT through RequestShutdown): the periodic work, the polling, the logging run, the
// WITS output and the power polling stop, then every child window saves its form file and is
// destroyed. Nothing is sent to the board during shutdown.
class TStartupSequence {
public:
    TStartupSequence(TMainMidiForm& main, TChildWindowRegistry& children,
                     TChildWindowWiring& wiring);
    ~TStartupSequence();

    // The main window was shown: start-up runs the first time.
    void Shown(bool spontaneous);
    // The main window is asked to close: false while start-up runs (shutdown follows it),
    // else the shutdown has run.
    bool Close();
    // Closes the main window, which runs the shutdown (deferred until a running start-up has
    // ended, and until a message box's caller has its answer).
    void RequestShutdown();

    bool StartupDone() const { return startupDone_; }
    bool ShutdownDone() const { return shutdownDone_; }

private:
    void StartUp();
    void ShutDown();
    void SplashStatus(const QString& text);
    void CloseSplash();
    void Pause(int milliseconds);

    TMainMidiForm& main_;
    TChildWindowRegistry& children_;
    TChildWindowWiring& wiring_;

    bool startupStarted_ = false;
    bool startupRunning_ = false;
    bool startupDone_ = false;
    bool shutdownStarted_ = false;
    bool shutdownDone_ = false;
    bool closeRequested_ = false;
};
