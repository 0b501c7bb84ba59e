#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Runs diron-sim, the simulated analyser board, as a child process. The simulator keeps a
// symbolic link to its pseudo-terminal in a temporary folder of ours; that link is the port
// name to use, and it stays valid when the simulator cuts the line and opens a new terminal.
// The simulator is stopped when the launcher is destroyed, and ends by itself if we die (on
// Linux when the thread that started it ends: start it from the main thread).
class TSimulatorLauncher {
public:
    // `arguments` go to the simulator after the link option (e.g. "--warm", "--seed", "7").
    explicit TSimulatorLauncher(QStringList arguments = {});
    ~TSimulatorLauncher();
    TSimulatorLauncher(const TSimulatorLauncher&) = delete;
    TSimulatorLauncher& operator=(const TSimulatorLauncher&) = delete;

    // The simulator beside our own executable, else the one on the PATH.
    static QString DefaultProgram();
    void SetProgram(const QString& program) { program_ = program; }
    // The simulator's messages go to this file instead of our own standard error.
    void SetErrorFile(const QString& path);

    // Starts the simulator and waits (up to `timeoutMs`) until it has printed its terminal's
    // path. False with a reason in ErrorText() when it could not be started.
    bool Start(int timeoutMs = 10000);
    // Asks the simulator to end, and kills it if it does not.
    void Stop();
    bool Running() const;
    // The simulator's process id (0 when it is not running).
    qint64 ProcessId() const { return process_.processId(); }

    // The stable port name: the link to the simulator's pseudo-terminal.
    QString PortName() const { return linkPath_; }
    // The pseudo-terminal the simulator opened first (e.g. /dev/pts/4).
    QString DevicePath() const { return devicePath_; }
    QString ErrorText() const { return errorText_; }

private:
    QStringList arguments_;
    QString program_;
    QProcess process_;
    QTemporaryDir folder_;
    QString linkPath_;
    QString devicePath_;
    QString errorText_;
};
