#pragma once

#include "ui/shell/MainStatusPanels.h"

#include <QProgressBar>
#include <QString>

// The main window's status areas, kept as plain texts, for window tests without a main window.
class FakeStatusPanels : public MainStatusPanels {
public:
    void SetStatusBar2Text(int panel, const QString& text) override { bar2[panel] = text; }
    QString StatusBar2Text(int panel) const override { return bar2[panel]; }
    void SetStatusText(int panel, const QString& text) override { status[panel] = text; }
    QString StatusText(int panel) const override { return status[panel]; }
    QProgressBar* ProgressBar() override { return &progress; }

    QString bar2[6];
    QString status[7];
    QProgressBar progress;
};
