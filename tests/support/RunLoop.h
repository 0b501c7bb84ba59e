#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>

// Lets the main loop run for the given time.
inline void RunLoop(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}
