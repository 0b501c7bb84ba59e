/*
 * Gives tests a recorded message box as one comparable value, and prints one with its kind by
 * enumerator name and its caption and text in quotes.
 */
#include "BoxFields.h"

#include <QTest>

namespace {

// A value outside the five cases prints as "?".
const char* KindName(MessageKind kind) {
    switch (kind) {
    case MessageKind::Plain:
        return "Plain";
    case MessageKind::Information:
        return "Information";
    case MessageKind::Warning:
        return "Warning";
    case MessageKind::Error:
        return "Error";
    case MessageKind::Question:
        return "Question";
    }
    return "?";
}

} // namespace

TBoxFields BoxFields(const RecordingMessageService::Box& box) {
    return {box.kind, box.caption, box.text};
}

// QTest frees this qstrdup copy after it prints the failure.
char* toString(const TBoxFields& box) {
    const QString text = QStringLiteral("%1 box \"%2\": \"%3\"")
                             .arg(QLatin1String(KindName(box.Kind)), box.Caption, box.Text);
    return qstrdup(text.toUtf8().constData());
}
