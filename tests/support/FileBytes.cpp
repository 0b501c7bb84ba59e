/*
 * Reads and writes test files whole: a failed or short write ends the run through qFatal, and a
 * failed read gives back the caller's marker.
 */
#include "FileBytes.h"

#include <QFile>

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

QByteArray ReadFile(const QString& path, const QByteArray& missing) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : missing;
}
