#pragma once

#include <QByteArray>
#include <QString>

// Writes a test's input file whole (the test ends at once when it cannot).
void WriteFile(const QString& path, const QByteArray& bytes);
// A file's bytes, or `missing` when it cannot be read.
QByteArray ReadFile(const QString& path, const QByteArray& missing = QByteArray("(missing)"));
