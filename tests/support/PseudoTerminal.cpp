/*
 * Gives tests a raw pseudo-terminal and the command framing used on it. The test reads and writes
 * the master end without blocking, while the slave end's path is kept for another opener. A frame
 * is three sync bytes, unit, type, a little-endian 16-bit payload length, the payload, and a
 * little-endian 16-bit sum of every byte before it. ScriptedPeer runs a thread that polls the
 * master and cuts the bytes into frames with SplitCommandFrames. It records each frame under a
 * mutex and hands it to the script, which may answer through the same terminal.
 */
#include "PseudoTerminal.h"

#include <QElapsedTimer>
#include <QThread>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

PseudoTerminal::PseudoTerminal() {
    Open();
}

PseudoTerminal::~PseudoTerminal() {
    Close();
}

bool PseudoTerminal::Open() {
    // Closing first makes a second Open replace the old pair rather than leave its descriptors
    // open.
    Close();
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0)
        return false;
    if (grantpt(master) != 0 || unlockpt(master) != 0) {
        ::close(master);
        return false;
    }
    char name[128] = {};
    if (ptsname_r(master, name, sizeof name) != 0) {
        ::close(master);
        return false;
    }
    const int slave = ::open(name, O_RDWR | O_NOCTTY);
    if (slave < 0) {
        ::close(master);
        return false;
    }
    // Raw: no echo, no line editing, no translation of CR or LF, all eight bits.
    termios settings{};
    if (tcgetattr(slave, &settings) == 0) {
        cfmakeraw(&settings);
        tcsetattr(slave, TCSANOW, &settings);
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    master_ = master;
    slave_ = slave;
    slavePath_ = QString::fromLocal8Bit(name);
    return true;
}

void PseudoTerminal::Close() {
    if (master_ >= 0)
        ::close(master_);
    if (slave_ >= 0)
        ::close(slave_);
    master_ = slave_ = -1;
}

bool PseudoTerminal::Write(const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        if (master_ < 0)
            return false;
        const ssize_t wrote =
            ::write(master_, bytes.constData() + done, size_t(bytes.size() - done));
        if (wrote > 0) {
            done += wrote;
        } else if (wrote < 0 && (errno == EAGAIN || errno == EINTR)) {
            pollfd pfd{master_, POLLOUT, 0};
            ::poll(&pfd, 1, 50);
        } else {
            return false;
        }
    }
    return true;
}

QByteArray PseudoTerminal::Read(int timeoutMs) {
    QByteArray out;
    if (master_ < 0)
        return out;
    pollfd pfd{master_, POLLIN, 0};
    // Nothing within timeoutMs, or a poll error or hangup without data, gives an empty array.
    if (::poll(&pfd, 1, timeoutMs) <= 0 || !(pfd.revents & POLLIN))
        return out;
    char chunk[4096];
    // Drains everything available now; the non-blocking read ends the loop once nothing is left.
    for (;;) {
        const ssize_t got = ::read(master_, chunk, sizeof chunk);
        if (got <= 0)
            break;
        out.append(chunk, got);
    }
    return out;
}

QByteArray PseudoTerminal::ReadExactly(int n, int timeoutMs) {
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    // Each Read waits only for the time left, at least 1 ms; the result may hold more than n
    // bytes, or fewer on timeout.
    while (out.size() < n && clock.elapsed() < timeoutMs)
        out += Read(int(qMax<qint64>(1, timeoutMs - clock.elapsed())));
    return out;
}

QByteArray PseudoTerminal::ReadUntilQuiet(int quietMs, int totalMs) {
    QByteArray out;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < totalMs) {
        // Stops at the first gap of quietMs without bytes, or once totalMs have passed.
        const QByteArray got = Read(quietMs);
        if (got.isEmpty())
            break;
        out += got;
    }
    return out;
}

QList<CommandFrame> SplitCommandFrames(QByteArray& pending) {
    QList<CommandFrame> frames;
    for (;;) {
        const qsizetype start = pending.indexOf(QByteArray("\x7F\x7F\x7F", 3));
        if (start < 0) {
            // Keep a possible partial sync at the end.
            pending = pending.right(qMin<qsizetype>(2, pending.size()));
            return frames;
        }
        // Bytes before the sync are discarded.
        pending.remove(0, start);
        if (pending.size() < 7)
            return frames;
        const int n = quint8(pending.at(5)) | (quint8(pending.at(6)) << 8);
        // Worked example: a payload length of 2 needs 3 sync + unit + type + 2 length + 2 payload
        // + 2 sum = 11 bytes.
        if (pending.size() < n + 9)
            return frames;
        frames.append(CommandFrame{pending.left(n + 9)});
        pending.remove(0, n + 9);
    }
}

QByteArray MakeFrame(quint8 unit, quint8 type, const QByteArray& payload) {
    QByteArray frame("\x7F\x7F\x7F", 3);
    frame.append(char(unit));
    frame.append(char(type));
    frame.append(char(payload.size() & 0xFF));
    frame.append(char((payload.size() >> 8) & 0xFF));
    frame.append(payload);
    quint32 sum = 0;
    // The sum covers sync, header and payload; only its low 16 bits are sent.
    for (char c : frame)
        sum += quint8(c);
    frame.append(char(sum & 0xFF));
    frame.append(char((sum >> 8) & 0xFF));
    return frame;
}

ScriptedPeer::ScriptedPeer(PseudoTerminal& terminal, Script script)
    : terminal_(terminal), script_(std::move(script)), thread_([this] { Run(); }) {}

ScriptedPeer::~ScriptedPeer() {
    Stop();
}

void ScriptedPeer::Stop() {
    // Run checks stop_ once per loop, so Stop returns after at most one 20 ms read plus the script
    // calls on frames already read.
    stop_ = true;
    if (thread_.joinable())
        thread_.join();
}

QList<CommandFrame> ScriptedPeer::Frames() const {
    QMutexLocker lock(&mutex_);
    return frames_;
}

int ScriptedPeer::FrameCount() const {
    QMutexLocker lock(&mutex_);
    return int(frames_.size());
}

bool ScriptedPeer::WaitForFrames(int count, int timeoutMs) const {
    QElapsedTimer clock;
    clock.start();
    while (FrameCount() < count) {
        if (clock.elapsed() > timeoutMs)
            return false;
        // Polls every 5 ms; false once timeoutMs has passed with fewer than count frames.
        QThread::msleep(5);
    }
    return true;
}

void ScriptedPeer::Run() {
    QByteArray pending;
    while (!stop_) {
        // pending carries a partial frame from one read to the next.
        pending += terminal_.Read(20);
        for (const CommandFrame& frame : SplitCommandFrames(pending)) {
            {
                QMutexLocker lock(&mutex_);
                frames_.append(frame);
            }
            // The script runs on the peer thread, after the frame is recorded, so Frames already
            // includes it.
            if (script_)
                script_(frame, terminal_);
        }
    }
}
