#pragma once

#include "core/alarms/AlarmMonitor.h"
#include "core/analysis/CompositionOutput.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>

#include <functional>

// The program's gas alarms: takes every cycle's record, checks every second during a logging run
// that completed cycles keep coming ("no data"), appends every transition to alarms.log and tells
// the windows (AlarmsChanged). Main thread only.
//
// A cycle's record counts as a completed cycle (TakeCycle, whatever the gas analysis makes of it)
// only when the board has reported at least one complete pass since the record before: the cycle
// timer keeps ticking when the board falls silent or the line is lost, and such a cycle only
// repeats old values. A composition alone is not a cycle. Whether a run is going comes from a
// callback (the logging run's state); the run's start is the first check that finds it going. When
// the run stops, the "no data" condition ends with it.
class TGasAlarms : public QObject, public TCompositionOutput {
    Q_OBJECT
public:
    // logPath: alarms.log in the working folder.
    explicit TGasAlarms(QString logPath, QObject* parent = nullptr);

    void SetRunningSource(std::function<bool()> running);
    // The clock of the checks and acknowledgements (the system clock unless a test sets one).
    void SetClock(std::function<QDateTime()> clock);
    // Starts or stops the check every second.
    void StartChecking();
    void StopChecking();
    QTimer& CheckTimer() { return checkTimer_; }

    void SetThresholds(const TAlarmThresholds& thresholds);
    const TAlarmThresholds& Thresholds() const { return monitor_.Thresholds(); }

    // A cycle's record: first the cycle (when it brings new data), then its composition.
    void Take(const TCycleRecord& record) override;
    void TakeComposition(const TGasComposition& composition) override;
    // A logging cycle completed at `time` with new data from the board.
    void TakeCycle(const QDateTime& time);
    // One "no data" check at the clock's time.
    void CheckNoData();
    // Acknowledges the alarm at index of Alarms(), or all of them.
    void Acknowledge(int index);
    void AcknowledgeAll();

    const std::vector<TAlarm>& Alarms() const { return monitor_.Alarms(); }
    // The levels the last composition's detection limits make blind (AlarmsChanged tells of
    // them too).
    const std::vector<TBlindLevel>& BlindLevels() const { return monitor_.BlindLevels(); }
    bool AnyUnacknowledged() const { return monitor_.AnyUnacknowledged(); }
    const QString& LogPath() const { return logPath_; }

signals:
    // Some alarm changed its state (after its line has been appended to the log), or blind
    // levels were found.
    void AlarmsChanged();

private:
    void Record(const std::vector<TAlarmTransition>& transitions);

    QString logPath_;
    TAlarmMonitor monitor_;
    QTimer checkTimer_;
    std::function<bool()> running_;
    std::function<QDateTime()> clock_;
    bool wasRunning_ = false;
    quint64 lastPasses_ = 0; // the board's pass count of the last record that was a cycle
    QDateTime lastData_;
    bool logFailureShown_ = false;
};
