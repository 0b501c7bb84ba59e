#include "core/alarms/GasAlarms.h"

#include "core/alarms/AlarmLog.h"
#include "core/message/MessageService.h"

#include <QDir>

TGasAlarms::TGasAlarms(QString logPath, QObject* parent)
    : QObject(parent), logPath_(std::move(logPath)), checkTimer_(this),
      clock_([] { return QDateTime::currentDateTime(); }) {
    checkTimer_.setInterval(1000);
    connect(&checkTimer_, &QTimer::timeout, this, &TGasAlarms::CheckNoData);
}

void TGasAlarms::SetRunningSource(std::function<bool()> running) {
    running_ = std::move(running);
}

void TGasAlarms::SetClock(std::function<QDateTime()> clock) {
    clock_ = std::move(clock);
}

void TGasAlarms::StartChecking() {
    checkTimer_.start();
}

void TGasAlarms::StopChecking() {
    checkTimer_.stop();
}

void TGasAlarms::SetThresholds(const TAlarmThresholds& thresholds) {
    monitor_.SetThresholds(thresholds);
}

void TGasAlarms::Take(const TCycleRecord& record) {
    if (record.Passes != lastPasses_) {
        lastPasses_ = record.Passes;
        TakeCycle(record.Time);
    }
    TCompositionOutput::Take(record);
}

void TGasAlarms::TakeComposition(const TGasComposition& composition) {
    const bool blindBefore = !monitor_.BlindLevels().empty();
    const std::vector<TAlarmTransition> transitions = monitor_.TakeComposition(composition);
    Record(transitions);
    // Blind levels are not transitions: nothing goes to the log, the list shows them.
    if (transitions.empty() && (blindBefore || !monitor_.BlindLevels().empty()))
        emit AlarmsChanged();
}

void TGasAlarms::TakeCycle(const QDateTime& time) {
    lastData_ = time;
    Record(monitor_.TakeCycle(time));
}

void TGasAlarms::CheckNoData() {
    const QDateTime now = clock_();
    const bool running = running_ && running_();
    if (running && !wasRunning_) {
        // A new run: its silence counts from now.
        lastData_ = now;
    } else if (!running && wasRunning_) {
        // No run, no missing data: the "no data" alarm clears as if a cycle had come.
        Record(monitor_.TakeCycle(now));
    }
    wasRunning_ = running;
    if (running)
        Record(monitor_.CheckNoData(now, true, lastData_));
}

void TGasAlarms::Acknowledge(int index) {
    Record(monitor_.Acknowledge(index, clock_()));
}

void TGasAlarms::AcknowledgeAll() {
    Record(monitor_.AcknowledgeAll(clock_()));
}

void TGasAlarms::Record(const std::vector<TAlarmTransition>& transitions) {
    if (transitions.empty())
        return;
    bool written = true;
    for (const TAlarmTransition& transition : transitions)
        written = AppendAlarmLog(logPath_, AlarmLogLine(transition)) && written;
    if (written) {
        logFailureShown_ = false;
    } else if (!logFailureShown_) {
        // Once until a line reaches the file again, so a full disk does not bury the operator.
        logFailureShown_ = true;
        ShowError(QStringLiteral("Журнал тревог"),
                  QStringLiteral("Не удалось записать тревогу в файл %1.")
                      .arg(QDir::toNativeSeparators(logPath_)));
    }
    emit AlarmsChanged();
}
