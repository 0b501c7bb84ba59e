#include "core/link/ExchangeTiming.h"

#include "core/link/CommandFrame.h"

// 0.0868 ms per byte, computed in whole numbers so that no product lands just below an integer.
int ByteTimeMs(int n) {
    return n <= 0 ? 0 : int(qint64(n) * 868 / 10000);
}

int ExpectedReplySize(quint8 command) {
    switch (command) {
    case CmdInitBoard:
    case CmdLoadPoints:
    case CmdStartScan:
    case CmdStopScan:
    case 55: // codes of the scan controller that no caller sends
    case 56:
        return 6;
    case CmdReadSpectrum:
        return 300;
    default:
        return 0;
    }
}

int AttemptTimeMs(int frameLength, int timeoutMs, quint8 command) {
    return ByteTimeMs(frameLength) + timeoutMs + ByteTimeMs(ExpectedReplySize(command));
}
