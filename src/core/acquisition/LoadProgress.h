#pragma once

#include <QString>

// Where the loading of scan points into the board reports its progress: the main window binds it
// to its progress bar JvXPProgressBar and to panel 5 of StatusBar2.
class TLoadProgress {
public:
    virtual ~TLoadProgress() = default;
    virtual void SetMaximum(int maximum) = 0;
    virtual void SetPosition(int position) = 0;
    // Panel 5 of StatusBar2.
    virtual void SetStatusText(const QString& text) = 0;
    // Lets pending window events run so that the texts show at once and the windows stay live.
    virtual void ProcessPendingEvents() = 0;
};

// Reports nowhere; pending events are still processed.
class TSilentLoadProgress : public TLoadProgress {
public:
    void SetMaximum(int) override {}
    void SetPosition(int) override {}
    void SetStatusText(const QString&) override {}
    void ProcessPendingEvents() override;
};
