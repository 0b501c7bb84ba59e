#pragma once

#include <span>

// The command buttons of the settings window, one row each: the page and the group box that
// hold the button, the button's name, and the name of the action it runs. A button's name is
// its window's word (Power, Calibr, Karot, Main, Null) followed by the action's name; the
// action is a child of that window. The rows stand in the order of the pages and, within a
// page, in the order the buttons are shown.
struct TSettingsCommandButton {
    int Page;
    const char* Group;
    const char* Button;
    const char* Action;
};

std::span<const TSettingsCommandButton> SettingsCommandButtons();
