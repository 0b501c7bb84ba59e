/*
 * Holds the working folder in one file-local string; an empty string means the process's current
 * directory, looked up again at each call.
 */
#include "core/files/WorkDir.h"

#include <QDir>

namespace {
QString gWorkDir;
}

void SetWorkDir(const QString& directory) {
    gWorkDir = directory;
}

QString WorkDir() {
    return gWorkDir.isEmpty() ? QDir::currentPath() : gWorkDir;
}

QString WorkFilePath(const QString& fileName) {
    return QDir(WorkDir()).filePath(fileName);
}
