/*
 * Keeps the state of each alarm and turns readings, cycle ticks and elapsed silence into state
 * transitions, which each entry point returns as a vector. Judge is the one place where a reading
 * changes an alarm. It raises an alarm on crossing its threshold and clears an active one only
 * below the threshold lowered by the hysteresis. AcknowledgeOne does the operator's side. An alarm
 * enters alarms_ on its first transition, and Acknowledge addresses it there by index.
 */
#include "core/alarms/AlarmMonitor.h"

#include <QLocale>

#include <cmath>
#include <utility>

TAlarmThresholds TAlarmThresholds::Defaults() {
    TAlarmThresholds t;
    // Only H2S gets default levels; the other fields keep what TAlarmThresholds initialises them
    // to.
    t.Gases[QStringLiteral("H2S")] = {10.0, 20.0};
    return t;
}

TAlarmMonitor::TAlarmMonitor(TAlarmThresholds thresholds) : thresholds_(std::move(thresholds)) {}

void TAlarmMonitor::SetThresholds(const TAlarmThresholds& thresholds) {
    thresholds_ = thresholds;
}

TAlarm* TAlarmMonitor::Find(const QString& gas, TAlarmLevel level) {
    for (TAlarm& alarm : alarms_) {
        if (alarm.Gas == gas && alarm.Level == level)
            return &alarm;
    }
    return nullptr;
}

void TAlarmMonitor::Judge(const QString& gas, TAlarmLevel level, double threshold, double value,
                          const QDateTime& now, std::vector<TAlarmTransition>& out) {
    // A threshold of zero or below, or NaN, switches the level off; a non-finite value changes
    // nothing.
    if (!(threshold > 0.0) || !std::isfinite(value))
        return;
    TAlarm* alarm = Find(gas, level);
    const TAlarmState before = alarm ? alarm->State : TAlarmState::Normal;
    const bool active =
        before == TAlarmState::ActiveUnacknowledged || before == TAlarmState::ActiveAcknowledged;
    const bool crossed = value >= threshold;
    // Hysteresis band: with threshold 20 and Hysteresis 0.1 the alarm rises at 20 and clears only
    // below 18.
    const bool cleared = value < threshold * (1.0 - thresholds_.Hysteresis);

    TAlarmState after = before;
    // ClearedUnacknowledged does not count as active, so a new crossing raises the alarm again
    // straight from there.
    if (!active && crossed)
        after = TAlarmState::ActiveUnacknowledged;
    else if (before == TAlarmState::ActiveUnacknowledged && cleared)
        after = TAlarmState::ClearedUnacknowledged;
    else if (before == TAlarmState::ActiveAcknowledged && cleared)
        after = TAlarmState::Normal;
    if (after == before)
        return;

    // The alarm is first stored with its old state, which is overwritten just below.
    if (!alarm) {
        alarms_.push_back(TAlarm{gas, level, threshold, value, before, {}, {}});
        alarm = &alarms_.back();
    }
    alarm->Threshold = threshold;
    alarm->Value = value;
    alarm->State = after;
    // Raised and Acknowledged are reset only on a fresh rise, not on a clearing.
    if (after == TAlarmState::ActiveUnacknowledged && !active) {
        alarm->Raised = now;
        alarm->Acknowledged = QDateTime();
    }
    out.push_back({now, gas, level, value, after});
}

std::vector<TAlarmTransition> TAlarmMonitor::TakeComposition(const TGasComposition& composition) {
    std::vector<TAlarmTransition> out;
    const QDateTime now = composition.Time;
    // blind_ is rebuilt from scratch by each composition.
    blind_.clear();
    for (const auto& [gas, levels] : thresholds_.Gases) {
        const TGasValue* value = composition.Find(gas);
        if (!value || value->State == TGasState::NotMeasured)
            continue;
        // Any state other than Measured and NotMeasured counts as 0 ppm, which can clear an alarm
        // but never raise one with a positive threshold.
        const double ppm = value->State == TGasState::Measured ? value->Ppm : 0.0;
        Judge(gas, TAlarmLevel::Low, levels.LowPpm, ppm, now, out);
        Judge(gas, TAlarmLevel::High, levels.HighPpm, ppm, now, out);
        for (const auto& [level, threshold] :
             {std::pair{TAlarmLevel::Low, levels.LowPpm}, {TAlarmLevel::High, levels.HighPpm}}) {
            // Thresholds set below the detection limit reported for the gas are collected in
            // blind_.
            if (threshold > 0.0 && threshold < value->DetectionLimit)
                blind_.push_back({gas, level, threshold, value->DetectionLimit});
        }
    }
    // The total gas has a High level only, judged in percent rather than ppm.
    if (composition.TotalGasValid) {
        Judge(kTotalGasAlarmName, TAlarmLevel::High, thresholds_.TotalGasHighPercent,
              composition.TotalGasPercent, now, out);
    }
    return out;
}

std::vector<TAlarmTransition> TAlarmMonitor::TakeCycle(const QDateTime& now) {
    std::vector<TAlarmTransition> out;
    // A cycle is judged as value 0 against the no-data threshold. It never raises the alarm, and
    // while Hysteresis is below 1 it clears an active one.
    Judge(kNoDataAlarmName, TAlarmLevel::NoData, double(thresholds_.NoDataSeconds), 0.0, now, out);
    return out;
}

std::vector<TAlarmTransition> TAlarmMonitor::CheckNoData(const QDateTime& now, bool running,
                                                         const QDateTime& lastData) {
    std::vector<TAlarmTransition> out;
    if (!running || !lastData.isValid())
        return out;
    // Seconds since the last data: 95000 ms gives 95.0.
    const double silent = double(lastData.msecsTo(now)) / 1000.0;
    TAlarm* alarm = Find(kNoDataAlarmName, TAlarmLevel::NoData);
    const bool active = alarm && (alarm->State == TAlarmState::ActiveUnacknowledged ||
                                  alarm->State == TAlarmState::ActiveAcknowledged);
    // Only the rise is decided here; a cycle's data clears it.
    if (!active && silent >= double(thresholds_.NoDataSeconds))
        Judge(kNoDataAlarmName, TAlarmLevel::NoData, double(thresholds_.NoDataSeconds), silent, now,
              out);
    return out;
}

void TAlarmMonitor::AcknowledgeOne(TAlarm& alarm, const QDateTime& now,
                                   std::vector<TAlarmTransition>& out) {
    // Acknowledging an active alarm keeps it active, acknowledging a cleared one returns it to
    // Normal, and any other state gives no transition.
    if (alarm.State == TAlarmState::ActiveUnacknowledged)
        alarm.State = TAlarmState::ActiveAcknowledged;
    else if (alarm.State == TAlarmState::ClearedUnacknowledged)
        alarm.State = TAlarmState::Normal;
    else
        return;
    alarm.Acknowledged = now;
    out.push_back({now, alarm.Gas, alarm.Level, alarm.Value, alarm.State});
}

std::vector<TAlarmTransition> TAlarmMonitor::Acknowledge(int index, const QDateTime& now) {
    std::vector<TAlarmTransition> out;
    // An index out of range is ignored and yields no transition.
    if (index >= 0 && index < int(alarms_.size()))
        AcknowledgeOne(alarms_[size_t(index)], now, out);
    return out;
}

std::vector<TAlarmTransition> TAlarmMonitor::AcknowledgeAll(const QDateTime& now) {
    std::vector<TAlarmTransition> out;
    for (TAlarm& alarm : alarms_)
        AcknowledgeOne(alarm, now, out);
    return out;
}

bool TAlarmMonitor::AnyUnacknowledged() const {
    for (const TAlarm& alarm : alarms_) {
        if (alarm.State == TAlarmState::ActiveUnacknowledged ||
            alarm.State == TAlarmState::ClearedUnacknowledged)
            return true;
    }
    return false;
}

QString AlarmLevelText(TAlarmLevel level) {
    switch (level) {
    case TAlarmLevel::Low:
        return QStringLiteral("низкий");
    case TAlarmLevel::High:
        return QStringLiteral("высокий");
    case TAlarmLevel::NoData:
        return QStringLiteral("нет данных");
    }
    return QString();
}

QString AlarmStateText(TAlarmState state) {
    switch (state) {
    case TAlarmState::Normal:
        return QStringLiteral("норма");
    case TAlarmState::ActiveUnacknowledged:
        return QStringLiteral("активна, не квитирована");
    case TAlarmState::ActiveAcknowledged:
        return QStringLiteral("активна, квитирована");
    case TAlarmState::ClearedUnacknowledged:
        return QStringLiteral("снята, не квитирована");
    }
    return QString();
}

QString AlarmLogLine(const TAlarmTransition& t) {
    // The time is written in ISO form with its own UTC offset. The fields are tab-separated, and
    // the value has up to six significant digits.
    return QStringLiteral("%1\t%2\t%3\t%4\t%5")
        .arg(t.Time.toOffsetFromUtc(t.Time.offsetFromUtc()).toString(Qt::ISODate), t.Gas,
             AlarmLevelText(t.Level), QString::number(t.Value, 'g', 6), AlarmStateText(t.State));
}
