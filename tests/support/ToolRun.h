#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// One run of a command-line program of this build, for the tools' tests: its exit code (-1 when
// it did not end normally within a minute), standard output and standard error.
struct TToolRun {
    int ExitCode = -1;
    QByteArray Out;
    QString Err;
};

TToolRun RunProgram(const QString& program, const QStringList& arguments,
                    const QString& workDir = QString());

// Writes a test's input file whole (the test ends at once when it cannot).
void WriteFile(const QString& path, const QByteArray& bytes);
// A file's bytes, or `missing` when it cannot be read.
QByteArray ReadFile(const QString& path, const QByteArray& missing = QByteArray("(missing)"));
