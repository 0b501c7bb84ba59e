#pragma once

#include <QString>

// alarms.log in the working folder: every transition of an alarm, one line each, pushed to the
// disk as it is written. False when the line could not be written or synced.
bool AppendAlarmLog(const QString& path, const QString& line);
