#pragma once

#include "ui/shell/FormStorage.h"

#include <QList>
#include <QString>

#include <functional>

class QAction;
class QMenu;
class QWidget;

// Actions a child window puts into one of the main window's menus: inserted before Before (at
// the end when null), and the menu enabled. An action may be a separator.
struct TMenuEntries {
    QMenu* Menu = nullptr;
    QList<QAction*> Actions{};
    QAction* Before = nullptr;
};

// One child window of the program as start-up makes it, in the table of the wiring
// (TChildWindowWiring::Rows), whose order is the start-up order: a window may use only those
// created before it, and none talks to the board while it is created.
struct TChildWindowRow {
    // What the splash window says before the window is created; empty: nothing new.
    QString SplashText{};
    // Makes the window with what it needs (the instrument, the main window's status panels and
    // scan commands, the windows made before it).
    std::function<QWidget*()> Create{};
    // Its form file: placement and stored controls.
    FormStorage Storage{};
    // Once it stands in the MDI area: its entries in the main window's menus, its own commands
    // and the entry that brings it up. May be empty.
    std::function<QList<TMenuEntries>(QWidget*)> Menus{};
    // Then what it hands to or takes from the windows made before it. May be empty.
    std::function<void(QWidget*)> Wire{};
    // Its places in the fixed orders of showing (the last one shown ends up in front) and of
    // destruction at shutdown; unranked windows come after the ranked, in creation order.
    int ShowRank = -1;
    int DestroyRank = -1;
    // Left unshown while its form file does not have it (a new working folder): it opens from
    // its menu entry, and from then on comes back as it was left.
    bool HiddenUntilOpened = false;
};
