/*
 * Appends one UTF-8 line with a newline to the alarm log and forces it to the disk.
 */
#include "core/alarms/AlarmLog.h"

#include "core/files/FileSync.h"

#include <QFile>

bool AppendAlarmLog(const QString& path, const QString& line) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray bytes = line.toUtf8() + '\n';
    return file.write(bytes) == bytes.size() && SyncFileToDisk(file);
}
