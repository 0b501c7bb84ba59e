#pragma once

#include "core/message/MessageService.h"

#include <QList>
#include <QPointer>

class QMessageBox;

// The message service of the running program: real modal message boxes over the active window,
// with the icon of each kind (none for plain boxes) and Yes/No buttons for questions. A
// non-blocking box stands without modality and goes away with its window, or at the latest with
// the service; it never keeps the program running once the windows have closed.
class QtMessageService : public MessageService {
public:
    ~QtMessageService() override;
    MessageAnswer Show(MessageKind kind, const QString& caption, const QString& text) override;
    void ShowNonBlocking(MessageKind kind, const QString& caption, const QString& text,
                         std::function<void()> closed) override;

    // Closes every message box of the program that stands, whoever showed it and whether modal
    // or not, by its safe button; later boxes are written to the log and answered at once.
    void CloseAllBoxes() override;
    int WaitingBoxes() const override { return waiting_; }

private:
    bool closing_ = false;
    int waiting_ = 0;
    QList<QPointer<QMessageBox>> nonBlocking_;
};
