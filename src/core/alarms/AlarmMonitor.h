#pragma once

#include "core/analysis/GasComposition.h"

#include <QDateTime>
#include <QString>

#include <map>
#include <vector>

// Gas alarms, latched as alarm-management practice has them: an alarm that rises stays until the
// operator acknowledges it, even when its condition has gone meanwhile.
//
//   Normal --rises--> ActiveUnacknowledged --acknowledged--> ActiveAcknowledged --clears--> Normal
//                      |  ^
//               clears v  | rises again
//                  ClearedUnacknowledged --acknowledged--> Normal
//
// A level is crossed when the value reaches it (value >= level) and clears only when the value
// falls below the level less the hysteresis (5 % of the level by default), so a value hovering at
// a threshold does not toggle the alarm every cycle.

enum class TAlarmState { Normal, ActiveUnacknowledged, ActiveAcknowledged, ClearedUnacknowledged };
enum class TAlarmLevel { Low, High, NoData };

// The short name of the total-gas alarm and of the "no data" alarm in place of a gas's.
inline const QString kTotalGasAlarmName = QStringLiteral("TG");
inline const QString kNoDataAlarmName = QStringLiteral("нет данных");

struct TGasAlarmLevels {
    double LowPpm = 0.0;  // 0: off
    double HighPpm = 0.0; // 0: off
};

struct TAlarmThresholds {
    std::map<QString, TGasAlarmLevels> Gases; // by the gas's short name
    double TotalGasHighPercent = 5.0;         // 0: off
    int NoDataSeconds = 60;                   // 0: off
    double Hysteresis = 0.05;                 // fraction of the level

    // Total gas high 5 %, H2S 10 / 20 ppm (advisory: air alone puts about 650 ppm of apparent
    // H2S on m/z 34), "no data" after 60 s.
    static TAlarmThresholds Defaults();
};

struct TAlarm {
    QString Gas; // a gas's short name, kTotalGasAlarmName or kNoDataAlarmName
    TAlarmLevel Level = TAlarmLevel::High;
    double Threshold = 0.0; // ppm, % for total gas, seconds for no data
    double Value = 0.0;     // the last value that changed the state
    TAlarmState State = TAlarmState::Normal;
    QDateTime Raised;
    QDateTime Acknowledged;
};

// A gas level the current detection limit makes blind: a gas below its limit counts as 0, so a
// level under the limit cannot be reached by any amount the analysis can tell from none.
struct TBlindLevel {
    QString Gas;
    TAlarmLevel Level = TAlarmLevel::Low;
    double Threshold = 0.0;      // ppm
    double DetectionLimit = 0.0; // ppm, of the last composition
};

struct TAlarmTransition {
    QDateTime Time;
    QString Gas;
    TAlarmLevel Level = TAlarmLevel::High;
    double Value = 0.0;
    TAlarmState State = TAlarmState::Normal; // the new state
};

class TAlarmMonitor {
public:
    explicit TAlarmMonitor(TAlarmThresholds thresholds = TAlarmThresholds::Defaults());

    void SetThresholds(const TAlarmThresholds& thresholds);
    const TAlarmThresholds& Thresholds() const { return thresholds_; }

    // One cycle's composition: every gas level and total gas against its value. A gas not
    // measured leaves its alarms as they are; below its detection limit it counts as 0. The
    // blind levels follow the composition's detection limits.
    std::vector<TAlarmTransition> TakeComposition(const TGasComposition& composition);
    // A completed logging cycle, with or without a composition: the "no data" alarm clears.
    std::vector<TAlarmTransition> TakeCycle(const QDateTime& now);
    // The "no data" check, called every second or so: during a run, no completed cycle for the
    // set time since lastData (the last cycle, or the run's start) raises it.
    std::vector<TAlarmTransition> CheckNoData(const QDateTime& now, bool running,
                                              const QDateTime& lastData);
    // Acknowledges the alarm at index of Alarms() (nothing when it needs none).
    std::vector<TAlarmTransition> Acknowledge(int index, const QDateTime& now);
    std::vector<TAlarmTransition> AcknowledgeAll(const QDateTime& now);

    // Every alarm that has been raised in this run, in the order they first rose.
    const std::vector<TAlarm>& Alarms() const { return alarms_; }
    bool AnyUnacknowledged() const;
    // The gas levels (set, not 0) under the detection limit of the last composition, in the
    // order of the thresholds; a gas not measured has none.
    const std::vector<TBlindLevel>& BlindLevels() const { return blind_; }

private:
    void Judge(const QString& gas, TAlarmLevel level, double threshold, double value,
               const QDateTime& now, std::vector<TAlarmTransition>& out);
    TAlarm* Find(const QString& gas, TAlarmLevel level);
    void AcknowledgeOne(TAlarm& alarm, const QDateTime& now, std::vector<TAlarmTransition>& out);

    TAlarmThresholds thresholds_;
    std::vector<TAlarm> alarms_;
    std::vector<TBlindLevel> blind_;
};

// "низкий", "высокий", "нет данных"
QString AlarmLevelText(TAlarmLevel level);
// "норма", "активна, не квитирована", "активна, квитирована", "снята, не квитирована"
QString AlarmStateText(TAlarmState state);
// What the alarm list says of a level the detection limit makes blind.
inline const QString kBlindLevelText = QStringLiteral("порог ниже предела обнаружения");
// One line of alarms.log: ISO time with offset, gas, level, value, new state, tab-separated.
QString AlarmLogLine(const TAlarmTransition& transition);
