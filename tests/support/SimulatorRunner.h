#pragma once

#include "core/simulation/SimulatorLauncher.h"

#include <QString>
#include <QStringList>

// Runs the simulated board (the diron-sim of this build) for a test: the options go to the
// simulator (e.g. {"--warm", "--seed", "7", "--late", "1"}); PortName() is the port to give the
// device link; the simulator stops when the runner is destroyed (thawed first when frozen).
class SimulatorRunner {
public:
    explicit SimulatorRunner(const QStringList& options = {});
    // As above, with the simulator's messages (standard error) appended to `errorFile`.
    SimulatorRunner(const QStringList& options, const QString& errorFile);
    ~SimulatorRunner();
    SimulatorRunner(const SimulatorRunner&) = delete;
    SimulatorRunner& operator=(const SimulatorRunner&) = delete;

    bool Started() const { return started_; }
    // The stable link to the simulator's pseudo-terminal (it survives a hang-up and reopen).
    QString PortName() const { return launcher_.PortName(); }
    // The pseudo-terminal the simulator opened first.
    QString DevicePath() const { return launcher_.DevicePath(); }
    QString ErrorText() const { return launcher_.ErrorText(); }
    bool Running() const { return launcher_.Running(); }
    void Stop();
    // The board falls silent and comes back: the simulator is frozen (SIGSTOP) with its terminal
    // still open, so commands reach it and nothing is answered, then let go on (SIGCONT).
    bool Freeze();
    bool Thaw();

private:
    TSimulatorLauncher launcher_;
    bool started_ = false;
    bool frozen_ = false;
};
