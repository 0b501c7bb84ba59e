#pragma once

#include "core/alarms/AlarmMonitor.h"

#include <QString>
#include <QStringList>

// The alarm thresholds are kept with the settings window's values, in its form file
// (SetupForm.cfg), section [AlarmThresholds]:
//   TotalGasHighPercent=5
//   NoDataSeconds=60
//   H2S.Low=10
//   H2S.High=20
// Numbers with a decimal point whatever the locale. A missing file, section or entry keeps the
// default; an unreadable or negative number too.

// The gases the settings offer levels for, in the order of the gas library.
QStringList AlarmGasNames();

TAlarmThresholds LoadAlarmThresholds(const QString& path);
// Writes the section and flushes the file; false when it could not be written.
bool SaveAlarmThresholds(const QString& path, const TAlarmThresholds& thresholds);
