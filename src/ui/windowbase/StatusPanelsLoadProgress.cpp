/*
 * Forwards loading progress to the main window: the maximum and position go to the progress bar
 * only when one exists, and the text goes to the scan text panel.
 */
#include "ui/windowbase/StatusPanelsLoadProgress.h"

#include "ui/windowbase/MainStatusPanels.h"

#include <QCoreApplication>
#include <QProgressBar>

void StatusPanelsLoadProgress::SetMaximum(int maximum) {
    if (QProgressBar* bar = panels_.ProgressBar())
        bar->setMaximum(maximum);
}

void StatusPanelsLoadProgress::SetPosition(int position) {
    if (QProgressBar* bar = panels_.ProgressBar())
        bar->setValue(position);
}

void StatusPanelsLoadProgress::SetStatusText(const QString& text) {
    panels_.SetStatusBar2Text(kScanTextPanel, text);
}

void StatusPanelsLoadProgress::ProcessPendingEvents() {
    // Runs pending events so the bar and text repaint during a long load.
    QCoreApplication::processEvents();
}
