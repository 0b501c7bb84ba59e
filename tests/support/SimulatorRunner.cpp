#include "SimulatorRunner.h"

SimulatorRunner::SimulatorRunner(const QStringList& options) : launcher_(options) {
    launcher_.SetProgram(QStringLiteral(DIRON_SIM_PATH));
    started_ = launcher_.Start();
}
