#pragma once

// For the window tests and benchmarks only (they link the windows): the whole program on the
// simulated board, in the working folder the test has made.

#include "SimulatorRunner.h"
#include "core/message/MessageService.h"
#include "core/shell/Instrument.h"
#include "ui/shell/MainWindow.h"

#include <QString>
#include <QStringList>

// The simulator of this build (started with `boardOptions`), the boxes recorded, and the main
// window. Start() shows the window and waits for its start-up, forgets the boxes of that
// start-up (the missing files of a fresh folder) and puts the link on the simulator's port.
class ProgramOnBoard {
public:
    explicit ProgramOnBoard(const QStringList& boardOptions = {}) : board(boardOptions) {}
    // The simulator's messages go to the file `boardLog`.
    ProgramOnBoard(const QStringList& boardOptions, const QString& boardLog)
        : board(boardOptions, boardLog) {}
    ProgramOnBoard(const ProgramOnBoard&) = delete;
    ProgramOnBoard& operator=(const ProgramOnBoard&) = delete;

    // False, with the reason in Failure(), when the simulator or the start-up did not run.
    bool Start() {
        if (!board.Started()) {
            failure_ = QStringLiteral("simulator: ") + board.ErrorText();
            return false;
        }
        main.show();
        if (!main.StartupDone()) {
            failure_ = QStringLiteral("the program did not start");
            return false;
        }
        boxes.recorder.boxes.clear();
        main.Instrument().Link.SetPortName(board.PortName());
        return true;
    }
    const QString& Failure() const { return failure_; }

    SimulatorRunner board;
    ScopedMessageRecorder boxes;
    TMainMidiForm main;

private:
    QString failure_;
};
