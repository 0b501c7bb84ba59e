#pragma once

#include <QList>
#include <QString>

#include <functional>

// Every message box of the program goes through one service. The windows install a service that
// shows real modal boxes; tests install a recorder that notes each box and answers it.
enum class MessageKind {
    Plain,       // a box without an icon (a full table)
    Information, // rejected axis bounds and similar notices
    Warning,     // file trouble
    Error,       // failed operations and failed starts
    Question,    // Yes/No before a change or a delete
};

enum class MessageAnswer { Ok, Yes, No };

class MessageService {
public:
    virtual ~MessageService() = default;
    // Shows one modal box and returns the operator's answer (Ok for boxes without a choice).
    virtual MessageAnswer Show(MessageKind kind, const QString& caption, const QString& text) = 0;

    // The system is shutting the program down and nobody may be there to answer: closes every
    // box that stands, modal or not, with its safe answer (Ok, or No to a question), and from
    // now on answers each new box the same way at once, without showing it.
    virtual void CloseAllBoxes() {}
    // Modal boxes whose callers still wait for Show to return (a closed box counts until its
    // caller has its answer).
    virtual int WaitingBoxes() const { return 0; }
    // Shows a box without an answer to wait for (not a question) and returns at once, so a timer's
    // work goes on while it stands; `closed` runs once the box has gone, whether the operator
    // closed it or the program did. Unless a service does better, the box is shown as by Show and
    // `closed` runs before the return.
    virtual void ShowNonBlocking(MessageKind kind, const QString& caption, const QString& text,
                                 std::function<void()> closed);
};

// The safe answer of a box nobody answers: No to a question, Ok to the others.
MessageAnswer SafeAnswer(MessageKind kind);

// The process-wide service. Without an installed one, boxes are written to the log and answered
// with Ok (or No for questions), so headless code never blocks.
MessageService& Messages();
void InstallMessageService(MessageService* service);

// Shorthands for the usual boxes.
void ShowWarning(const QString& caption, const QString& text);
void ShowError(const QString& caption, const QString& text);
void ShowInformation(const QString& caption, const QString& text);
void ShowPlain(const QString& caption, const QString& text);
bool AskYesNo(const QString& caption, const QString& text);

// A service that records the boxes instead of showing them, answering questions from a queue
// (Yes when the queue is empty). A non-blocking box stays open until CloseOpenBoxes.
class RecordingMessageService : public MessageService {
public:
    struct Box {
        MessageKind kind;
        QString caption;
        QString text;
        bool blocking = true;
    };

    MessageAnswer Show(MessageKind kind, const QString& caption, const QString& text) override;
    void ShowNonBlocking(MessageKind kind, const QString& caption, const QString& text,
                         std::function<void()> closed) override;

    // The non-blocking boxes not closed yet.
    int OpenBoxCount() const { return int(open_.size()); }
    // Closes them as the operator would, oldest first.
    void CloseOpenBoxes();

    QList<Box> boxes;
    QList<MessageAnswer> answers;

private:
    QList<std::function<void()>> open_;
};

// Installs a recorder for the lifetime of the guard and restores the previous service after.
class ScopedMessageRecorder {
public:
    ScopedMessageRecorder();
    ~ScopedMessageRecorder();
    ScopedMessageRecorder(const ScopedMessageRecorder&) = delete;
    ScopedMessageRecorder& operator=(const ScopedMessageRecorder&) = delete;

    RecordingMessageService recorder;

private:
    MessageService* previous_;
};
