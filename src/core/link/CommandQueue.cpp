// The operator's commands queued on the device link: each goes out when the link is free, its
// frames one after another as exchanges of the event loop, and its end is reported from the event
// loop.
#include "core/link/DeviceLink.h"

#include "core/link/ExchangeTiming.h"

#include <QMutexLocker>
#include <QTimer>

TLinkCommand SingleFrameCommand(QString name, TLinkFrame frame,
                                std::function<void(const TCommandResult&)> done) {
    TLinkCommand command;
    command.Name = std::move(name);
    command.Next = [frame = std::move(frame)](std::optional<bool> lastAnswered) {
        return lastAnswered ? std::nullopt : std::optional<TLinkFrame>(frame);
    };
    command.Done = std::move(done);
    return command;
}

bool TDeviceLink::QueueCommand(TLinkCommand command) {
    QMutexLocker lock(&LinkLock);
    if (cancelled_ || CommandPending(command.Name))
        return false;
    queue_.push_back(std::move(command));
    // From the event loop, so that the caller has shown the command as pending before any of its
    // results come; the polling waits meanwhile, as the queue is not empty.
    QTimer::singleShot(0, this, [this] {
        QMutexLocker lock(&LinkLock);
        StartNextCommand();
    });
    return true;
}

bool TDeviceLink::CommandPending(const QString& name) const {
    if (command_ && command_->Name == name)
        return true;
    for (const TLinkCommand& queued : queue_)
        if (queued.Name == name)
            return true;
    return false;
}

void TDeviceLink::StartNextCommand() {
    if (pending_.Active || sendDepth_ > 0 || command_ || queue_.empty() || cancelled_)
        return;
    command_ = std::move(queue_.front());
    queue_.pop_front();
    AdvanceCommand(std::nullopt);
}

void TDeviceLink::AdvanceCommand(std::optional<bool> lastAnswered) {
    if (!command_)
        return;
    std::optional<TLinkFrame> frame;
    if (command_->Next)
        frame = command_->Next(lastAnswered);
    if (!frame) {
        if (!lastAnswered || *lastAnswered) // answered, or nothing to send
            FinishCommand(TCommandOutcome::Answered, TLinkFailure::None);
        else
            FinishCommand(lastCause_ == TLinkFailure::PortUnavailable ||
                                  lastCause_ == TLinkFailure::PortDenied
                              ? TCommandOutcome::Refused
                              : TCommandOutcome::Failed,
                          lastCause_);
        return;
    }

    const int length = txFrame_.Build(frame->Unit, frame->Command,
                                      reinterpret_cast<const unsigned char*>(frame->Payload.data()),
                                      unsigned(frame->Payload.size()), true);
    if (length < 0) {
        // Not a frame the board takes (its payload is too long): nothing goes out.
        FinishCommand(TCommandOutcome::Refused, TLinkFailure::None);
        return;
    }
    pending_.Active = true;
    pending_.OfCommand = true;
    pending_.AttemptMs = AttemptTimeMs(length, frame->TimeoutMs, frame->Command);
    pending_.Attempt = 1;
    pending_.Attempts = qMax(1, frame->Attempts);
    pending_.Started = QDateTime::currentDateTime();
    pending_.Done = [this](bool answered) { AdvanceCommand(answered); };
    ++counters_.Exchanges;
    StartAttempt();
}

void TDeviceLink::FinishCommand(TCommandOutcome outcome, TLinkFailure cause) {
    TLinkCommand finished = std::move(*command_);
    command_.reset();
    if (finished.Done) {
        // From the event loop: the caller may show a message box, which must not run inside the
        // port's notification.
        const TCommandResult result{outcome, cause};
        QTimer::singleShot(0, this, [done = std::move(finished.Done), result] { done(result); });
    }
    // The next command, if any, follows at once; the polling waits for the queue to empty.
    StartNextCommand();
}

void TDeviceLink::CancelCommands() {
    QMutexLocker lock(&LinkLock);
    cancelled_ = true;
    std::deque<TLinkCommand> ended;
    if (command_) {
        ended.push_back(std::move(*command_));
        command_.reset();
        if (pending_.Active && pending_.OfCommand) {
            // The frame under way is given up: no retry, and its reply is nobody's.
            attemptTimer_.stop();
            pollTimer_.stop();
            pending_ = TPending{};
        }
    }
    for (TLinkCommand& queued : queue_)
        ended.push_back(std::move(queued));
    queue_.clear();
    for (TLinkCommand& command : ended)
        if (command.Done)
            command.Done({TCommandOutcome::Cancelled, TLinkFailure::None});
    // The pollers see the link free again; they have been stopped, and any begun request is
    // refused from now on.
    emit ExchangeEnded(false);
}
