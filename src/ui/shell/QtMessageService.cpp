#include "ui/shell/QtMessageService.h"

#include <QApplication>
#include <QMessageBox>

namespace {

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
    return QMessageBox::NoIcon;
}

} // namespace

QtMessageService::~QtMessageService() {
    for (const QPointer<QMessageBox>& box : nonBlocking_)
        delete box.data();
}

MessageAnswer QtMessageService::Show(MessageKind kind, const QString& caption,
                                     const QString& text) {
    const QMessageBox::Icon icon = IconOf(kind);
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

void QtMessageService::ShowNonBlocking(MessageKind kind, const QString& caption,
                                       const QString& text, std::function<void()> closed) {
    nonBlocking_.removeAll(nullptr);
    auto* box =
        new QMessageBox(IconOf(kind), caption, text, QMessageBox::Ok, QApplication::activeWindow());
    box->setTextFormat(Qt::PlainText);
    box->setWindowModality(Qt::NonModal);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setAttribute(Qt::WA_QuitOnClose, false);
    QObject::connect(box, &QMessageBox::finished, box, &QObject::deleteLater);
    if (closed)
        QObject::connect(box, &QObject::destroyed, [closed = std::move(closed)] { closed(); });
    nonBlocking_.append(box);
    box->show();
}
