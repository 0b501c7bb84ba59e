#pragma once

#include "core/message/MessageService.h"

// The message service of the running program: real modal message boxes over the active window,
// with the icon of each kind (none for plain boxes) and Yes/No buttons for questions.
class QtMessageService : public MessageService {
public:
    MessageAnswer Show(MessageKind kind, const QString& caption, const QString& text) override;
};
