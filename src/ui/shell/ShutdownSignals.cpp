/*
 * Carries SIGTERM and SIGINT from the signal handler to the main thread through a socket pair. The
 * handler writes one byte to one end, and a QSocketNotifier on the other end runs ReadSignal in
 * the event loop, which closes standing message boxes and emits ShutdownRequested. The sockets are
 * file-scope globals, so only the first live instance installs anything, and its destructor puts
 * back the saved handlers.
 */
#include "ui/shell/ShutdownSignals.h"

#include "core/message/MessageService.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The write end is all a signal handler may touch: it writes one byte and returns.
int gSignalSockets[2] = {-1, -1};
struct sigaction gPreviousTerm;
struct sigaction gPreviousInt;

extern "C" void OnShutdownSignal(int) {
    // errno is saved and restored so that the interrupted code never sees a change made by the
    // write.
    const int savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(gSignalSockets[0], &byte, 1);
    errno = savedErrno;
}

} // namespace

TShutdownSignals::TShutdownSignals(QObject* parent) : QObject(parent) {
    // A second instance made while the sockets exist installs nothing and stays inactive.
    if (gSignalSockets[0] != -1)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, gSignalSockets) != 0) {
        gSignalSockets[0] = gSignalSockets[1] = -1;
        return;
    }
    for (int fd : gSignalSockets) {
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
    notifier_ = new QSocketNotifier(gSignalSockets[1], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &TShutdownSignals::ReadSignal);

    struct sigaction action {};
    action.sa_handler = OnShutdownSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    active_ = ::sigaction(SIGTERM, &action, &gPreviousTerm) == 0 &&
              ::sigaction(SIGINT, &action, &gPreviousInt) == 0;
}

TShutdownSignals::~TShutdownSignals() {
    if (gSignalSockets[0] == -1 || !notifier_)
        return;
    ::sigaction(SIGTERM, &gPreviousTerm, nullptr);
    ::sigaction(SIGINT, &gPreviousInt, nullptr);
    delete notifier_;
    ::close(gSignalSockets[0]);
    ::close(gSignalSockets[1]);
    gSignalSockets[0] = gSignalSockets[1] = -1;
}

void TShutdownSignals::ReadSignal() {
    char bytes[16];
    bool received = false;
    // The socket is non-blocking, so the loop drains every byte queued by several signals and
    // stops once it is empty; they all lead to one shutdown request.
    while (::read(gSignalSockets[1], bytes, sizeof bytes) > 0)
        received = true;
    if (!received)
        return;
    // Nobody may be at the desk to answer a box that stands: the shutdown must not wait for one.
    Messages().CloseAllBoxes();
    emit ShutdownRequested();
}

#else

TShutdownSignals::TShutdownSignals(QObject* parent) : QObject(parent) {}
TShutdownSignals::~TShutdownSignals() = default;
void TShutdownSignals::ReadSignal() {}

#endif
