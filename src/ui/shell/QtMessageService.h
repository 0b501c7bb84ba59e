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

private:
    QList<QPointer<QMessageBox>> nonBlocking_;
};
