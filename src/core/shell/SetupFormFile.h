#pragma once

#include <QString>

// The settings window's form file in the working folder: besides the window's controls it keeps
// the port, the WITS settings and the alarm thresholds, which others read at start.
inline QString SetupFormFileName() {
    return QStringLiteral("SetupForm.cfg");
}
