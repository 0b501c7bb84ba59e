#include "ui/shell/QtMessageService.h"

#include <QApplication>
#include <QMessageBox>

MessageAnswer QtMessageService::Show(MessageKind kind, const QString& caption,
                                     const QString& text) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (kind) {
    case MessageKind::Plain:
        icon = QMessageBox::NoIcon;
        break;
    case MessageKind::Information:
        icon = QMessageBox::Information;
        break;
    case MessageKind::Warning:
        icon = QMessageBox::Warning;
        break;
    case MessageKind::Error:
        icon = QMessageBox::Critical;
        break;
    case MessageKind::Question:
        icon = QMessageBox::Question;
        break;
    }
    const bool question = kind == MessageKind::Question;
    QMessageBox box(icon, caption, text,
                    question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(question ? QMessageBox::Yes : QMessageBox::Ok);
    const int button = box.exec();
    if (!question)
        return MessageAnswer::Ok;
    return button == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}
