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
