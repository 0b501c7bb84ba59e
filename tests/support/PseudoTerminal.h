#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>

// The master side of a pseudo-terminal in raw mode. The program under test opens the slave
// (SlavePath) as its serial port; the test reads and writes the master. A slave descriptor is
// held open as long as the master is, so that the master never sees a hang-up while the
// program's port is closed.
class PseudoTerminal {
public:
    PseudoTerminal(); // opens at once; check IsOpen()
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // A new pseudo-terminal (closing the current one first). The slave path usually changes.
    bool Open();
    // Closes master and slave: the program's port sees the peer hang up.
    void Close();
    bool IsOpen() const { return master_ >= 0; }

    QString SlavePath() const { return slavePath_; }
    int MasterFd() const { return master_; }

    // Writes all bytes to the master; false on error.
    bool Write(const QByteArray& bytes);
    // Waits up to timeoutMs for input, then returns whatever is there (possibly nothing).
    QByteArray Read(int timeoutMs);
    // Reads until n bytes have come or timeoutMs has passed; returns what came.
    QByteArray ReadExactly(int n, int timeoutMs);
    // Reads until no input has come for quietMs (or totalMs has passed).
    QByteArray ReadUntilQuiet(int quietMs, int totalMs);

private:
    int master_ = -1;
    int slave_ = -1;
    QString slavePath_;
};

// Command frames as the link sends them: 7F 7F 7F, unit, command, 16-bit length n, n bytes of
// payload and a 16-bit checksum.
struct CommandFrame {
    QByteArray bytes;
    quint8 unit() const { return quint8(bytes.at(3)); }
    quint8 command() const { return quint8(bytes.at(4)); }
    int length() const { return quint8(bytes.at(5)) | (quint8(bytes.at(6)) << 8); }
    QByteArray payload() const { return bytes.mid(7, length()); }
};

// Splits a byte stream into command frames (with checksum); bytes before a sync pattern are
// skipped and an incomplete frame at the end stays in `pending`.
QList<CommandFrame> SplitCommandFrames(QByteArray& pending);

// A reply frame with its checksum.
QByteArray MakeFrame(quint8 unit, quint8 type, const QByteArray& payload = {});

// A board stand-in on a thread: reads the master of a pseudo-terminal, splits what arrives into
// command frames and calls the script for each one; the script answers through the terminal
// (write, pause, write more) or not at all. Every frame is recorded.
class ScriptedPeer {
public:
    using Script = std::function<void(const CommandFrame& frame, PseudoTerminal& terminal)>;

    ScriptedPeer(PseudoTerminal& terminal, Script script);
    ~ScriptedPeer(); // stops the thread

    void Stop();
    QList<CommandFrame> Frames() const;
    int FrameCount() const;
    // Waits until at least count frames have come; false on time-out.
    bool WaitForFrames(int count, int timeoutMs) const;

private:
    void Run();

    PseudoTerminal& terminal_;
    Script script_;
    mutable QMutex mutex_;
    QList<CommandFrame> frames_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};
