#pragma once

#include "core/link/LinkHealth.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// One frame of an operator's command: what goes to the board and how long each of its attempts
// waits for the reply.
struct TLinkFrame {
    quint8 Unit = 0;
    quint8 Command = 0;
    QByteArray Payload;
    int TimeoutMs = 0;
    int Attempts = 1;
};

// How an operator's command ended.
enum class TCommandOutcome {
    Answered,  // the board answered its last frame
    Refused,   // its last frame could not go out: the port cannot be opened, or the frame is
               // not valid
    Failed,    // its last frame went unanswered after all its attempts, or the port was lost
    Cancelled, // the program is ending: the rest of the command was not sent
};

struct TCommandResult {
    TCommandOutcome Outcome = TCommandOutcome::Failed;
    TLinkFailure Cause = TLinkFailure::None;
    bool Answered() const { return Outcome == TCommandOutcome::Answered; }
};

// A command of the operator as the link queues it: one frame or a sequence of frames that go out
// one after another with nothing between them (no polling request, no other command). The link
// asks for each frame when the one before has ended, so a sequence decides as it goes (the
// loading of points stops at the first block without reply; switching on goes on after a failed
// write).
struct TLinkCommand {
    // Commands of the same name are not queued twice: a second press while the first is pending
    // is refused.
    QString Name;
    // The next frame to send: called with no result for the first frame, then with the result of
    // the frame before (answered or not). No frame: the command has ended, with the outcome of its
    // last frame.
    std::function<std::optional<TLinkFrame>(std::optional<bool> lastAnswered)> Next;
    // Called once when the command has ended: from the event loop, or at once when the pending
    // commands are cancelled. Neither function is called from inside QueueCommand.
    std::function<void(const TCommandResult& result)> Done;
};

// A command of one frame.
TLinkCommand SingleFrameCommand(QString name, TLinkFrame frame,
                                std::function<void(const TCommandResult&)> done);
