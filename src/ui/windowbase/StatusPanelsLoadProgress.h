#pragma once

#include "core/acquisition/LoadProgress.h"

class MainStatusPanels;

// Shows the loading of scan points in the main window: its progress bar JvXPProgressBar and
// panel 5 of StatusBar2.
class StatusPanelsLoadProgress : public TLoadProgress {
public:
    explicit StatusPanelsLoadProgress(MainStatusPanels& panels) : panels_(panels) {}

    void SetMaximum(int maximum) override;
    void SetPosition(int position) override;
    void SetStatusText(const QString& text) override;
    void ProcessPendingEvents() override;

private:
    MainStatusPanels& panels_;
};
