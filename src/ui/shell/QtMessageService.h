#pragma once

#include "core/message/MessageService.h"

// The message service of the running program: real modal message boxes over the active window,
// with the icon of each kind (none for plain boxes) and Yes/No buttons for questions.
class QtMessageService : public MessageService {
public:
    MessageAnswer Show(MessageKind kind, const QString& caption, const QString& text) override;

    // Closes every message box of the program that stands, whoever showed it and whether modal
    // or not, by its safe button; later boxes are written to the log and answered at once.
    void CloseAllBoxes() override;
    int WaitingBoxes() const override { return waiting_; }

private:
    bool closing_ = false;
    int waiting_ = 0;
};
