/*
 * Starts the simulator, gives its port to the wired link, and fills consecutive code-package
 * points with one scan pattern.
 */
#include "SimulatedLink.h"

SimulatedLink::SimulatedLink(const QStringList& options) : board(options) {
    link.SetPortName(board.PortName());
}

void SimulatedLink::SetScanPoints(int first, int count, quint16 firstUm, quint32 timeTick) {
    for (int i = 0; i < count; ++i)
        package.SetPoint(first + i, 100, quint16(firstUm + i), 10, 65535, timeTick, 0.0f, 1,
                         quint16(first + i), 1.0f);
}
