#pragma once

#include <QApplication>

// The application object, in the program's font (ProgramFont.h). An exception that escapes an event
// handler is shown in an error box with its message (an escaping object that is not an exception
// with an empty message) instead of ending the program.
class TDironApplication : public QApplication {
    Q_OBJECT
public:
    TDironApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};

// The caption of the application's error box.
QString ApplicationTitle();

// Shows the application's error box for an exception that ended an operation.
void ShowExceptionBox(const QString& message);
// Runs the current exception (inside a catch block) through ShowExceptionBox.
void ShowCurrentException();
