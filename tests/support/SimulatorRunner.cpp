/*
 * Starts the simulator program through the launcher and pauses or resumes its process with SIGSTOP
 * and SIGCONT; frozen_ tells Stop and the destructor to thaw first.
 */
#include "SimulatorRunner.h"

#include <csignal>

#include <signal.h>

SimulatorRunner::SimulatorRunner(const QStringList& options) : launcher_(options) {
    launcher_.SetProgram(QStringLiteral(DIRON_SIM_PATH));
    started_ = launcher_.Start();
}

SimulatorRunner::SimulatorRunner(const QStringList& options, const QString& errorFile)
    : launcher_(options) {
    launcher_.SetProgram(QStringLiteral(DIRON_SIM_PATH));
    launcher_.SetErrorFile(errorFile);
    started_ = launcher_.Start();
}

SimulatorRunner::~SimulatorRunner() {
    // A frozen process is let go on before launcher_ is destroyed.
    Thaw();
}

void SimulatorRunner::Stop() {
    Thaw();
    launcher_.Stop();
}

bool SimulatorRunner::Freeze() {
    const qint64 pid = launcher_.ProcessId();
    if (pid <= 0 || ::kill(pid_t(pid), SIGSTOP) != 0)
        return false;
    frozen_ = true;
    return true;
}

bool SimulatorRunner::Thaw() {
    if (!frozen_)
        return true;
    // Cleared before signalling, so a failed SIGCONT is not tried again.
    frozen_ = false;
    const qint64 pid = launcher_.ProcessId();
    return pid > 0 && ::kill(pid_t(pid), SIGCONT) == 0;
}
