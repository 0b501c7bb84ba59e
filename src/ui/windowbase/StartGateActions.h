#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

#include <functional>

class QAction;
class QTimer;
class TScanStartGate;

// A window's start actions at the instrument's start gate. While another window's start runs,
// the actions are off and the window's live redraw stops (after `otherBegins`, told whether the
// other start takes all ranges); they come back when it ends. The window's own start passes the
// gate with a Pass, which keeps the actions off meanwhile.
class TStartGateActions : public QObject {
    Q_OBJECT
public:
    TStartGateActions(TScanStartGate& gate, QObject* window, QList<QAction*> starts, QTimer* redraw,
                      std::function<void(bool allRanges)> otherBegins = {});

    // The window's own start, from construction to destruction (an exception included).
    class Pass {
    public:
        Pass(TStartGateActions& actions, bool allRanges);
        ~Pass();
        Pass(const Pass&) = delete;
        Pass& operator=(const Pass&) = delete;

    private:
        TStartGateActions& actions_;
    };

private:
    void Enable(bool enabled);

    TScanStartGate& gate_;
    QObject* window_;
    QList<QPointer<QAction>> starts_;
};
