#include "ui/windowbase/MidiChildForm.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QChildEvent>
#include <QKeyEvent>
#include <QKeySequence>

TMidiChildForm::TMidiChildForm(int settingsPage, QWidget* parent)
    : QWidget(parent), settingsPage_(settingsPage) {
    installEventFilter(this);
}

void TMidiChildForm::TakeTypedValues() {
    for (QAbstractSpinBox* spin : findChildren<QAbstractSpinBox*>())
        spin->interpretText();
}

QAction* TMidiChildForm::ActionForKey(const QKeyEvent* event) const {
    const QKeySequence pressed(event->keyCombination());
    // The window's own actions, then those of the main window (Ctrl+Z, Ctrl+X of the null line
    // reach the main window's commands from inside any child window's editor).
    QList<QAction*> candidates = actions();
    if (QWidget* top = window(); top && top != this)
        candidates += top->actions();
    for (QAction* action : std::as_const(candidates)) {
        if (!action->isEnabled())
            continue;
        for (const QKeySequence& shortcut : action->shortcuts()) {
            if (shortcut.matches(pressed) == QKeySequence::ExactMatch)
                return action;
        }
    }
    return nullptr;
}

// An editor asks for the key first (ShortcutOverride) and takes its own keys: copy, select all,
// undo, cut. Where the window has an action on that key, the override is refused, so the key
// goes on as a shortcut and reaches the action.
bool TMidiChildForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ChildAdded) {
        WatchEditors(static_cast<QChildEvent*>(event)->child());
    } else if (event->type() == QEvent::KeyPress && keyPreview_ &&
               keyPreview_(watched, static_cast<QKeyEvent*>(event))) {
        return true;
    } else if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (ActionForKey(key)) {
            key->ignore();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Editors may be created deep inside panels after the window itself: every widget added anywhere
// below the window is watched as it arrives, and watches its own children in turn.
void TMidiChildForm::WatchEditors(QObject* root) {
    if (!root || !root->isWidgetType())
        return;
    if (root != this)
        root->installEventFilter(this);
    for (QObject* child : root->children())
        WatchEditors(child);
}
