#pragma once

#include <QString>

class QProgressBar;

// What the child windows may touch of the main window's status areas: the panels of StatusBar2
// (six, panel 5 for scan, loading and logging texts) and of Status (seven: 0 ... 4 supply
// readings, 6 power command results, the mouse readout of the charts), and the progress bar
// JvXPProgressBar lying over Status.
class MainStatusPanels {
public:
    virtual ~MainStatusPanels() = default;
    virtual void SetStatusBar2Text(int panel, const QString& text) = 0;
    virtual QString StatusBar2Text(int panel) const = 0;
    virtual void SetStatusText(int panel, const QString& text) = 0;
    virtual QString StatusText(int panel) const = 0;
    virtual QProgressBar* ProgressBar() = 0;
};
