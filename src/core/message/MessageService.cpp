/*
 * Sends every message box through one process-wide service pointer, which starts at a service that
 * writes to the log and can be swapped. The shorthands forward to it with their kind. The logging
 * service writes the caption and text to the Qt warning log and returns the safe answer. The
 * recording service stores each box, answers questions from a queue, and holds non-blocking
 * callbacks until it is told to close them. ScopedMessageRecorder installs a recorder and restores
 * the earlier service.
 */
#include "core/message/MessageService.h"

#include <QDebug>

namespace {

class LoggingMessageService : public MessageService {
public:
    MessageAnswer Show(MessageKind kind, const QString& caption, const QString& text) override {
        qWarning().noquote() << caption << ":" << text;
        return SafeAnswer(kind);
    }
};

LoggingMessageService gLoggingService;
MessageService* gService = &gLoggingService;

} // namespace

MessageAnswer SafeAnswer(MessageKind kind) {
    return kind == MessageKind::Question ? MessageAnswer::No : MessageAnswer::Ok;
}

// The default runs Show to completion and then closed, so callers see closed run before this
// returns.
void MessageService::ShowNonBlocking(MessageKind kind, const QString& caption, const QString& text,
                                     std::function<void()> closed) {
    Show(kind, caption, text);
    if (closed)
        closed();
}

MessageService& Messages() {
    return *gService;
}

void InstallMessageService(MessageService* service) {
    // Passing null puts the logging service back instead of leaving no service.
    gService = service ? service : &gLoggingService;
}

void ShowWarning(const QString& caption, const QString& text) {
    Messages().Show(MessageKind::Warning, caption, text);
}

void ShowError(const QString& caption, const QString& text) {
    Messages().Show(MessageKind::Error, caption, text);
}

void ShowInformation(const QString& caption, const QString& text) {
    Messages().Show(MessageKind::Information, caption, text);
}

void ShowPlain(const QString& caption, const QString& text) {
    Messages().Show(MessageKind::Plain, caption, text);
}

bool AskYesNo(const QString& caption, const QString& text) {
    // Only Yes counts, so under the logging service every question returns false.
    return Messages().Show(MessageKind::Question, caption, text) == MessageAnswer::Yes;
}

MessageAnswer RecordingMessageService::Show(MessageKind kind, const QString& caption,
                                            const QString& text) {
    boxes.append({kind, caption, text});
    if (kind != MessageKind::Question)
        return MessageAnswer::Ok;
    // Each question takes the next queued answer in order. An empty queue gives Yes, unlike
    // SafeAnswer's No.
    return answers.isEmpty() ? MessageAnswer::Yes : answers.takeFirst();
}

void RecordingMessageService::ShowNonBlocking(MessageKind kind, const QString& caption,
                                              const QString& text, std::function<void()> closed) {
    boxes.append({kind, caption, text, false});
    // The callback is stored, not run, so the box counts as open until CloseOpenBoxes.
    open_.append(std::move(closed));
}

void RecordingMessageService::CloseOpenBoxes() {
    while (!open_.isEmpty()) {
        // The callback is taken out before it runs, and the loop checks for emptiness each time,
        // so a box that a callback opens is also closed in this pass.
        const std::function<void()> closed = open_.takeFirst();
        if (closed)
            closed();
    }
}

// The previous service is captured before installing, so nested guards restore in reverse order.
ScopedMessageRecorder::ScopedMessageRecorder() : previous_(&Messages()) {
    InstallMessageService(&recorder);
}

ScopedMessageRecorder::~ScopedMessageRecorder() {
    InstallMessageService(previous_);
}
