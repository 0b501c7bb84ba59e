#pragma once

#include <QString>

class QProgressBar;

// The panels of the main window's StatusBar2 (six, from 0, left to right). Panels 0 ... 3 show
// supply readings, placed by the power readings table (PowerReadingPanels).
enum TStatusBar2Panel : int {
    kStatusBar2PanelCount = 6,
    kWitsPanel = 4,     // "WITS: N клиент(ов)" and the time of the last frame
    kScanTextPanel = 5, // scan, loading and logging texts
};

// The panels of the main window's Status (seven, from 0). Panels 0 ... 4 show supply readings,
// placed by the power readings table.
enum TStatusPanel : int {
    kStatusPanelCount = 7,
    kProgressPanel = 5,    // the progress bar JvXPProgressBar lies over it
    kPowerResultPanel = 6, // results of the power commands
};

// What the child windows may touch of the main window's status areas: the panels of StatusBar2
// and of Status (above), and the progress bar JvXPProgressBar lying over Status.
class MainStatusPanels {
public:
    virtual ~MainStatusPanels() = default;
    virtual void SetStatusBar2Text(int panel, const QString& text) = 0;
    virtual QString StatusBar2Text(int panel) const = 0;
    virtual void SetStatusText(int panel, const QString& text) = 0;
    virtual QString StatusText(int panel) const = 0;
    virtual QProgressBar* ProgressBar() = 0;
};
