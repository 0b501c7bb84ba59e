#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT (a desktop logout, Ctrl+C in a terminal) into the ShutdownRequested
// signal on the main thread, so that the program closes its main window and runs the normal
// shutdown instead of dying with unsaved tables and placements. Message boxes that stand are
// closed first with their safe answers (MessageService::CloseAllBoxes): nobody may be there to
// answer them, and the system would kill a program that waits. On systems without POSIX signals
// it does nothing. One instance at a time; the previous handlers come back when it is destroyed.
class TShutdownSignals : public QObject {
    Q_OBJECT
public:
    explicit TShutdownSignals(QObject* parent = nullptr);
    ~TShutdownSignals() override;

    // False when the handlers could not be installed.
    bool Active() const { return active_; }

signals:
    void ShutdownRequested();

private:
    void ReadSignal();

    bool active_ = false;
    QSocketNotifier* notifier_ = nullptr;
};
