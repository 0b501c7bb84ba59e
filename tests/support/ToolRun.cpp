/*
 * Runs a program to its end and gathers its exit code and both outputs.
 */
#include "ToolRun.h"

#include <QProcess>

TToolRun RunProgram(const QString& program, const QStringList& arguments, const QString& workDir) {
    QProcess process;
    if (!workDir.isEmpty())
        process.setWorkingDirectory(workDir);
    process.start(program, arguments);
    TToolRun run;
    // A run still going after 60 s, or ended by a crash, returns ExitCode -1 with empty outputs.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.ExitCode = process.exitCode();
    run.Out = process.readAllStandardOutput();
    run.Err = QString::fromUtf8(process.readAllStandardError());
    return run;
}
