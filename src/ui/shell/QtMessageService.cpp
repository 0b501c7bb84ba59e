/*
 * Implements the message service with QMessageBox. Show runs a modal box and maps the pressed
 * button to an answer. ShowNonBlocking shows a modeless box that deletes itself once it is
 * finished. The closing_ flag is set by CloseAllBoxes and never cleared here; from then on every
 * request is written to the log as a warning and answered at once. waiting_ counts callers
 * currently blocked in exec(), and nonBlocking_ tracks modeless boxes through QPointer so the
 * destructor can delete the ones still standing.
 */
#include "ui/shell/QtMessageService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDebug>
#include <QMessageBox>

namespace {

// Counts a modal box while its caller waits for the answer.
class WaitingBox {
public:
    // The count rises on construction and falls on destruction, so it drops again however the
    // scope is left.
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
    // No is tried first, so a Yes/No question closed this way is answered No, never Yes.
    for (QMessageBox::StandardButton b : {QMessageBox::No, QMessageBox::Cancel, QMessageBox::Ok}) {
        if (QAbstractButton* button = box.button(b))
            return button;
    }
    return box.escapeButton();
}

QMessageBox::Icon IconOf(MessageKind kind) {
    switch (kind) {
    case MessageKind::Plain:
        return QMessageBox::NoIcon;
    case MessageKind::Information:
        return QMessageBox::Information;
    case MessageKind::Warning:
        return QMessageBox::Warning;
    case MessageKind::Error:
        return QMessageBox::Critical;
    case MessageKind::Question:
        return QMessageBox::Question;
    }
    // Reached only for a value outside the listed enumerators.
    return QMessageBox::NoIcon;
}

} // namespace

void QtMessageService::CloseAllBoxes() {
    // Set before any box is closed, so a box that a click's reaction tries to open is logged
    // instead of shown.
    closing_ = true;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        // Every visible top-level QMessageBox is closed, including boxes that other code opened.
        auto* box = qobject_cast<QMessageBox*>(window);
        if (!box || !box->isVisible())
            continue;
        // Clicking the safe button ends a modal box's exec() with that button's code; reject()
        // covers a box that has none.
        if (QAbstractButton* button = SafeButton(*box))
            button->click();
        else
            box->reject();
    }
}

QtMessageService::~QtMessageService() {
    // Boxes that were already deleted read as null here, and deleting null does nothing.
    for (const QPointer<QMessageBox>& box : nonBlocking_)
        delete box.data();
}

MessageAnswer QtMessageService::Show(MessageKind kind, const QString& caption,
                                     const QString& text) {
    if (closing_) {
        qWarning().noquote() << caption << ":" << text;
        return SafeAnswer(kind);
    }
    const QMessageBox::Icon icon = IconOf(kind);
    const bool question = kind == MessageKind::Question;
    // Questions get Yes and No with Yes as the default; every other kind gets a single Ok.
    QMessageBox box(icon, caption, text,
                    question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
                    QApplication::activeWindow());
    // Plain text, so markup in the caption or text is shown literally.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(question ? QMessageBox::Yes : QMessageBox::Ok);
    int button = QMessageBox::NoButton;
    {
        // Counted only while exec() runs, so WaitingBoxes reports the callers that are blocked
        // right now.
        const WaitingBox waiting(waiting_);
        button = box.exec();
    }
    // Any non-question answers Ok, whatever closed the box, including Escape.
    if (!question)
        return MessageAnswer::Ok;
    // For a question, anything but Yes counts as No, such as Escape or a close by CloseAllBoxes.
    return button == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

void QtMessageService::ShowNonBlocking(MessageKind kind, const QString& caption,
                                       const QString& text, std::function<void()> closed) {
    if (closing_) {
        qWarning().noquote() << caption << ":" << text;
        if (closed)
            closed();
        return;
    }
    // Drops the entries for boxes that are already deleted, so the list does not grow with every
    // box shown.
    nonBlocking_.removeAll(nullptr);
    auto* box =
        new QMessageBox(IconOf(kind), caption, text, QMessageBox::Ok, QApplication::activeWindow());
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    // Leaving WA_QuitOnClose off means a standing box does not count when Qt decides to quit after
    // the last window closes.
    box->setAttribute(Qt::WA_QuitOnClose, false);
    QObject::connect(box, &QMessageBox::finished, box, &QObject::deleteLater);
    if (closed)
        QObject::connect(box, &QObject::destroyed, [closed = std::move(closed)] { closed(); });
    nonBlocking_.append(box);
    box->show();
}
