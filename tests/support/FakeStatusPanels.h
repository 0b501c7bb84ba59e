#pragma once

#include "ui/windowbase/MainStatusPanels.h"

#include <QProgressBar>
#include <QString>
#include <QStringList>

#include <functional>

// The main window's status areas, kept as plain texts, for window tests without a main window.
// Panels outside the bars read empty and take no text, as the main window's do.
class FakeStatusPanels : public MainStatusPanels {
public:
    void SetStatusBar2Text(int panel, const QString& text) override {
        if (panel >= 0 && panel < kStatusBar2PanelCount)
            bar2[panel] = text;
        if (panel == kScanTextPanel) {
            scanTexts.append(text);
            if (onScanText)
                onScanText(text);
        }
    }
    QString StatusBar2Text(int panel) const override {
        return panel >= 0 && panel < kStatusBar2PanelCount ? bar2[panel] : QString();
    }
    void SetStatusText(int panel, const QString& text) override {
        if (panel >= 0 && panel < kStatusPanelCount)
            status[panel] = text;
    }
    QString StatusText(int panel) const override {
        return panel >= 0 && panel < kStatusPanelCount ? status[panel] : QString();
    }
    QProgressBar* ProgressBar() override { return &progress; }

    QString bar2[kStatusBar2PanelCount];
    QString status[kStatusPanelCount];
    // Every text the scan text panel showed, in order.
    QStringList scanTexts;
    // Runs after each of them, as the events that the program lets through after setting it.
    std::function<void(const QString&)> onScanText;
    QProgressBar progress;
};
