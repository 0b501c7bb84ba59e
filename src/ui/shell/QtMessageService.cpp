#include "ui/shell/QtMessageService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDebug>
#include <QMessageBox>

namespace {

// Counts a modal box while its caller waits for the answer.
class WaitingBox {
public:
    explicit WaitingBox(int& count) : count_(count) { ++count_; }
    ~WaitingBox() { --count_; }
    WaitingBox(const WaitingBox&) = delete;
    WaitingBox& operator=(const WaitingBox&) = delete;

private:
    int& count_;
};

// The button that is safe to press for whoever is not there: No where there is one, else
// Cancel, else Ok, else the box's escape button.
QAbstractButton* SafeButton(QMessageBox& box) {
    for (QMessageBox::StandardButton b : {QMessageBox::No, QMessageBox::Cancel, QMessageBox::Ok}) {
        if (QAbstractButton* button = box.button(b))
            return button;
    }
    return box.escapeButton();
}

} // namespace

void QtMessageService::CloseAllBoxes() {
    closing_ = true;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        auto* box = qobject_cast<QMessageBox*>(window);
        if (!box || !box->isVisible())
            continue;
        if (QAbstractButton* button = SafeButton(*box))
            button->click();
        else
            box->reject();
    }
}

MessageAnswer QtMessageService::Show(MessageKind kind, const QString& caption,
                                     const QString& text) {
    if (closing_) {
        qWarning().noquote() << caption << ":" << text;
        return SafeAnswer(kind);
    }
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
    int button = QMessageBox::NoButton;
    {
        const WaitingBox waiting(waiting_);
        button = box.exec();
    }
    if (!question)
        return MessageAnswer::Ok;
    return button == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}
