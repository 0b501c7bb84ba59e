/*
 * Runs the simulator as a child process and learns its port. Start stops any earlier run, clears
 * the previous error and device path, and passes the simulator a link path inside this launcher's
 * own temporary folder, followed by the caller's arguments. It then waits for the first output
 * line, which is the pseudo-terminal path. Stop ends the child and is also called by the
 * destructor, so a launcher never outlives its simulator.
 */
#include "core/simulation/SimulatorLauncher.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
const QString kSimulatorName = QStringLiteral("diron-sim");
constexpr int kStopWaitMs = 3000;
} // namespace

TSimulatorLauncher::TSimulatorLauncher(QStringList arguments)
    : arguments_(std::move(arguments)), program_(DefaultProgram()),
      folder_(QDir::tempPath() + QStringLiteral("/diron-sim-XXXXXX")) {
    // The simulator's standard error is forwarded to ours, while its standard output stays
    // readable for the port line; SetErrorFile switches to separate channels instead.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
}

TSimulatorLauncher::~TSimulatorLauncher() {
    Stop();
}

QString TSimulatorLauncher::DefaultProgram() {
    // The application folder is known only once an application object exists; without one, only
    // the PATH is searched.
    if (QCoreApplication::instance() != nullptr) {
        const QFileInfo beside(QDir(QCoreApplication::applicationDirPath()), kSimulatorName);
        if (beside.isExecutable())
            return beside.absoluteFilePath();
    }
    const QString onPath = QStandardPaths::findExecutable(kSimulatorName);
    // If neither place has the simulator, the bare name is kept, so the failure shows up in
    // Start's error text.
    return onPath.isEmpty() ? kSimulatorName : onPath;
}

void TSimulatorLauncher::SetErrorFile(const QString& path) {
    process_.setProcessChannelMode(QProcess::SeparateChannels);
    process_.setStandardErrorFile(path, QIODevice::Append);
}

bool TSimulatorLauncher::Start(int timeoutMs) {
    // A QProcess cannot be started while it is running, so any earlier simulator is ended first.
    Stop();
    errorText_.clear();
    devicePath_.clear();
    if (!folder_.isValid()) {
        errorText_ = QStringLiteral("no temporary folder for the simulator's port: %1")
                         .arg(folder_.errorString());
        return false;
    }
    linkPath_ = folder_.filePath(QStringLiteral("port"));
    QStringList arguments{QStringLiteral("--link"), linkPath_,
                          QStringLiteral("--exit-with-parent")};
    arguments << arguments_;
    // Opened read-only: the simulator is never written to, only its first output line is read.
    process_.start(program_, arguments, QIODevice::ReadOnly);
    if (!process_.waitForStarted(timeoutMs)) {
        errorText_ =
            QStringLiteral("%1 could not be started: %2").arg(program_, process_.errorString());
        return false;
    }
    // The first line of the simulator's output is the path of its pseudo-terminal.
    const QDeadlineTimer deadline(timeoutMs);
    // A simulator that exits without printing fails at once rather than after the whole timeout.
    while (!process_.canReadLine()) {
        if (deadline.hasExpired() || process_.state() != QProcess::Running) {
            errorText_ = QStringLiteral("%1 did not report its port").arg(program_);
            Stop();
            return false;
        }
        // Each wait is bounded to 1 to 100 ms, so it never gets 0 or the -1 that waits forever.
        // With 2500 ms left it waits 100 ms; with 40 ms left it waits 40 ms.
        process_.waitForReadyRead(
            int(qBound<qint64>(qint64(1), deadline.remainingTime(), qint64(100))));
    }
    devicePath_ = QString::fromLocal8Bit(process_.readLine()).trimmed();
    return true;
}

void TSimulatorLauncher::Stop() {
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    // Terminate is tried first, then kill, each waited for up to kStopWaitMs, so Stop can block
    // for about 6 seconds.
    if (!process_.waitForFinished(kStopWaitMs)) {
        process_.kill();
        process_.waitForFinished(kStopWaitMs);
    }
}

bool TSimulatorLauncher::Running() const {
    return process_.state() == QProcess::Running;
}
