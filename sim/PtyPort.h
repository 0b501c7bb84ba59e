#pragma once

#include <string>

namespace sim {

// The master side of a pseudo-terminal that plays the board's serial port. The slave side is
// left in raw mode for the program to open; an optional symlink gives it a stable path that
// survives a reopen.
class PtyPort {
public:
    explicit PtyPort(std::string linkPath);
    ~PtyPort();
    PtyPort(const PtyPort&) = delete;
    PtyPort& operator=(const PtyPort&) = delete;

    // Creates a new pseudo-terminal (closing any previous one) and points the link at it.
    // Throws std::runtime_error on failure.
    void Open();
    void Close();
    // Removes the link if it still points at this port.
    void RemoveLink();

    int Fd() const { return fd_; }
    const std::string& SlavePath() const { return slavePath_; }
    const std::string& LinkPath() const { return linkPath_; }

private:
    void UpdateLink();

    std::string linkPath_;
    std::string slavePath_;
    int fd_ = -1;
};

} // namespace sim
