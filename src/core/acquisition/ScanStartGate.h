#pragma once

#include <QObject>

// The one gate the windows that start a scan pass (calibration, logging ranges): while one of
// them starts a scan, the others keep their start commands off and stop their live redraw;
// a start of all calibration ranges also ends the logging run. Each window tells the gate when
// its start begins and ends, and follows the others' starts through the two signals (ignoring
// its own, told by `starter`).
class TScanStartGate : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void Begin(const QObject* starter, bool allRanges) { emit StartBegins(starter, allRanges); }
    void End(const QObject* starter) { emit StartEnds(starter); }

signals:
    void StartBegins(const QObject* starter, bool allRanges);
    void StartEnds(const QObject* starter);
};
