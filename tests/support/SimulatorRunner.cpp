#include "SimulatorRunner.h"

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
