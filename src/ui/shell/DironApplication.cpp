/*
 * Sends every event through a try block, so an exception thrown by any handler ends up in an error
 * box captioned with the application title, and that event is reported as not handled (false)
 * instead of ending the program.
 */
#include "ui/shell/DironApplication.h"

#include "core/message/MessageService.h"
#include "ui/shell/ProgramFont.h"

#include <exception>

TDironApplication::TDironApplication(int& argc, char** argv) : QApplication(argc, argv) {
    UseProgramFont(*this);
}

bool TDironApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        ShowCurrentException();
    }
    return false;
}

QString ApplicationTitle() {
    return QStringLiteral("ДИРОН");
}

void ShowExceptionBox(const QString& message) {
    ShowError(ApplicationTitle(), message);
}

// The bare throw rethrows the exception now being handled so its type can be tested, which is why
// this must be called from inside a catch block.
void ShowCurrentException() {
    try {
        throw;
    } catch (const std::exception& error) {
        ShowExceptionBox(QString::fromUtf8(error.what()));
    } catch (...) {
        ShowExceptionBox(QString());
    }
}
