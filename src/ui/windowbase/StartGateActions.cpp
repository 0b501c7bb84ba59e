/*
 * Lets a window's start actions follow the shared scan start gate. The constructor reacts only to
 * starts by other windows: it switches the actions off and stops the redraw timer, then switches
 * them back on at the end. The window's own start goes through Pass instead, so the gate sees
 * Begin and End in pairs even when the start throws.
 */
#include "ui/windowbase/StartGateActions.h"

#include "core/acquisition/ScanStartGate.h"

#include <QAction>
#include <QTimer>

TStartGateActions::TStartGateActions(TScanStartGate& gate, QObject* window, QList<QAction*> starts,
                                     QTimer* redraw,
                                     std::function<void(bool allRanges)> otherBegins)
    : QObject(window), gate_(gate), window_(window) {
    // Each action is held as a QPointer, so Enable skips an action that was deleted before this
    // object.
    for (QAction* action : starts)
        starts_.append(action);
    connect(&gate_, &TScanStartGate::StartBegins, this,
            [this, redraw, otherBegins = std::move(otherBegins)](const QObject* starter,
                                                                 bool allRanges) {
                // The window's own start is left alone here, because its Pass has already disabled
                // the actions and owns the restore.
                if (starter == window_)
                    return;
                if (otherBegins)
                    otherBegins(allRanges);
                Enable(false);
                redraw->stop();
            });
    connect(&gate_, &TScanStartGate::StartEnds, this, [this](const QObject* starter) {
        if (starter != window_)
            Enable(true);
    });
}

void TStartGateActions::Enable(bool enabled) {
    for (QAction* action : std::as_const(starts_)) {
        if (action)
            action->setEnabled(enabled);
    }
}

TStartGateActions::Pass::Pass(TStartGateActions& actions, bool allRanges) : actions_(actions) {
    actions_.Enable(false);
    actions_.gate_.Begin(actions_.window_, allRanges);
}

// Enabling before End means the actions are usable again by the time other windows hear StartEnds.
TStartGateActions::Pass::~Pass() {
    actions_.Enable(true);
    actions_.gate_.End(actions_.window_);
}
